// The pictures the generator draws: 8-bit RGBA pixels row by row, and the
// colours it mixes them from before they are rounded to bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace makeassets {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

struct Image {
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}

    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
};

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

} // namespace makeassets
