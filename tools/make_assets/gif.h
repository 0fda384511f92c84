// Animated GIF files: frames of palette indices on one 256-colour screen.
#pragma once

#include "bytes.h"

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace makeassets {

// One frame, placed at the screen's top left.
struct GifFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;   // palette indices, row by row
    int disposal = DISPOSE_DO_NOT;      // what becomes of the frame before the next one
    int delay = 0;                      // hundredths of a second
};

struct GifAnimation {
    int width = 0;
    int height = 0;
    std::array<GifColorType, 256> palette{};
    int backgroundIndex = 0;
    int transparentIndex = 0;           // the same in every frame
    std::vector<GifFrame> frames;
};

// A GIF89a that loops for ever.
ByteVector encodeGif(const GifAnimation& animation);

} // namespace makeassets
