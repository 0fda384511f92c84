// The game's asset files: that the generator makes exactly the committed
// files, and that the embedded pictures and sounds have the formats, sizes,
// transparency and maze layouts the game's positions rely on. Everything is
// read with the game's own decoders, as the game reads it.

#include "assets/embedded.h"
#include "platform/canvas/decoders.h"
#include "platform/sound/wav.h"
#include "tests/support/maze_way.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using canvas::RawFrame;
using mazeway::Cell;
using mazeway::Point;

// The maze pictures are square, 800 pixels a side; level1Segment and level2Band use this as the
// last valid coordinate plus one when they clip to the picture's edge.
constexpr int mazeSide = 800;
// Canvas position of the maze picture's top-left pixel in every overlap check, so a canvas point
// (x, y) is maze pixel (x - 1, y - 1); player and goal positions below are canvas positions.
const Point mazePosition{1, 1};
// Root of the source tree, taken from a compile definition; the committed assets and the maze
// figures are read from here, not from the build tree.
const fs::path sourceDir = OKANDU_SOURCE_DIR;
const fs::path mazeDir = sourceDir / "tools" / "mazes";

// Exactly the files the generator must write, no more and no fewer; MakesExactlyTheCommittedFiles
// compares both the set of names and each file's bytes against these.
constexpr std::array<const char*, 12> assetNames{
    "maze-level1.png", "maze-level2.png", "player.png", "goal.gif",
    "success.wav", "wall.wav", "goal-collision.wav", "icon.png",
    "icon-64.png", "icon-128.png", "icon-256.png", "icon.ico",
};

// The icon at the desktop's larger sizes: installed, not embedded.
constexpr std::array<int, 3> largeIconSides{64, 128, 256};

// Reads a whole file as bytes; a file that cannot be opened yields an empty vector rather than an
// error, which is why callers check for emptiness where a missing file matters.
std::vector<std::uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Same as readBytes but into a string, for the generator's captured stderr and the maze figures.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the generator runs.
void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Decodes with the game's own PNG decoder and insists on a single frame; anything else records a
// non-fatal failure carrying the decoder's message and returns a default frame, so the test
// carries on and fails at its own size checks.
RawFrame decodeOne(assets::Bytes bytes)
{
    canvas::RawPicture picture = canvas::decodePng(bytes);
    if (picture.frames.size() != 1) {
        ADD_FAILURE() << "PNG did not decode to one frame: " << picture.error;
        return {};
    }
    return std::move(picture.frames.front());
}

// Pixels are stored row by row, so (x, y) is index y * width + x; there is no bounds check here,
// so callers must stay inside the frame or go through solidAt.
std::uint8_t alphaAt(const RawFrame& frame, int x, int y)
{
    return canvas::alphaOf(frame.pixels[static_cast<std::size_t>(y) * frame.width + x]);
}

// Points outside the frame count as clear, which lets overlap ask about positions beyond the other
// picture's edges without special cases.
bool solidAt(const RawFrame& frame, int x, int y)
{
    return x >= 0 && y >= 0 && x < frame.width && y < frame.height && alphaAt(frame, x, y) != 0;
}

// Whether two pictures standing at these canvas positions share a solid pixel.
bool overlap(const RawFrame& a, Point atA, const RawFrame& b, Point atB)
{
    // Walks every pixel of `a` and maps it into `b`: canvas point atA + (x, y) is b's pixel (atA.x
    // + x - atB.x, atA.y + y - atB.y). With the player at (28, 421) and the maze at (1, 1), the
    // player's pixel (0, 0) is maze pixel (27, 420).
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (solidAt(a, x, y) && solidAt(b, atA.x + x - atB.x, atA.y + y - atB.y))
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The generator

class Generator : public testing::Test {
protected:
    // Each process gets its own directory, named by its process id; anything left over from an
    // earlier run is removed first, and the committed figures are copied in so the tests can
    // damage the copies freely.
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("okandu-assets-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "mazes");
        fs::copy(mazeDir / "level1.txt", dir_ / "mazes" / "level1.txt");
        fs::copy(mazeDir / "level2.txt", dir_ / "mazes" / "level2.txt");
    }
    // Removes the whole directory, generated output and copied figures included.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the generator on mazes/ into out/; its exit code, and stderr in `errors`.
    int run(std::string& errors)
    {
        // Single quotes keep the shell from splitting paths that contain spaces; a path containing
        // a single quote itself would break the command.
        const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
        const fs::path errorFile = dir_ / "errors.txt";
        // Runs the generator binary named by a compile definition with the input and output
        // directories; stderr goes to a file because std::system captures no output.
        const std::string command = quoted(OKANDU_MAKE_ASSETS) + " " + quoted(dir_ / "mazes") + " "
            + quoted(dir_ / "out") + " 2>" + quoted(errorFile);
        const int status = std::system(command.c_str());
        errors = readText(errorFile);
        // A generator that was killed or did not exit normally reports -1, distinct from the 0 and
        // 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Per-test working directory holding mazes/, out/ and errors.txt; set in SetUp and removed in
    // TearDown.
    fs::path dir_;
};

TEST_F(Generator, MakesExactlyTheCommittedFiles)
{
    std::string errors;
    ASSERT_EQ(run(errors), 0) << errors;
    std::vector<std::string> written;
    // directory_iterator gives no fixed order, so both name lists are sorted before comparison.
    for (const auto& entry : fs::directory_iterator(dir_ / "out"))
        written.push_back(entry.path().filename().string());
    std::vector<std::string> expected(assetNames.begin(), assetNames.end());
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    for (const char* name : assetNames) {
        const auto committed = readBytes(sourceDir / "assets" / name);
        // Guards against a missing committed file, which readBytes would turn into an empty vector
        // and so into a misleading comparison.
        EXPECT_FALSE(committed.empty()) << name;
        EXPECT_TRUE(readBytes(dir_ / "out" / name) == committed) << name << " differs from the committed file";
    }
}

// Each case damages or removes level1.txt, and the generator must exit with 1, name the fault in
// its message and leave no out/ directory behind.
TEST_F(Generator, RefusesABadFigureAndWritesNothing)
{
    const std::string good = readText(mazeDir / "level1.txt");
    // rfind starting two characters before the end skips the file's final newline and finds the
    // one ending the second-to-last line, so the substring drops exactly the last line, 21 lines
    // becoming 20; this relies on the file ending in a newline.
    std::string oneLineShort = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
    std::string strayMark = good;
    strayMark[42 + 5] = 'x';                            // line 2, inside a cell
    std::string brokenWall = good;
    brokenWall[2 * 42 + 13] = ' ';                      // line 3: "-- " between grid points
    std::string entranceClosed = good;
    entranceClosed[11 * 42] = '|';                      // line 12: the entrance walled up
    struct Case {
        const char* what;
        std::optional<std::string> level1;              // none: the file is missing
        const char* message;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, "cannot read"},
        {"empty file", "", "has 0 lines, expected 21"},
        {"a line short", oneLineShort, "has 20 lines, expected 21"},
        {"stray mark", strayMark, "level1.txt:2:6: expected a blank inside a cell"},
        {"broken wall", brokenWall, "level1.txt:3:14: expected \"---\" or three blanks"},
        {"entrance closed", entranceClosed, "left wall must be open beside row 5"},
    };
    // out/ is removed before every case so the final check applies to this case alone; the figure
    // is removed and rewritten unless the case wants it missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "out");
        const fs::path file = dir_ / "mazes" / "level1.txt";
        fs::remove(file);
        if (c.level1)
            writeText(file, *c.level1);
        std::string errors;
        EXPECT_EQ(run(errors), 1);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(dir_ / "out")) << "files were written";
    }
}

