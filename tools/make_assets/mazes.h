// The maze figures ('+' grid points, "---" and '|' walls, blanks openings)
// and the two maze pictures drawn from them.
#pragma once

#include "image.h"

#include <array>
#include <string>
#include <string_view>

namespace makeassets {

constexpr int mazeSize = 10;

struct MazeFigure {
    // across[k][c]: a wall on horizontal grid line k (0 top .. 10) over column c.
    std::array<std::array<bool, mazeSize>, mazeSize + 1> across{};
    // down[r][k]: a wall on vertical grid line k (0 left .. 10) beside row r.
    std::array<std::array<bool, mazeSize + 1>, mazeSize> down{};
};

// The rows beside which each maze's outer wall is open.
constexpr int level1EntranceRow = 5;
constexpr int level1ExitRow = 6;
constexpr int level2EntranceRow = 9;
constexpr int level2ExitRow = 9;

MazeFigure parseFigure(std::string_view text, const std::string& name);
void checkOuterWall(const MazeFigure& figure, int entranceRow, int exitRow, const std::string& name);

Image drawLevel1(const MazeFigure& figure);
Image drawLevel2(const MazeFigure& figure);

} // namespace makeassets
