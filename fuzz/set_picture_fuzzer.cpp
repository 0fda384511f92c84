// Set sprite picture with arbitrary bytes, on the game's own scene: the
// player, maze and goal sprites made from the form's templates. Whatever
// the maze sprite is given, forward moves, hit tests, a tick and the
// composition of what changed must work on the result, and agree with the
// plain pixel rules.

#include "assets/form.h"
#include "fuzz/fuzz_support.h"
#include "platform/canvas/collision.h"
#include "platform/canvas/decoders.h"
#include "platform/canvas/sprite_canvas.h"
#include "tests/support/unpacked_frames.h"

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace {

using canvas::Pixel;

const std::vector<std::unique_ptr<canvas::PreparedTemplate>>& templates()
{
    static const auto prepared = [] {
        std::vector<std::unique_ptr<canvas::PreparedTemplate>> made;
        for (const toolkit::TemplateForm& t : gameForm.templates)
            made.push_back(std::make_unique<canvas::PreparedTemplate>(t.properties));
        return made;
    }();
    return prepared;
}

// Every sprite's current frame, one pixel after another. The pig's and the
// flag's pictures are the templates' own and the same for every input, so
// one store serves the whole run; it unpacks a sprite again only when the
// sprite's picture is another.
class SpritePixels {
public:
    const canvas::RawFrame& of(const canvas::Sprite& s) { return bySprite_[s.id].of(s); }

private:
    std::map<std::int32_t, testsupport::UnpackedFrames> bySprite_;
};

// A sprite as the plain rules see it: where it is and what it shows.
struct PlacedFrame {
    std::int32_t id = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    const canvas::RawFrame* frame = nullptr;
};

std::vector<PlacedFrame> shownSprites(const canvas::SpriteCanvas& c, SpritePixels& pixels)
{
    std::vector<PlacedFrame> shown;
    for (const auto& s : c.sprites())
        if (s->visible && s->currentFrame())
            shown.push_back({s->id, s->ix(), s->iy(), &pixels.of(*s)});
    return shown;
}

Pixel pixelAt(const canvas::RawFrame& f, std::int64_t x, std::int64_t y)
{
    return f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) + static_cast<std::size_t>(x)];
}

// The topmost sprite with a pixel of alpha not 0 at the point, by walking
// every sprite's pixels directly.
std::int32_t plainHitTest(const std::vector<PlacedFrame>& sprites, std::int32_t x, std::int32_t y)
{
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
        const canvas::RawFrame& f = *it->frame;
        const std::int64_t fx = std::int64_t{x} - it->x;
        const std::int64_t fy = std::int64_t{y} - it->y;
        if (fx >= 0 && fy >= 0 && fx < f.width && fy < f.height && canvas::alphaOf(pixelAt(f, fx, fy)) != 0)
            return it->id;
    }
    return 0;
}

// A picture's pixel over what is beneath it: beneath + (picture - beneath)
// * a / 255 channel by channel, rounded to the nearest integer.
Pixel blend(Pixel beneath, Pixel p)
{
    const unsigned a = canvas::alphaOf(p);
    if (a == 0)
        return beneath;
    if (a == 255)
        return p | 0xFF000000u;
    const auto channel = [&](int shift) {
        const unsigned under = beneath >> shift & 0xFFu;
        const unsigned picture = p >> shift & 0xFFu;
        return static_cast<std::uint8_t>((under * (255 - a) + picture * a + 127) / 255);
    };
    return canvas::makePixel(channel(16), channel(8), channel(0));
}

// Everything recomposed, and everything not, shows what the pixel rule says:
// the canvas's colour with every sprite blended over it in list order.
void checkComposition(const canvas::SpriteCanvas& c, const std::vector<PlacedFrame>& sprites, canvas::Colour back)
{
    const std::int64_t width = c.width();
    const std::int64_t height = c.height();
    std::vector<Pixel> expected(static_cast<std::size_t>(width * height), back | 0xFF000000u);
    for (const PlacedFrame& s : sprites) {
        const canvas::RawFrame& f = *s.frame;
        for (std::int64_t y = std::max<std::int64_t>(s.y, 0); y < std::min<std::int64_t>(s.y + f.height, height); ++y)
            for (std::int64_t x = std::max<std::int64_t>(s.x, 0); x < std::min<std::int64_t>(s.x + f.width, width); ++x) {
                Pixel& out = expected[static_cast<std::size_t>(y * width + x)];
                out = blend(out, pixelAt(f, x - s.x, y - s.y));
            }
    }
    const std::span<const Pixel> shown = c.frameBuffer();
    FUZZ_CHECK(std::equal(shown.begin(), shown.end(), expected.begin(), expected.end()));
}