// ---------------------------------------------------------------------------
// Pictures

std::vector<std::string> pngChunkTypes(assets::Bytes png)
{
    std::vector<std::string> types;
    // Chunks start after the 8-byte signature; each is a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, hence the step of 12 + length. IHDR has length 13, so the next
    // chunk starts at 8 + 25 = 33. The loop stops once fewer than 8 bytes remain.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16
            | std::size_t{png[at + 2]} << 8 | png[at + 3];
        types.emplace_back(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        at += 12 + length;
    }
    return types;
}

TEST(Pictures, HaveTheirSizesChunksAndAlpha)
{
    using Chunks = std::vector<std::string>;
    // Chunk lists are compared in order and in full, so any added metadata chunk or reordering
    // fails the test.
    const Chunks mazeChunks{"IHDR", "pHYs", "cHRM", "IDAT", "IEND"};
    const Chunks iconChunks{"IHDR", "IDAT", "IEND"};
    const auto icon64 = readBytes(sourceDir / "assets" / "icon-64.png");
    const auto icon128 = readBytes(sourceDir / "assets" / "icon-128.png");
    const auto icon256 = readBytes(sourceDir / "assets" / "icon-256.png");
    // antiAliased needs clear, partial and opaque pixels; onlyClearOrOpaque forbids partial alpha;
    // opaque requires every pixel to be fully opaque.
    enum class Alpha { antiAliased, onlyClearOrOpaque, opaque };
    struct Case {
        const char* name;
        assets::Bytes png;
        int width;
        int height;
        Chunks chunks;
        Alpha alpha;
    };
    const Case cases[] = {
        {"level-1 maze", assets::mazeLevel1Png, 800, 800, mazeChunks, Alpha::antiAliased},
        {"level-2 maze", assets::mazeLevel2Png, 800, 800, mazeChunks, Alpha::onlyClearOrOpaque},
        {"player", assets::playerPng, 24, 26, {"IHDR", "pHYs", "iCCP", "cHRM", "IDAT", "IEND"}, Alpha::antiAliased},
        {"icon", assets::iconPng, 32, 32, iconChunks, Alpha::opaque},
        {"icon 64", icon64, 64, 64, iconChunks, Alpha::opaque},
        {"icon 128", icon128, 128, 128, iconChunks, Alpha::opaque},
        {"icon 256", icon256, 256, 256, iconChunks, Alpha::opaque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The signature plus a whole IHDR chunk ends at byte 33, so the header bytes read below
        // are in range.
        ASSERT_GT(c.png.size(), 33u);
        EXPECT_EQ(pngChunkTypes(c.png), c.chunks);
        // IHDR: 8 bits a channel, RGBA, not interlaced.
        EXPECT_EQ(c.png[24], 8);
        // IHDR data starts at byte 16 (8 signature, 4 length, 4 type): width and height fill bytes
        // 16 to 23, then bit depth at 24, colour type at 25 (6 is RGBA), compression 26, filter 27
        // and interlace at 28.
        EXPECT_EQ(c.png[25], 6);
        EXPECT_EQ(c.png[28], 0);

        const RawFrame frame = decodeOne(c.png);
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        // Index 0 counts alpha 0, 2 counts alpha 255, and 1 counts everything between.
        std::array<int, 3> counts{};   // alpha 0, partial, 255
        for (canvas::Pixel p : frame.pixels) {
            const int a = canvas::alphaOf(p);
            ++counts[a == 0 ? 0 : a == 255 ? 2 : 1];
        }
        switch (c.alpha) {
        case Alpha::antiAliased:
            EXPECT_GT(counts[0], 0);
            EXPECT_GT(counts[1], 0);
            EXPECT_GT(counts[2], 0);
            break;
        case Alpha::onlyClearOrOpaque:
            EXPECT_GT(counts[0], 0);
            EXPECT_EQ(counts[1], 0);
            EXPECT_GT(counts[2], 0);
            break;
        case Alpha::opaque:
            // Every one of the width * height pixels must have alpha 255.
            EXPECT_EQ(counts[2], c.width * c.height);
            break;
        }
    }
}

TEST(Pictures, PlayerIsRoundWithClearCornersAndTouchesEveryEdge)
{
    const RawFrame player = decodeOne(assets::playerPng);
    // The size is checked through the pixel count, so the fixed coordinates below stay inside the
    // frame.
    ASSERT_EQ(player.pixels.size(), 24u * 26u);
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < 24; ++x) {
        top = top || solidAt(player, x, 0);
        bottom = bottom || solidAt(player, x, 25);
    }
    for (int y = 0; y < 26; ++y) {
        left = left || solidAt(player, 0, y);
        right = right || solidAt(player, 23, y);
    }
    EXPECT_TRUE(top && bottom && left && right);
    // All four corners must be clear while every edge has some solid pixel: the outline fills the
    // 24 x 26 box but is rounded.
    for (const auto& [x, y] : {std::pair{0, 25}, std::pair{23, 25}, std::pair{0, 0}, std::pair{23, 0}})
        EXPECT_FALSE(solidAt(player, x, y)) << "corner " << x << "," << y;
}

