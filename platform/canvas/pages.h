#pragma once

#include <cstddef>

namespace canvas {

// Memory asked of the system in whole pages, already in place where the
// system can do that; null where it cannot give them. Given back with
// releasePages and the same size.
void* mapPages(std::size_t bytes);
void releasePages(void* pages, std::size_t bytes);

} // namespace canvas
