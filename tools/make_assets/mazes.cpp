// Reads the maze figures and draws the two mazes: thin inked lines for the first, thick shaded walls for the second.

#include "mazes.h"

#include "bytes.h"
#include "maths.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace makeassets {

namespace {

constexpr int figureLines = 2 * mazeSize + 1;
constexpr int figureColumns = 4 * mazeSize + 1;
constexpr int mazeSide = 800;   // both pictures are square, this many pixels a side

} // namespace

MazeFigure parseFigure(std::string_view text, const std::string& name)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (lines.size() != figureLines)
        fail(name + ": has " + std::to_string(lines.size()) + " lines, expected " + std::to_string(figureLines));

    MazeFigure figure;
    for (int i = 0; i < figureLines; ++i) {
        const std::string_view line = lines[i];
        const auto complain = [&](int column, std::string_view what) {
            fail(name + ":" + std::to_string(i + 1) + ":" + std::to_string(column + 1) + ": " + std::string(what));
        };
        // Editors like to drop trailing blanks, so a short line reads as if padded.
        if (line.size() > figureColumns && line.find_first_not_of(' ', figureColumns) != std::string_view::npos)
            complain(figureColumns, "line is longer than " + std::to_string(figureColumns) + " characters");
        const auto at = [&](int column) { return column < static_cast<int>(line.size()) ? line[column] : ' '; };

        if (i % 2 == 0) {
            for (int column = 0; column < figureColumns; column += 4) {
                if (at(column) != '+')
                    complain(column, "expected '+' at a grid point");
            }
            for (int c = 0; c < mazeSize; ++c) {
                const std::string segment{at(4 * c + 1), at(4 * c + 2), at(4 * c + 3)};
                if (segment == "---")
                    figure.across[i / 2][c] = true;
                else if (segment != "   ")
                    complain(4 * c + 1, "expected \"---\" or three blanks between grid points");
            }
        } else {
            for (int column = 0; column < figureColumns; ++column) {
                const char ch = at(column);
                if (column % 4 == 0 && ch == '|')
                    figure.down[i / 2][column / 4] = true;
                else if (ch != ' ')
                    complain(column, column % 4 == 0 ? "expected '|' or a blank on a grid line"
                                                     : "expected a blank inside a cell");
            }
        }
    }
    return figure;
}

// The game puts the player and the goal at fixed places, so a maze must be
// open exactly there: on the left beside its entrance row and on the right
// beside its exit row, with whole top and bottom walls.
void checkOuterWall(const MazeFigure& figure, int entranceRow, int exitRow, const std::string& name)
{
    for (int c = 0; c < mazeSize; ++c) {
        if (!figure.across[0][c] || !figure.across[mazeSize][c])
            fail(name + ": the top and bottom walls must be whole");
    }
    for (int r = 0; r < mazeSize; ++r) {
        if (figure.down[r][0] == (r == entranceRow))
            fail(name + ": the left wall must be open beside row " + std::to_string(entranceRow) + " only");
        if (figure.down[r][mazeSize] == (r == exitRow))
            fail(name + ": the right wall must be open beside row " + std::to_string(exitRow) + " only");
    }
}