// The larger icons show the window's tile, drawn afresh at their size: the
// rim is the same colour, each quarter of a lattice cell (4 x 4 pixels of the
// window's icon) has about the same mean colour, and the shading has more
// steps than a 32-pixel picture blown up could have.
TEST(Pictures, LargerIconsAreTheWindowIconDrawnAtTheirSize)
{
    const RawFrame small = decodeOne(assets::iconPng);
    ASSERT_EQ(small.width, 32);
    const std::set<canvas::Pixel> smallColours(small.pixels.begin(), small.pixels.end());
    // The mean of one channel over a square of `side` pixels at (x, y), x 256.
    const auto mean = [](const RawFrame& f, int x, int y, int side, int shift) {
        long sum = 0;
        for (int v = y; v < y + side; ++v) {
            for (int u = x; u < x + side; ++u)
                sum += f.pixels[static_cast<std::size_t>(v) * f.width + u] >> shift & 0xFF;
        }
        // The sum is scaled by 256 before dividing so the integer mean keeps its fraction: a sum
        // of 1000 over 16 pixels gives 16000, that is 62.5.
        return sum * 256 / (side * side);
    };
    for (const int side : largeIconSides) {
        SCOPED_TRACE(side);
        const auto png = readBytes(sourceDir / "assets" / ("icon-" + std::to_string(side) + ".png"));
        const RawFrame large = decodeOne(png);
        ASSERT_EQ(large.width, side);
        ASSERT_EQ(large.height, side);
        // Pixels of the large icon per pixel of the 32 x 32 one: 2 at 64, 4 at 128 and 8 at 256.
        const int unit = side / 32;
        constexpr int block = 4;
        long worst = 0;
        // Each 4 x 4 block of the small icon is compared with the matching (4 * unit)-pixel square
        // of the large one, channel by channel at shifts 0, 8 and 16; the alpha byte is skipped
        // since both are opaque.
        for (int y = 0; y < 32; y += block) {
            for (int x = 0; x < 32; x += block) {
                for (int shift : {0, 8, 16}) {
                    const long difference = std::abs(mean(large, x * unit, y * unit, block * unit, shift) - mean(small, x, y, block, shift));
                    // Dividing by 256 returns to whole channel levels and truncates, so a block
                    // passes while its difference stays below 7 levels.
                    worst = std::max(worst, difference / 256);
                }
            }
        }
        EXPECT_LE(worst, 6) << "largest difference of a block's mean colour from the 32 x 32 icon's";
        // A corner, the middle of the right edge and the middle of the bottom edge must exactly
        // equal the small icon's top-left pixel.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{side - 1, side / 2}, std::pair{side / 2, side - 1}})
            EXPECT_EQ(large.pixels[static_cast<std::size_t>(y) * side + x], small.pixels[0]) << "rim at " << x << "," << y;
        const std::set<canvas::Pixel> colours(large.pixels.begin(), large.pixels.end());
        // Counting distinct pixel values: a plain enlargement could hold no more colours than the
        // original.
        EXPECT_GT(colours.size(), smallColours.size()) << "no more shades than the 32 x 32 icon: scaled up?";
    }
}

