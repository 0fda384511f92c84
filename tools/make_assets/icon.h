// The program's icon: the window's own, and the desktop's larger sizes of the same tile.
#pragma once

#include "image.h"

#include <array>

namespace makeassets {

constexpr int iconSide = 32;                                  // the window's icon
constexpr std::array<int, 3> largeIconSides{64, 128, 256};   // the desktop's, for software centres

// The tile at `side` pixels, a multiple of 32.
Image drawIcon(int side);

} // namespace makeassets
