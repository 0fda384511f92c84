// Draws the program's icon: a blue bevelled tile with a light lattice, a maze's grid in small.

#include "icon.h"

#include "bytes.h"
#include "maths.h"

#include <cstdint>
#include <string>

namespace makeassets {

// The window's own icon is 32 x 32; the desktop's larger sizes are drawn
// afresh at their size, every measure of the tile (rim, bevel, lattice pitch
// and line) grown by `side / 32`, while the shading runs over all of their
// pixel rows.
Image drawIcon(int side)
{
    if (side % iconSide != 0)
        fail("icon side " + std::to_string(side) + " is not a multiple of " + std::to_string(iconSide));
    const int unit = side / iconSide;
    Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double t = static_cast<double>(y) / (side - 1);
            Colour c{mix(56, 22, t), mix(118, 62, t), mix(218, 156, t)};
            const bool border = x < unit || y < unit || x >= side - unit || y >= side - unit;
            const bool bevel = !border && (x < 2 * unit || y < 2 * unit);
            const bool inner = x >= 2 * unit && y >= 2 * unit && x < side - 2 * unit && y < side - 2 * unit;
            // The lattice: lines `unit` pixels wide, eight units apart along each
            // diagonal, centred where the 32-pixel tile's lines run.
            const bool rising = (x + y - unit / 2 + side) / unit % 8 == 0;
            const bool falling = (x - y + unit / 2 + side) / unit % 8 == 0;
            if (border) {
                c = {14, 34, 92};
            } else if (bevel) {
                c = {120, 170, 240};
            } else if (inner && (rising || falling)) {
                const double strength = rising && falling ? 0.95 : 0.7;
                c = {mix(c.r, 200, strength), mix(c.g, 226, strength), mix(c.b, 255, strength)};
            }
            image.at(x, y) = {toByte(c.r), toByte(c.g), toByte(c.b), 255};
        }
    }
    return image;
}

Image drawWindowsIcon(int side)
{
    if (side % iconSide == 0)
        return drawIcon(side);
    const Image large = drawIcon(2 * side);
    Image image(side, side);
    const auto mean = [&](int x, int y, std::uint8_t Rgba::*channel) {
        const int sum = large.at(2 * x, 2 * y).*channel + large.at(2 * x + 1, 2 * y).*channel
                        + large.at(2 * x, 2 * y + 1).*channel + large.at(2 * x + 1, 2 * y + 1).*channel;
        return static_cast<std::uint8_t>((sum + 2) / 4);
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.at(x, y) = {mean(x, y, &Rgba::r), mean(x, y, &Rgba::g), mean(x, y, &Rgba::b), mean(x, y, &Rgba::a)};
    }
    return image;
}

} // namespace makeassets
