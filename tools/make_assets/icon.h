// The program's icon: the window's own, and the desktop's larger sizes of the same tile.
#pragma once

#include "image.h"

#include <array>

namespace makeassets {

constexpr int iconSide = 32;                                  // the window's icon
constexpr std::array<int, 3> largeIconSides{64, 128, 256};   // the desktop's, for software centres
constexpr std::array<int, 4> windowsIconSides{16, 32, 48, 256};  // the Windows executable's, in icon.ico

// The tile at `side` pixels, a multiple of 32.
Image drawIcon(int side);

// The tile at `side` pixels for the Windows icon: sides that are not a
// multiple of 32 (16, 48) are drawn at twice the side and halved, each
// pixel the mean of four, so that the lattice keeps its place.
Image drawWindowsIcon(int side);

} // namespace makeassets
