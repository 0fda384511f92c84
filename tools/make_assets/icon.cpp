// Draws the program's icon, 32 x 32: a blue bevelled tile with a light lattice, a maze's grid in small.

#include "icon.h"

#include "maths.h"

namespace makeassets {

Image drawIcon()
{
    constexpr int side = 32;
    Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double t = static_cast<double>(y) / (side - 1);
            Colour c{mix(56, 22, t), mix(118, 62, t), mix(218, 156, t)};
            const bool border = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            const bool bevel = !border && (x == 1 || y == 1);
            const bool inner = x >= 2 && y >= 2 && x <= side - 3 && y <= side - 3;
            if (border) {
                c = {14, 34, 92};
            } else if (bevel) {
                c = {120, 170, 240};
            } else if (inner && ((x + y) % 8 == 0 || (x - y + side) % 8 == 0)) {
                const bool knot = (x + y) % 8 == 0 && (x - y + side) % 8 == 0;
                const double strength = knot ? 0.95 : 0.7;
                c = {mix(c.r, 200, strength), mix(c.g, 226, strength), mix(c.b, 255, strength)};
            }
            image.at(x, y) = {toByte(c.r), toByte(c.g), toByte(c.b), 255};
        }
    }
    return image;
}

} // namespace makeassets
