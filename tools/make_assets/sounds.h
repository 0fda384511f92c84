// The game's three sounds.
#pragma once

#include "wav.h"

namespace makeassets {

Sound makeSuccess();
Sound makeWall();
Sound makeGoalCollision();

} // namespace makeassets