namespace {

// Level 1: thin anti-aliased near-black walls on a clear ground.
//
// Grid line k lies at 2.5 + 79.4 k pixels, counting pixel i as the stretch
// i - 0.5 .. i + 0.5, so the outer walls end inside the picture. Positions are
// held in tenths of a pixel, which makes the coverage arithmetic exact.

constexpr int level1Line(int k) { return 25 + 794 * k; }
// 5.4 pixels wide: 4 or 5 opaque pixels with one partly covered on each side.
constexpr int level1HalfWidth = 27;
constexpr Rgba level1Ink{24, 22, 28, 255};

struct PixelBox {
    int firstX = 0;
    int lastX = 0;
    int firstY = 0;
    int lastY = 0;
};

// The entrance and the exit are cut to these rows of the outer walls'
// columns, which the player's start and the goal flag are placed against.
constexpr PixelBox level1Entrance{0, 5, 399, 476};
constexpr PixelBox level1Exit{794, 799, 483, 555};

// How many tenths of pixel i lie within lo .. hi (tenths).
int coverage(int i, int lo, int hi)
{
    return std::max(0, std::min(10 * i + 5, hi) - std::max(10 * i - 5, lo));
}

void drawLevel1Band(Image& image, int x0, int x1, int y0, int y1)
{
    const int firstX = std::max(0, (x0 + 5) / 10 - 1);
    const int lastX = std::min(image.width - 1, (x1 + 5) / 10 + 1);
    const int firstY = std::max(0, (y0 + 5) / 10 - 1);
    const int lastY = std::min(image.height - 1, (y1 + 5) / 10 + 1);
    for (int y = firstY; y <= lastY; ++y) {
        const int cy = coverage(y, y0, y1);
        for (int x = firstX; x <= lastX; ++x) {
            const int covered = coverage(x, x0, x1) * cy;   // hundredths of the pixel
            if (covered == 0)
                continue;
            Rgba& p = image.at(x, y);
            const auto alpha = static_cast<std::uint8_t>((255 * covered + 50) / 100);
            if (alpha > p.a)
                p = {level1Ink.r, level1Ink.g, level1Ink.b, alpha};
        }
    }
}

void clearBox(Image& image, const PixelBox& box)
{
    for (int y = box.firstY; y <= box.lastY; ++y) {
        for (int x = box.firstX; x <= box.lastX; ++x)
            image.at(x, y) = {};
    }
}

} // namespace

Image drawLevel1(const MazeFigure& figure)
{
    Image image(mazeSide, mazeSide);
    constexpr int h = level1HalfWidth;
    // Each band runs on past both its grid points by half its width, so that
    // walls meeting at a point join without a notch.
    for (int k = 0; k <= mazeSize; ++k) {
        for (int c = 0; c < mazeSize; ++c) {
            if (figure.across[k][c])
                drawLevel1Band(image, level1Line(c) - h, level1Line(c + 1) + h, level1Line(k) - h, level1Line(k) + h);
        }
    }
    for (int r = 0; r < mazeSize; ++r) {
        for (int k = 0; k <= mazeSize; ++k) {
            if (figure.down[r][k])
                drawLevel1Band(image, level1Line(k) - h, level1Line(k) + h, level1Line(r) - h, level1Line(r + 1) + h);
        }
    }
    clearBox(image, level1Entrance);
    clearBox(image, level1Exit);
    return image;
}

namespace {

// Level 2: thick shaded blue walls with a darker rim, alpha only 0 or 255.

struct Span {
    int first = 0;
    int last = 0;
};

// The clear interiors of the cell columns and rows (inclusive pixels).
constexpr std::array<Span, mazeSize> level2Columns{
    {{34, 75}, {111, 151}, {187, 227}, {263, 303}, {339, 380}, {416, 460}, {496, 536}, {572, 612}, {648, 688}, {724, 765}}};
constexpr std::array<Span, mazeSize> level2Rows{
    {{34, 75}, {110, 152}, {187, 228}, {263, 304}, {339, 380}, {415, 460}, {495, 536}, {571, 613}, {647, 689}, {724, 765}}};

// The wall band on grid line k: between interiors k - 1 and k, or the outer wall.
constexpr Span level2Band(const std::array<Span, mazeSize>& cells, int k)
{
    return {k == 0 ? 0 : cells[k - 1].last + 1, k == mazeSize ? mazeSide - 1 : cells[k].first - 1};
}

// Distance from every wall pixel to the nearest clear one, in thirds of a
// pixel (3 a side step, 4 a diagonal one); beyond the picture counts as clear.
std::vector<int> wallDistance(const std::vector<bool>& clear, int side)
{
    std::vector<int> d(clear.size());
    for (std::size_t i = 0; i < clear.size(); ++i)
        d[i] = clear[i] ? 0 : 1 << 20;
    const auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= side || y >= side ? 0 : d[static_cast<std::size_t>(y) * side + x]; };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int& v = d[static_cast<std::size_t>(y) * side + x];
            v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4});
        }
    }
    for (int y = side - 1; y >= 0; --y) {
        for (int x = side - 1; x >= 0; --x) {
            int& v = d[static_cast<std::size_t>(y) * side + x];
            v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4});
        }
    }
    return d;
}

} // namespace

