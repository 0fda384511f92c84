// Writes sounds as 16-bit PCM WAV files, the plain form every sound library reads.

#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace makeassets {

// Builds a whole RIFF WAVE file in memory: a 16-byte PCM fmt chunk, an optional fact chunk holding
// the frame count, then the samples as 16-bit little-endian values.
ByteVector encodeWav(const Sound& sound, bool factChunk)
{
    const auto frames = static_cast<std::uint32_t>(sound.samples.size() / sound.channels);
    const auto blockAlign = static_cast<std::uint32_t>(2 * sound.channels);
    const std::uint32_t dataSize = frames * blockAlign;
    ByteVector out;
    putText(out, "RIFF");
    // The RIFF size counts everything after its own field: "WAVE" (4), fmt header and body (8+16),
    // the fact chunk (12) if present, the data header (8), and the data.
    put32le(out, 4 + 8 + 16 + (factChunk ? 8 + 4 : 0) + 8 + dataSize + (dataSize & 1));
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32le(out, 16);
    put16le(out, 1);   // PCM
    put16le(out, static_cast<std::uint32_t>(sound.channels));
    put32le(out, sampleRate);
    put32le(out, sampleRate * blockAlign);
    put16le(out, blockAlign);
    put16le(out, 16);
    if (factChunk) {
        putText(out, "fact");
        put32le(out, 4);
        put32le(out, frames);
    }
    putText(out, "data");
    put32le(out, dataSize);
    for (double s : sound.samples) {
        // Range is symmetric; e.g. 0.5 gives 16384, -1 gives -32767.
        const long v = std::clamp<long>(std::lround(s * 32767), -32767, 32767);
        put16le(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    if (dataSize & 1)
        out.push_back(0);
    return out;
}

} // namespace makeassets
