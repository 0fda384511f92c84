// The goal's waving flag, as an animated GIF.
#pragma once

#include "bytes.h"

namespace makeassets {

ByteVector makeGoalGif();

} // namespace makeassets
