// The player's picture.
#pragma once

#include "image.h"

namespace makeassets {

Image drawPlayer();

} // namespace makeassets