// The Windows executable's icon file: the directory Windows reads, 16, 32
// and 48 pixels as 32-bit bitmaps (colour rows bottom up, then the mask),
// 256 as PNG. The 32 x 32 image is the window icon's pixels and the 256 one
// the desktop's file; 16 and 48 show the same tile.
TEST(Pictures, WindowsIconHoldsTheTileAtFourSizes)
{
    const auto ico = readBytes(sourceDir / "assets" / "icon.ico");
    // ICO fields are little-endian; le32 is built from two le16 reads.
    const auto le16 = [&](std::size_t at) { return ico[at] | ico[at + 1] << 8; };
    const auto le32 = [&](std::size_t at) { return std::uint32_t(le16(at)) | std::uint32_t(le16(at + 2)) << 16; };
    // The 6-byte header plus four 16-byte directory entries must be present before any entry is
    // read.
    ASSERT_GE(ico.size(), 6u + 4 * 16);
    // The header is reserved 0, type 1 for an icon, and an image count that must be exactly 4.
    EXPECT_EQ(le16(0), 0);
    EXPECT_EQ(le16(2), 1) << "not an icon";
    ASSERT_EQ(le16(4), 4);

    const RawFrame window = decodeOne(assets::iconPng);
    // Mean of one channel over all pixels, truncated to a whole level.
    const auto meanColour = [](const std::vector<canvas::Pixel>& pixels, int shift) {
        long sum = 0;
        for (const canvas::Pixel p : pixels)
            sum += p >> shift & 0xFF;
        return sum / static_cast<long>(pixels.size());
    };
    // The first image must start right after the directory, at 6 + 64 = 70, and each later one
    // right after its predecessor.
    std::size_t nextOffset = 6 + 4 * 16;
    for (std::size_t i = 0; i < 4; ++i) {
        const int side = std::array{16, 32, 48, 256}[i];
        SCOPED_TRACE(side);
        const std::size_t entry = 6 + 16 * i;
        // Width and height are one byte each, and 256 is stored as 0, hence side % 256.
        EXPECT_EQ(ico[entry], side % 256);
        EXPECT_EQ(ico[entry + 1], side % 256);
        // Within an entry: bit count at +6, image size at +8 and image offset at +12.
        EXPECT_EQ(le16(entry + 6), 32) << "bits a pixel";
        const std::size_t size = le32(entry + 8);
        const std::size_t offset = le32(entry + 12);
        EXPECT_EQ(offset, nextOffset) << "images not one after another";
        ASSERT_LE(offset + size, ico.size());
        nextOffset = offset + size;
        const std::vector<std::uint8_t> image(ico.begin() + offset, ico.begin() + offset + size);
        // The 256-pixel image is a stored PNG, identical byte for byte to icon-256.png, so none of
        // the bitmap checks apply.
        if (side == 256) {
            EXPECT_TRUE(image == readBytes(sourceDir / "assets" / "icon-256.png")) << "not icon-256.png";
            continue;
        }
        // The mask has one bit per pixel with rows padded to 4 bytes: 4 bytes a row at 16 and 32
        // pixels, 8 bytes at 48.
        const std::size_t maskRow = (side + 31) / 32 * 4;
        // 40-byte bitmap header, 4 bytes a pixel, then the mask: at 48 pixels that is 40 + 9216 +
        // 384 = 9640 bytes.
        ASSERT_EQ(size, 40 + std::size_t(side) * side * 4 + maskRow * side);
        EXPECT_EQ(le32(offset), 40u);
        EXPECT_EQ(le32(offset + 4), std::uint32_t(side));
        // The bitmap height counts colour rows and mask rows together, twice the icon's side.
        EXPECT_EQ(le32(offset + 8), std::uint32_t(2 * side)) << "colour and mask rows";
        EXPECT_EQ(le32(offset + 16), 0u) << "compressed";
        std::vector<canvas::Pixel> pixels;   // top down
        // Rows are stored bottom up, so reading y from side - 1 down to 0 gives top-down order;
        // each pixel is read as a little-endian 32-bit word and compared as it stands with the
        // decoder's pixels.
        for (int y = side - 1; y >= 0; --y) {
            for (int x = 0; x < side; ++x)
                pixels.push_back(le32(offset + 40 + (std::size_t(y) * side + x) * 4));
        }
        // The mask follows the 40-byte header and the colour data; all its bits must be zero
        // because every pixel of the tile is opaque.
        const auto mask = std::vector<std::uint8_t>(image.begin() + 40 + side * side * 4, image.end());
        EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b == 0; }))
            << "the opaque tile is masked out";
        if (side == 32) {
            // At 32 pixels the bitmap must equal the window icon exactly; the other sizes only
            // need each channel's mean, alpha included, within 4 levels.
            EXPECT_TRUE(pixels == window.pixels) << "not the window icon's pixels";
        } else {
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(meanColour(pixels, shift), meanColour(window.pixels, shift), 4) << "channel at " << shift;
        }
    }
}

// ---------------------------------------------------------------------------
// Maze layouts, read back from the pixels

// Level 1: grid line k at 2.5 + 79.4 k, each wall a band of 6 or 7 pixels
// across: 4 or 5 opaque ones between two partly transparent ones.
double level1Line(int k)
{
    return 2.5 + 79.4 * k;
}

enum class Segment { open, wall, broken };

// Reads the segment of grid line `line` between grid points `from` and
// `from + 1`, looking across the line at every pixel along it except the
// five next to each grid point, where the crossing walls lie.
Segment level1Segment(const RawFrame& maze, bool horizontal, int line, int from)
{
    // lround rounds halves away from zero: for from = 0, first is 3 + 5 = 8 and last is
    // lround(81.9) - 5 = 77, leaving out the crossings at both ends.
    const int first = static_cast<int>(std::lround(level1Line(from))) + 5;
    const int last = static_cast<int>(std::lround(level1Line(from + 1))) - 5;
    const int centre = static_cast<int>(level1Line(line));
    int walls = 0;
    int opens = 0;
    for (int along = first; along <= last; ++along) {
        std::vector<int> profile;
        for (int across = std::max(0, centre - 4); across <= std::min(mazeSide - 1, centre + 5); ++across)
            profile.push_back(horizontal ? alphaAt(maze, along, across) : alphaAt(maze, across, along));
        // A wall reading needs one run of 6 or 7 solid pixels with partly transparent ends and
        // only opaque pixels between; a gap inside the run leaves a zero there and fails the
        // all_of.
        const auto solid = std::count_if(profile.begin(), profile.end(), [](int a) { return a > 0; });
        const auto opaque = std::count(profile.begin(), profile.end(), 255);
        const auto start = std::find_if(profile.begin(), profile.end(), [](int a) { return a > 0; });
        if (solid == 0) {
            ++opens;
        } else if ((solid == 6 || solid == 7) && (opaque == 4 || opaque == 5) && *start < 255
                   && start[solid - 1] < 255 && std::all_of(start + 1, start + solid - 1, [](int a) { return a == 255; })) {
            ++walls;
        } else {
            return Segment::broken;
        }
    }
    // A segment mixing wall and open readings, or any unreadable profile, counts as broken.
    return walls > 0 && opens == 0 ? Segment::wall : opens > 0 && walls == 0 ? Segment::open : Segment::broken;
}

