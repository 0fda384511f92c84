// The program's icon, the window's own and the desktop entry's.
#pragma once

#include "image.h"

namespace makeassets {

Image drawIcon();

} // namespace makeassets
