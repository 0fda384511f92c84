// Makes the game's asset files from its two maze figures, all in memory before any is written.
//
//   okandu-make-assets MAZE_DIR OUT_DIR
//
// reads MAZE_DIR/level1.txt and MAZE_DIR/level2.txt and writes the asset files
// of assets/ into OUT_DIR. Every byte follows from the figures and this code:
// no clock, no locale, no unseeded randomness, and no C library maths whose
// last bit may differ between versions (maths.h), so every run writes the
// same files.

#include "bytes.h"
#include "flag.h"
#include "ico.h"
#include "icon.h"
#include "mazes.h"
#include "player.h"
#include "png.h"
#include "sounds.h"
#include "wav.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace makeassets;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path.string());
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        fail("cannot read " + path.string());
    return text;
}

// Writes beside the target and renames, so a failure never leaves half a file.
void writeFile(const fs::path& path, const ByteVector& bytes)
{
    fs::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

MazeFigure readFigure(const fs::path& directory, const std::string& name, int entranceRow, int exitRow)
{
    const fs::path path = directory / name;
    const MazeFigure figure = parseFigure(readFile(path), path.string());
    checkOuterWall(figure, entranceRow, exitRow, path.string());
    return figure;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: okandu-make-assets MAZE_DIR OUT_DIR\n";
        return 2;
    }
    try {
        // Everything is made in memory first: a bad figure writes nothing.
        const fs::path mazes = argv[1];
        const MazeFigure level1 = readFigure(mazes, "level1.txt", level1EntranceRow, level1ExitRow);
        const MazeFigure level2 = readFigure(mazes, "level2.txt", level2EntranceRow, level2ExitRow);
        std::vector<std::pair<std::string, ByteVector>> files{
            {"maze-level1.png", encodePng(drawLevel1(level1), {physChunk(), chrmChunk()})},
            {"maze-level2.png", encodePng(drawLevel2(level2), {physChunk(), chrmChunk()})},
            {"player.png", encodePng(drawPlayer(), {physChunk(), iccpChunk(), chrmChunk()})},
            {"goal.gif", makeGoalGif()},
            {"success.wav", encodeWav(makeSuccess(), false)},
            {"wall.wav", encodeWav(makeWall(), true)},
            {"goal-collision.wav", encodeWav(makeGoalCollision(), false)},
            {"icon.png", encodePng(drawIcon(iconSide), {})},
        };
        for (const int side : largeIconSides)
            files.emplace_back("icon-" + std::to_string(side) + ".png", encodePng(drawIcon(side), {}));
        std::vector<Image> windowsIcons;
        for (const int side : windowsIconSides)
            windowsIcons.push_back(drawWindowsIcon(side));
        files.emplace_back("icon.ico", encodeIco(windowsIcons));
        const fs::path out = argv[2];
        fs::create_directories(out);
        for (const auto& [name, bytes] : files)
            writeFile(out / name, bytes);
    } catch (const std::exception& e) {
        std::cerr << "okandu-make-assets: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