// The figure as the picture draws it: every segment must be wall or open
// along its whole length.
mazeway::Figure readLevel1(const RawFrame& maze)
{
    // openRight holds 11 vertical lines for each of 10 rows, index r * 11 + k; openDown holds 10
    // columns for each of 11 horizontal lines, index k * 10 + c.
    mazeway::Figure f;
    f.rows = f.cols = 10;
    f.openRight.assign(10 * 11, false);
    f.openDown.assign(11 * 10, false);
    for (int r = 0; r < 10; ++r) {
        for (int k = 0; k <= 10; ++k) {
            // A broken segment fails the test but is still stored as closed, so the comparison
            // with the figure goes on.
            const Segment s = level1Segment(maze, false, k, r);
            EXPECT_NE(s, Segment::broken) << "vertical line " << k << " beside row " << r;
            f.openRight[r * 11 + k] = s == Segment::open;
        }
    }
    for (int k = 0; k <= 10; ++k) {
        for (int c = 0; c < 10; ++c) {
            const Segment s = level1Segment(maze, true, k, c);
            EXPECT_NE(s, Segment::broken) << "horizontal line " << k << " over column " << c;
            f.openDown[k * 10 + c] = s == Segment::open;
        }
    }
    return f;
}

// Level 2: clear cell interiors; the band between two neighbouring
// interiors is either all wall (alpha 255) or all open (alpha 0).
struct Span {
    // Inclusive pixel range along one axis.
    int first;
    int last;
};
// Inclusive x ranges of the ten cell interiors; level2Rows below gives the y ranges.
constexpr std::array<Span, 10> level2Columns{
    {{34, 75}, {111, 151}, {187, 227}, {263, 303}, {339, 380}, {416, 460}, {496, 536}, {572, 612}, {648, 688}, {724, 765}}};
constexpr std::array<Span, 10> level2Rows{
    {{34, 75}, {110, 152}, {187, 228}, {263, 304}, {339, 380}, {415, 460}, {495, 536}, {571, 613}, {647, 689}, {724, 765}}};

Span level2Band(const std::array<Span, 10>& cells, int k)
{
    // Band k lies between cell k - 1 and cell k, so k = 1 of the columns covers x 76 to 110; k = 0
    // and k = 10 run out to the picture's edges.
    return {k == 0 ? 0 : cells[k - 1].last + 1, k == 10 ? mazeSide - 1 : cells[k].first - 1};
}

// The area is open only if every pixel has alpha 0 and wall only if every pixel has alpha 255; any
// partial alpha makes it broken.
Segment level2Area(const RawFrame& maze, Span xs, Span ys)
{
    int clear = 0;
    int opaque = 0;
    for (int y = ys.first; y <= ys.last; ++y) {
        for (int x = xs.first; x <= xs.last; ++x) {
            const int a = alphaAt(maze, x, y);
            clear += a == 0;
            opaque += a == 255;
        }
    }
    const int all = (xs.last - xs.first + 1) * (ys.last - ys.first + 1);
    return clear == all ? Segment::open : opaque == all ? Segment::wall : Segment::broken;
}

mazeway::Figure readLevel2(const RawFrame& maze)
{
    mazeway::Figure f;
    f.rows = f.cols = 10;
    f.openRight.assign(10 * 11, false);
    f.openDown.assign(11 * 10, false);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(level2Area(maze, level2Columns[c], level2Rows[r]), Segment::open) << "cell " << r << "," << c;
        for (int k = 0; k <= 10; ++k) {
            const Segment s = level2Area(maze, level2Band(level2Columns, k), level2Rows[r]);
            EXPECT_NE(s, Segment::broken) << "vertical band " << k << " beside row " << r;
            f.openRight[r * 11 + k] = s == Segment::open;
        }
    }
    for (int k = 0; k <= 10; ++k) {
        for (int c = 0; c < 10; ++c) {
            const Segment s = level2Area(maze, level2Columns[c], level2Band(level2Rows, k));
            EXPECT_NE(s, Segment::broken) << "horizontal band " << k << " over column " << c;
            f.openDown[k * 10 + c] = s == Segment::open;
        }
    }
    return f;
}

struct Level {
    const char* name;
    assets::Bytes maze;
    const char* figure;
    // Reader of the figure from this level's picture, readLevel1 or readLevel2.
    mazeway::Figure (*readBack)(const RawFrame&);
    mazeway::Geometry (*geometry)();
    int connections;   // open connections between the 100 cells
    int wayCells;
    // Row first, then column: level 1 enters at row 5, column 0.
    Cell entrance;
    Cell exit;
    std::vector<Point> playerPositions;   // start, then respawn
    // Canvas position of the goal flag's top-left corner.
    Point goal;
};

// Built afresh on each call; the goal-flag test calls it once per level.
std::vector<Level> levels()
{
    return {
        {"level 1", assets::mazeLevel1Png, "level1.txt", readLevel1, mazeway::level1Geometry, 99, 29,
         {5, 0}, {6, 9}, {{28, 421}}, {732, 500}},
        {"level 2", assets::mazeLevel2Png, "level2.txt", readLevel2, mazeway::level2Geometry, 100, 62,
         {9, 0}, {9, 9}, {{28, 730}, {28, 728}}, {732, 720}},
    };
}

