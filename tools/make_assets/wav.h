// Sounds as the generator makes them, and their WAV files: 16-bit PCM at 11025 Hz.
#pragma once

#include "bytes.h"

#include <vector>

namespace makeassets {

constexpr int sampleRate = 11025;

struct Sound {
    int channels = 1;
    std::vector<double> samples;   // interleaved, -1 .. 1
};

// With `factChunk`, a fact chunk holding the frame count goes before the data.
ByteVector encodeWav(const Sound& sound, bool factChunk);

} // namespace makeassets