// The game's three sprites from its own templates, on its background, but
// on a canvas cut down to about what a picture within the fuzzers' size cap
// reaches: the game's 800 x 800 canvas would cost every input 640 000 pixels
// to fill and compose, and hold the search to some dozens of inputs a
// second. The flag overlaps the new picture and runs off the canvas's edge.
constexpr int canvasWidth = 128;
constexpr int canvasHeight = 96;
constexpr int pigX = 28, pigY = 42;
constexpr int flagX = 60, flagY = 30;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const canvas::Bytes bytes{data, size};
    if (canvas::looksLikeGif(bytes) ? fuzzsupport::gifPastCap(bytes) : fuzzsupport::pngPastCap(bytes))
        return -1;
    const canvas::Colour back = gameForm.canvas.BackColor;
    canvas::SpriteCanvas c(canvasWidth, canvasHeight, back);
    int collisions = 0;
    c.events.collidedWithObject = [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { ++collisions; };
    FUZZ_CHECK(c.createSprite(*templates()[0], pigX, pigY) == 1);
    FUZZ_CHECK(c.createSprite(*templates()[1], 1, 1) == 2);
    FUZZ_CHECK(c.createSprite(*templates()[2], flagX, flagY) == 3);
    c.setAllowCollision(1, true);
    c.setAllowCollision(2, true);
    c.composeAll();

    c.setSpritePicture(2, bytes);
    const canvas::Sprite& maze = *c.sprite(2);
    FUZZ_CHECK(maze.ix() == 1 && maze.iy() == 1);
    const canvas::Frame* mazeFrame = maze.currentFrame();
    const canvas::RawPicture decoded = canvas::looksLikeGif(bytes) ? canvas::decodeGif(bytes) : canvas::decodePng(bytes);
    FUZZ_CHECK((mazeFrame != nullptr) == !decoded.frames.empty());
    if (mazeFrame)
        fuzzsupport::checkPicture(*maze.picture, decoded.frames, {});
    static SpritePixels pixels;

    // The pig onto the new picture's corners, its middle and just past it:
    // the fast collision test has to agree with the pixel rule everywhere.
    const canvas::Sprite& player = *c.sprite(1);
    const canvas::Frame& pig = *player.currentFrame();
    const int w = mazeFrame ? mazeFrame->width : 0;
    const int h = mazeFrame ? mazeFrame->height : 0;
    const int places[][2] = {{-12, -13}, {w - 12, -13}, {-12, h - 13}, {w - 12, h - 13},
                             {w / 2, h / 2}, {w + 5, h + 5}, {-30, -30}, {pigX - 1, pigY - 1}};
    for (const auto& place : places) {
        const int x = 1 + place[0];
        const int y = 1 + place[1];
        c.moveSprite(1, x, y, true);
        if (mazeFrame) {
            FUZZ_CHECK(canvas::overlaps(pig, x, y, *mazeFrame, 1, 1)
                       == canvas::overlapsPixelByPixel(pixels.of(player), x, y, pixels.of(maze), 1, 1));
        }
        const std::vector<PlacedFrame> shown = shownSprites(c, pixels);
        const int points[][2] = {{x, y}, {x + 12, y + 13}, {1, 1}, {w, h}, {w / 2, h / 2}, {flagX + 30, flagY + 30}};
        for (const auto& p : points)
            FUZZ_CHECK(c.hitTest(p[0], p[1]) == plainHitTest(shown, p[0], p[1]));
    }
    FUZZ_CHECK(collisions <= static_cast<int>(std::size(places)));

    c.tick(5, {});
    c.tick(60, {});
    for (const canvas::Rect& area : c.composeDirty()) {
        FUZZ_CHECK(!area.isEmpty() && area.x >= 0 && area.y >= 0 && area.right() <= c.width()
                   && area.bottom() <= c.height());
    }
    checkComposition(c, shownSprites(c, pixels), back);
    return 0;
}