TEST(Mazes, LayoutsAreTheFiguresWithTheirWays)
{
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        const RawFrame maze = decodeOne(level.maze);
        ASSERT_EQ(maze.width, mazeSide);
        ASSERT_EQ(maze.height, mazeSide);
        const mazeway::Figure figure = mazeway::readFigure(mazeDir / level.figure);
        // The figure read back from the picture must match the committed text figure in every wall
        // segment.
        const mazeway::Figure drawn = level.readBack(maze);
        EXPECT_EQ(drawn.openRight, figure.openRight);
        EXPECT_EQ(drawn.openDown, figure.openDown);

        // One connection fewer than cells: a perfect maze; as many: one loop.
        EXPECT_EQ(drawn.openConnections(), level.connections);
        // Every one of the 100 cells must be reachable from the entrance.
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 10; ++c)
                EXPECT_FALSE(mazeway::shortestWay(drawn, level.entrance, {r, c}).empty()) << "cell " << r << "," << c;
        }
        // The shortest way from entrance to exit must have exactly the level's count of cells.
        EXPECT_EQ(mazeway::shortestWay(drawn, level.entrance, level.exit).size(), static_cast<std::size_t>(level.wayCells));
        EXPECT_TRUE(drawn.leftOpen(level.entrance.row, level.entrance.col));
        EXPECT_TRUE(drawn.rightOpen(level.exit.row, level.exit.col));
    }
}

TEST(Mazes, Level1OuterWallsAndOpeningsLieExactlyWhereThePlayerAndGoalNeedThem)
{
    const RawFrame maze = decodeOne(assets::mazeLevel1Png);
    ASSERT_EQ(maze.width, mazeSide);
    // The outer walls end inside the picture: columns 0-5 and 794-799, in
    // the middle of a walled cell row (row 2) and of a column (column 2).
    for (int i = 0; i < 12; ++i) {
        // At y = 200, inside cell row 2, pixels 0 to 5 are solid and 6 to 11 clear, so the wall is
        // exactly six pixels thick; the other three checks do the same for the right, top and
        // bottom walls.
        EXPECT_EQ(solidAt(maze, i, 200), i <= 5) << "left wall at x " << i;
        EXPECT_EQ(solidAt(maze, mazeSide - 1 - i, 200), i <= 5) << "right wall at x " << mazeSide - 1 - i;
        EXPECT_EQ(solidAt(maze, 200, i), i <= 5) << "top wall at y " << i;
        EXPECT_EQ(solidAt(maze, 200, mazeSide - 1 - i), i <= 5) << "bottom wall at y " << mazeSide - 1 - i;
    }
    struct Opening {
        const char* side;
        int firstX;
        int firstY;
        int lastY;
    };
    for (const Opening& o : {Opening{"entrance", 0, 399, 476}, Opening{"exit", 794, 483, 555}}) {
        SCOPED_TRACE(o.side);
        for (int x = o.firstX; x < o.firstX + 6; ++x) {
            // Solid pixels just above and below the opening pin its exact extent, not only its
            // clearness.
            EXPECT_TRUE(solidAt(maze, x, o.firstY - 1)) << x;
            EXPECT_TRUE(solidAt(maze, x, o.lastY + 1)) << x;
            for (int y = o.firstY; y <= o.lastY; ++y)
                ASSERT_FALSE(solidAt(maze, x, y)) << x << "," << y;
        }
    }
}

TEST(Mazes, PlayerStandsClearAtEveryStartAndFitsAlongTheWay)
{
    const RawFrame player = decodeOne(assets::playerPng);
    const canvas::RawPicture goal = canvas::decodeGif(assets::goalGif);
    ASSERT_FALSE(goal.frames.empty()) << goal.error;
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        const RawFrame maze = decodeOne(level.maze);
        for (const Point at : level.playerPositions)
            EXPECT_FALSE(overlap(player, at, maze, mazePosition)) << "player at " << at.x << "," << at.y;

        // Drag the player pixel by pixel from its start through the middle
        // of every cell of the way: it never touches a wall, and in the
        // exit cell it reaches the flag, whichever frame is showing.
        const Point start = level.playerPositions.front();
        const mazeway::Figure figure = mazeway::readFigure(mazeDir / level.figure);
        const auto way = mazeway::shortestWay(figure, level.entrance, level.exit);
        // The pointer is held 10 pixels right of and below the player's top-left corner, and the
        // drag moves it one pixel a step along the way's cells.
        const auto path = mazeway::dragPath({start.x + 10, start.y + 10}, way, level.geometry(), 1);
        for (const Point pointer : path) {
            const Point at{pointer.x - 10, pointer.y - 10};
            ASSERT_FALSE(overlap(player, at, maze, mazePosition)) << "player at " << at.x << "," << at.y;
        }
        const Point end{path.back().x - 10, path.back().y - 10};
        // At the drag's end the player must overlap every frame of the flag, so the goal is
        // reached whichever frame shows.
        for (const RawFrame& frame : goal.frames)
            EXPECT_TRUE(overlap(player, end, frame, level.goal));
    }
}

