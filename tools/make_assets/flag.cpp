// Draws the goal, a small red flag on a pole waving over eight frames, each frame only as wide as the cloth reaches.

#include "flag.h"

#include "gif.h"
#include "image.h"
#include "maths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace makeassets {

namespace {

constexpr int goalWidth = 140;
constexpr int goalHeight = 94;
constexpr int flagWidth = 69;    // everything that is drawn lies in the top-left 69 x 47
constexpr int flagHeight = 47;
constexpr int goalFrames = 8;
constexpr int transparentIndex = 255;
constexpr int backgroundIndex = 132;

// The palette: shades of the cloth, the pole and its gilded knob; the rest
// of the table is white, like the canvas behind the flag.
constexpr int clothShades = 64;   // indices 0 .. 63
constexpr int poleShades = 32;    // 64 .. 95
constexpr int knobShades = 32;    // 96 .. 127
constexpr int poleBase = clothShades;
constexpr int knobBase = poleBase + poleShades;

std::array<GifColorType, 256> goalPalette()
{
    std::array<GifColorType, 256> palette{};
    for (GifColorType& c : palette)
        c = {255, 255, 255};
    const auto ramp = [](Colour dark, Colour mid, Colour bright, double t) {
        const Colour c = t < 0.5 ? Colour{mix(dark.r, mid.r, 2 * t), mix(dark.g, mid.g, 2 * t), mix(dark.b, mid.b, 2 * t)}
                                 : Colour{mix(mid.r, bright.r, 2 * t - 1), mix(mid.g, bright.g, 2 * t - 1), mix(mid.b, bright.b, 2 * t - 1)};
        return GifColorType{toByte(c.r), toByte(c.g), toByte(c.b)};
    };
    for (int i = 0; i < clothShades; ++i)
        palette[i] = ramp({96, 0, 6}, {214, 22, 28}, {255, 128, 112}, i / (clothShades - 1.0));
    for (int i = 0; i < poleShades; ++i)
        palette[poleBase + i] = ramp({52, 46, 44}, {128, 122, 118}, {230, 228, 224}, i / (poleShades - 1.0));
    for (int i = 0; i < knobShades; ++i)
        palette[knobBase + i] = ramp({120, 76, 0}, {222, 170, 20}, {255, 244, 170}, i / (knobShades - 1.0));
    return palette;
}

// One frame's pixels as palette indices, flagWidth x flagHeight.
std::vector<std::uint8_t> drawFlag(int frame)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(flagWidth) * flagHeight, transparentIndex);
    const auto set = [&](int x, int y, int index) { pixels[static_cast<std::size_t>(y) * flagWidth + x] = static_cast<std::uint8_t>(index); };
    const double phase = 2 * pi * frame / goalFrames;

    // Pole, lit from the left, under a round knob.
    for (int y = 4; y < flagHeight; ++y) {
        set(1, y, poleBase + 26);
        set(2, y, poleBase + 17);
        set(3, y, poleBase + 6);
    }
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Point p{x + 0.5 - 2.5, y + 0.5 - 2.5};
            if (length(p) > 2.6)
                continue;
            const double light = clamp01(1.0 - length({p.x + 1.0, p.y + 1.0}) / 3.6);
            set(x, y, knobBase + static_cast<int>(std::lround(4 + 27 * light)));
        }
    }

    // Cloth: a travelling wave whose swing grows from the pole to the free
    // end, which itself sways a little in and out.
    constexpr double clothLeft = 4.0;
    const double clothRight = 68.0 + 1.2 * cosine(phase);
    const double clothLength = clothRight - clothLeft;
    constexpr double waves = 1.25;
    for (int x = static_cast<int>(clothLeft); x < flagWidth; ++x) {
        const double cx = x + 0.5;
        if (cx > clothRight)
            break;
        const double u = (cx - clothLeft) / clothLength;
        const double swing = 0.5 + 3.6 * u;
        const double angle = 2 * pi * waves * u - phase;
        const double offset = swing * sine(angle);
        const double slope = (swing * 2 * pi * waves * cosine(angle) + 3.6 * sine(angle)) / clothLength;
        const double top = 5.0 + offset;
        const double bottom = 5.0 + 25.0 - 4.0 * u + offset;
        const double shade = clamp01(0.58 - 1.15 * slope);
        for (int y = 0; y < flagHeight; ++y) {
            const double cy = y + 0.5;
            if (cy < top || cy > bottom)
                continue;
            const bool hem = cy < top + 1.0 || cy > bottom - 1.0 || cx > clothRight - 1.0;
            const double s = hem ? shade * 0.55 : shade;
            set(x, y, static_cast<int>(std::lround(s * (clothShades - 1))));
        }
    }
    return pixels;
}

} // namespace

ByteVector makeGoalGif()
{
    GifAnimation animation{goalWidth, goalHeight, goalPalette(), backgroundIndex, transparentIndex, {}};
    for (int frame = 0; frame < goalFrames; ++frame) {
        const std::vector<std::uint8_t> flag = drawFlag(frame);
        // The first frame spans the whole screen; the others only what they
        // draw, a pixel column more or less as the free end sways.
        int width = goalWidth;
        int height = goalHeight;
        if (frame > 0) {
            width = 0;
            for (int y = 0; y < flagHeight; ++y) {
                for (int x = 0; x < flagWidth; ++x) {
                    if (flag[static_cast<std::size_t>(y) * flagWidth + x] != transparentIndex)
                        width = std::max(width, x + 1);
                }
            }
            if (width < flagWidth - 2)
                fail("goal frame " + std::to_string(frame + 1) + " is only " + std::to_string(width) + " pixels wide");
            height = flagHeight;
        }
        GifFrame& out = animation.frames.emplace_back();
        out.width = width;
        out.height = height;
        out.disposal = frame + 1 < goalFrames ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        out.delay = 5;
        out.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                out.pixels[static_cast<std::size_t>(y) * width + x] =
                    x < flagWidth && y < flagHeight ? flag[static_cast<std::size_t>(y) * flagWidth + x] : transparentIndex;
            }
        }
    }
    return encodeGif(animation);
}

} // namespace makeassets