Image drawLevel2(const MazeFigure& figure)
{
    std::vector<bool> clear(static_cast<std::size_t>(mazeSide) * mazeSide, false);
    const auto open = [&](Span xs, Span ys) {
        for (int y = ys.first; y <= ys.last; ++y) {
            for (int x = xs.first; x <= xs.last; ++x)
                clear[static_cast<std::size_t>(y) * mazeSide + x] = true;
        }
    };
    for (int r = 0; r < mazeSize; ++r) {
        for (int c = 0; c < mazeSize; ++c)
            open(level2Columns[c], level2Rows[r]);
    }
    for (int k = 0; k <= mazeSize; ++k) {
        for (int c = 0; c < mazeSize; ++c) {
            if (!figure.across[k][c])
                open(level2Columns[c], level2Band(level2Rows, k));
        }
    }
    for (int r = 0; r < mazeSize; ++r) {
        for (int k = 0; k <= mazeSize; ++k) {
            if (!figure.down[r][k])
                open(level2Band(level2Columns, k), level2Rows[r]);
        }
    }
    // A grid point that no wall touches is no pillar standing alone: it is open floor.
    for (int k = 0; k <= mazeSize; ++k) {
        for (int j = 0; j <= mazeSize; ++j) {
            const bool touched = (j > 0 && figure.across[k][j - 1]) || (j < mazeSize && figure.across[k][j])
                || (k > 0 && figure.down[k - 1][j]) || (k < mazeSize && figure.down[k][j]);
            if (!touched)
                open(level2Band(level2Columns, j), level2Band(level2Rows, k));
        }
    }

    // Shading: the wall is a bevelled ridge lit from the top left. Its height
    // rises with the distance from the corridor; the slope towards the light
    // is brighter, the one away from it darker.
    const std::vector<int> distance = wallDistance(clear, mazeSide);
    constexpr int ridge = 30;   // ten pixels: the ridge's flat top begins there
    const auto height = [&](int x, int y) {
        x = std::clamp(x, 0, mazeSide - 1);
        y = std::clamp(y, 0, mazeSide - 1);
        return std::min(distance[static_cast<std::size_t>(y) * mazeSide + x], ridge);
    };
    Image image(mazeSide, mazeSide);
    for (int y = 0; y < mazeSide; ++y) {
        for (int x = 0; x < mazeSide; ++x) {
            const int d = distance[static_cast<std::size_t>(y) * mazeSide + x];
            if (d == 0)
                continue;
            if (d <= 3) {
                image.at(x, y) = {10, 22, 70, 255};
                continue;
            }
            if (d <= 6) {
                image.at(x, y) = {22, 44, 118, 255};
                continue;
            }
            const double t = static_cast<double>(height(x, y) - 6) / (ridge - 6);
            const double slope = (height(x + 1, y) - height(x - 1, y) + height(x, y + 1) - height(x, y - 1)) / 12.0;
            const double light = std::clamp(slope, -1.0, 1.0) * 0.22;
            const double r = mix(40, 92, t) + 200 * light;
            const double g = mix(86, 150, t) + 230 * light;
            const double b = mix(188, 238, t) + 120 * light;
            image.at(x, y) = {toByte(r), toByte(g), toByte(b), 255};
        }
    }
    return image;
}

} // namespace makeassets