TEST(Mazes, StartsKeepTheirDistanceFromTheWalls)
{
    // Level 1: more than 12 pixels of clear ground round the player's start.
    const RawFrame maze1 = decodeOne(assets::mazeLevel1Png);
    // The player at (28, 421) is 24 x 26, so its box spans x 28 to 51 and y 421 to 446; widening
    // it by 12 on each side gives the area checked, converted to maze pixels by subtracting
    // mazePosition.
    for (int y = 421 - 12; y <= 421 + 25 + 12; ++y) {
        for (int x = 28 - 12; x <= 28 + 23 + 12; ++x)
            ASSERT_FALSE(solidAt(maze1, x - mazePosition.x, y - mazePosition.y)) << x << "," << y;
    }
    // Level 2: 5 clear rows above the player's top after a success, 3 after
    // a wall contact, then the wall.
    const RawFrame player = decodeOne(assets::playerPng);
    const RawFrame maze2 = decodeOne(assets::mazeLevel2Png);
    // 730 and 728 are level 2's start and respawn tops; only the player's solid top-row pixels are
    // checked. For top 730, maze rows 728 down to 724 must be clear and row 723, just above the
    // bottom cell interior, solid.
    for (const auto& [top, clearRows] : {std::pair{730, 5}, std::pair{728, 3}}) {
        for (int x = 0; x < player.width; ++x) {
            if (!solidAt(player, x, 0))
                continue;
            const int mazeX = 28 + x - mazePosition.x;
            for (int i = 1; i <= clearRows; ++i)
                EXPECT_FALSE(solidAt(maze2, mazeX, top - i - mazePosition.y)) << "player top " << top << ", x " << x;
            EXPECT_TRUE(solidAt(maze2, mazeX, top - clearRows - 1 - mazePosition.y)) << "player top " << top << ", x " << x;
        }
    }
}

TEST(Mazes, GoalFlagStandsInTheExitClearOfTheWalls)
{
    // On level 1 the flag touches no wall; on level 2 only its top five rows
    // lie on the wall above the bottom row.
    const canvas::RawPicture goal = canvas::decodeGif(assets::goalGif);
    ASSERT_FALSE(goal.frames.empty()) << goal.error;
    for (const auto& [level, clearFromRow] : {std::pair{0, 0}, std::pair{1, 5}}) {
        // Level 1 clears nothing, level 2 the flag's top five rows.
        const Level where = levels()[level];
        SCOPED_TRACE(where.name);
        const RawFrame maze = decodeOne(where.maze);
        for (const RawFrame& frame : goal.frames) {
            RawFrame lower = frame;
            // Blanks the flag's top clearFromRow rows so only the rest is checked against the
            // walls.
            std::fill(lower.pixels.begin(), lower.pixels.begin() + clearFromRow * lower.width, 0);
            EXPECT_FALSE(overlap(lower, where.goal, maze, mazePosition));
        }
    }
}

// ---------------------------------------------------------------------------
// The goal flag

TEST(Goal, DecodesToEightWavingFramesInsideTheFlagArea)
{
    const canvas::RawPicture goal = canvas::decodeGif(assets::goalGif);
    ASSERT_EQ(goal.frames.size(), 8u) << goal.error;
    for (std::size_t i = 0; i < goal.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const RawFrame& frame = goal.frames[i];
        ASSERT_EQ(frame.width, 140);
        ASSERT_EQ(frame.height, 94);
        // 50 ms matches the 5 hundredths of a second in the file's control blocks.
        EXPECT_EQ(frame.delayMs, 50);
        int inside = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (!solidAt(frame, x, y))
                    continue;
                // Although the canvas is 140 x 94, solid pixels must stay inside the top-left 69 x
                // 47, the size of the later frames.
                EXPECT_TRUE(x < 69 && y < 47) << "solid pixel at " << x << "," << y;
                ++inside;
            }
        }
        // More than 500 solid pixels in each frame.
        EXPECT_GT(inside, 500);
        // Each frame must differ from every earlier one, so no two frames of the wave are the
        // same.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(frame.pixels, goal.frames[j].pixels) << "same as frame " << j + 1;
    }
}

// Input callback for giflib: DGifOpen stores the reader as UserData and read hands out bytes from
// `bytes` in order.
struct GifReader {
    assets::Bytes bytes;
    std::size_t at = 0;

    static int read(GifFileType* gif, GifByteType* out, int length)
    {
        auto* self = static_cast<GifReader*>(gif->UserData);
        // A request beyond the end is cut short, so `at` never passes the data's size and the
        // short count tells giflib the data ended.
        const auto n = std::min(static_cast<std::size_t>(length), self->bytes.size() - self->at);
        std::memcpy(out, self->bytes.data() + self->at, n);
        self->at += n;
        return static_cast<int>(n);
    }
};

TEST(Goal, FileHasTheLoopBackgroundDisposalAndFrameSizes)
{
    ASSERT_GT(assets::goalGif.size(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(assets::goalGif.data()), 6), "GIF89a");
    GifReader reader{assets::goalGif};
    int error = 0;
    // Opens from memory through the callback; on failure `error` holds the code for the message.
    GifFileType* gif = DGifOpen(&reader, GifReader::read, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    // Reads every image and its extension blocks, so the frames can be checked below.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);

    EXPECT_EQ(gif->SWidth, 140);
    EXPECT_EQ(gif->SHeight, 94);
    ASSERT_NE(gif->SColorMap, nullptr);
    // Global colour table of 256 entries with background index 132.
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);
    EXPECT_EQ(gif->SBackGroundColor, 132);
    ASSERT_EQ(gif->ImageCount, 8);

    // The looping extension comes before the first frame: "NETSCAPE2.0",
    // then sub-block 1 with a loop count of 0.
    const SavedImage& first = gif->SavedImages[0];
    bool loops = false;
    // Looks for an application block naming NETSCAPE2.0 followed by a 3-byte data sub-block; a
    // later match replaces an earlier one.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& app = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11
            && std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3)
            loops = data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
    EXPECT_TRUE(loops);

    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const GifImageDesc& desc = gif->SavedImages[i].ImageDesc;
        EXPECT_EQ(desc.Left, 0);
        EXPECT_EQ(desc.Top, 0);
        EXPECT_FALSE(desc.Interlace);
        // No frame has its own colour table, so all use the global one.
        EXPECT_EQ(desc.ColorMap, nullptr);
        // The first frame covers the whole 140 x 94 canvas; the rest are 67 to 69 pixels wide and
        // 47 high, all placed at the origin.
        if (i == 0) {
            EXPECT_EQ(desc.Width, 140);
            EXPECT_EQ(desc.Height, 94);
        } else {
            EXPECT_GE(desc.Width, 67);
            EXPECT_LE(desc.Width, 69);
            EXPECT_EQ(desc.Height, 47);
        }
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        // Delay 5 hundredths of a second, transparent index 255 in every frame.
        EXPECT_EQ(control.DelayTime, 5);
        EXPECT_EQ(control.TransparentColor, 255);
        // The first seven frames are cleared to the background after showing; the last is left in
        // place.
        EXPECT_EQ(control.DisposalMode, i < 7 ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT);
    }
    DGifCloseFile(gif, &error);
}

