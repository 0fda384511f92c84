// Draws the player, a round green cartoon pig's face with two small ears, 24 x 26, sampled 4 x 4 a pixel for a smooth rim.

#include "player.h"

#include "maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace makeassets {

namespace {

// Signed distance from p to an ellipse-like oval (exact for circles).
double ovalDistance(Point p, Point centre, double rx, double ry)
{
    const Point q{(p.x - centre.x) / rx, (p.y - centre.y) / ry};
    return (length(q) - 1) * std::min(rx, ry);
}

// Signed distance from p to the triangle a b c.
double triangleDistance(Point p, Point a, Point b, Point c)
{
    const auto edge = [&](Point from, Point to) {
        const Point e{to.x - from.x, to.y - from.y};
        const Point w{p.x - from.x, p.y - from.y};
        const double t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0, 1.0);
        return Point{w.x - e.x * t, w.y - e.y * t};
    };
    const auto side = [&](Point from, Point to) { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };
    const Point da = edge(a, b);
    const Point db = edge(b, c);
    const Point dc = edge(c, a);
    const double d = std::sqrt(std::min({da.x * da.x + da.y * da.y, db.x * db.x + db.y * db.y, dc.x * dc.x + dc.y * dc.y}));
    const double s1 = side(a, b);
    const double s2 = side(b, c);
    const double s3 = side(c, a);
    const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -d : d;
}

constexpr Colour pigOutline{34, 86, 28};
constexpr Colour pigSkin{128, 206, 74};
constexpr Colour pigSkinLight{178, 232, 120};
constexpr Colour pigEarInside{82, 150, 48};
constexpr Colour pigSnout{160, 224, 108};
constexpr Colour pigNostril{30, 74, 24};
constexpr Colour eyeWhite{250, 252, 246};
constexpr Colour eyePupil{16, 20, 16};

// What one point of the pig shows, and how much of it belongs to the pig
// (the rim fades over about a pixel and a half).
struct Sample {
    Colour colour;
    double cover = 0;
};

Sample pigAt(Point p)
{
    constexpr double outline = 1.15;
    constexpr double soft = 1.1;
    const double face = ovalDistance(p, {12.0, 14.5}, 11.4, 11.4);
    const double leftEar = triangleDistance(p, {2.4, 8.6}, {3.7, 0.2}, {10.2, 4.2});
    const double rightEar = triangleDistance(p, {21.6, 8.6}, {20.3, 0.2}, {13.8, 4.2});
    const double ear = std::min(leftEar, rightEar);
    const double shape = std::min(face, ear);
    Sample s;
    s.cover = clamp01(0.5 - shape / soft);
    if (s.cover <= 0)
        return s;

    if (face > 0) {
        // Ear, behind the face: a dark rim round a darker inside.
        s.colour = ear > -outline ? pigOutline : pigEarInside;
        return s;
    }
    if (face > -outline) {
        s.colour = pigOutline;
        return s;
    }
    // Skin, lit from the top left.
    const double light = clamp01(1.0 - length({p.x - 8.0, p.y - 8.0}) / 14.0);
    s.colour = {mix(pigSkin.r, pigSkinLight.r, light * 0.7), mix(pigSkin.g, pigSkinLight.g, light * 0.7),
                mix(pigSkin.b, pigSkinLight.b, light * 0.7)};

    const double snout = ovalDistance(p, {12.0, 18.6}, 5.3, 3.7);
    if (snout < 0) {
        s.colour = snout > -0.9 ? pigOutline : pigSnout;
        if (ovalDistance(p, {10.0, 18.6}, 1.05, 1.6) < 0 || ovalDistance(p, {14.0, 18.6}, 1.05, 1.6) < 0)
            s.colour = pigNostril;
        return s;
    }
    for (const double eyeX : {7.7, 16.3}) {
        const double eye = ovalDistance(p, {eyeX, 11.4}, 2.5, 2.7);
        if (eye < 0) {
            s.colour = eye > -0.6 ? pigOutline : eyeWhite;
            if (ovalDistance(p, {eyeX + (eyeX < 12 ? 0.6 : -0.6), 11.9}, 1.2, 1.4) < 0)
                s.colour = eyePupil;
            return s;
        }
    }
    return s;
}

} // namespace

Image drawPlayer()
{
    constexpr int width = 24;
    constexpr int height = 26;
    constexpr int sub = 4;   // 4 x 4 samples a pixel
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour sum;
            double cover = 0;
            for (int j = 0; j < sub; ++j) {
                for (int i = 0; i < sub; ++i) {
                    const Sample s = pigAt({x + (i + 0.5) / sub, y + (j + 0.5) / sub});
                    sum.r += s.colour.r * s.cover;
                    sum.g += s.colour.g * s.cover;
                    sum.b += s.colour.b * s.cover;
                    cover += s.cover;
                }
            }
            if (cover <= 0)
                continue;
            // A faint rim pixel still belongs to the pig: it never rounds away.
            const std::uint8_t alpha = std::max<std::uint8_t>(1, toByte(255 * cover / (sub * sub)));
            image.at(x, y) = {toByte(sum.r / cover), toByte(sum.g / cover), toByte(sum.b / cover), alpha};
        }
    }
    return image;
}

} // namespace makeassets