// ---------------------------------------------------------------------------
// Sounds

TEST(Sounds, HaveTheirFormatAndShape)
{
    using Chunks = std::vector<std::string>;
    struct Case {
        const char* name;
        assets::Bytes wav;
        int channels;
        Chunks chunks;
        // Success has 130044 = 130000 + 44 bytes: a 12-byte RIFF header, a 24-byte fmt chunk and
        // an 8-byte data header; the wall sound's fact chunk adds 12 more, giving 70002 + 56.
        std::size_t dataBytes;
        std::size_t fileBytes;
        double loudUntil;     // every 0.1 s up to here is clearly audible
        double peakBefore;    // the loudest 0.1 s starts before this
        double silentFrom;    // nearly nothing from here to the end
    };
    const Case cases[] = {
        {"success", assets::successWav, 2, {"fmt ", "data"}, 130000, 130044, 0.6, 0.6, 2.9},
        {"wall", assets::wallWav, 1, {"fmt ", "fact", "data"}, 70002, 70058, 2.2, 2.2, 3.15},
        {"goal collision", assets::goalCollisionWav, 2, {"fmt ", "data"}, 50000, 50044, 0.2, 0.2, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wav.size(), c.fileBytes);
        const sound::ParsedWav parsed = sound::parseWav(c.wav);
        ASSERT_TRUE(parsed.wav) << parsed.error;
        const sound::WavInfo& w = *parsed.wav;
        // Format 1 is uncompressed PCM.
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.sampleRate, 11025);
        EXPECT_EQ(w.bitsPerSample, 16);
        // Two bytes per sample per channel: 4 for stereo, 2 for mono.
        EXPECT_EQ(w.blockAlign, 2 * c.channels);
        EXPECT_EQ(w.byteRate, 11025 * 2 * c.channels);
        EXPECT_EQ(w.chunks, c.chunks);
        ASSERT_EQ(w.samples.size(), c.dataBytes);

        // Loudness in windows of 0.1 s, as a fraction of full scale.
        const std::size_t frames = w.frames();
        const auto sample = [&](std::size_t i) {
            // `i` counts interleaved samples, not frames; each is a little-endian signed 16-bit
            // value, scaled by 32768 to lie in -1 to just under 1.
            return static_cast<std::int16_t>(w.samples[2 * i] | w.samples[2 * i + 1] << 8) / 32768.0;
        };
        const auto rms = [&](double from, double to) {
            // Times become frame indices, then sample indices by the channel count: 0.1 s is 1102
            // frames, 2204 stereo samples; the end is cut to the sound's length.
            const std::size_t first = static_cast<std::size_t>(from * 11025) * c.channels;
            const std::size_t last = std::min(frames, static_cast<std::size_t>(to * 11025)) * c.channels;
            double sum = 0;
            for (std::size_t i = first; i < last; ++i)
                sum += sample(i) * sample(i);
            return std::sqrt(sum / static_cast<double>(last - first));
        };
        // The 1e-9 keeps the last window when the summed steps of 0.1 fall just short of
        // loudUntil.
        for (double t = 0; t + 0.1 <= c.loudUntil + 1e-9; t += 0.1)
            EXPECT_GT(rms(t, t + 0.1), 0.1) << "quiet at " << t << " s";
        double loudest = 0;
        double loudestAt = 0;
        // Windows of 0.1 s slid 0.05 s at a time; the start of the loudest one must lie before
        // peakBefore.
        for (double t = 0; t + 0.1 <= static_cast<double>(frames) / 11025; t += 0.05) {
            if (rms(t, t + 0.1) > loudest) {
                loudest = rms(t, t + 0.1);
                loudestAt = t;
            }
        }
        EXPECT_LT(loudestAt, c.peakBefore);
        // From silentFrom to the end the RMS must stay below 0.003 of full scale.
        EXPECT_LT(rms(c.silentFrom, static_cast<double>(frames) / 11025), 0.003);
        // Never at full scale, where a sound would clip.
        for (std::size_t i = 0; i < frames * c.channels; ++i)
            ASSERT_LT(std::abs(sample(i)), 0.95) << "sample " << i;
    }
    // The wall sound's fact chunk holds its frame count.
    ASSERT_GE(assets::wallWav.size(), 48u);
    // The fact chunk follows the 12-byte RIFF header and the 24-byte fmt chunk, so its type is at
    // 36 and its 4-byte count at 44, after the 8-byte chunk header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(assets::wallWav.data()) + 36, 4), "fact");
    const auto* count = assets::wallWav.data() + 44;
    // 70002 data bytes of mono 16-bit samples make 35001 frames.
    EXPECT_EQ(count[0] | count[1] << 8 | count[2] << 16 | count[3] << 24, 35001);
}

} // namespace
