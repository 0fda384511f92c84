#include "platform/canvas/pages.h"

#include <windows.h>

namespace canvas {

// Windows has no way to ask for the pages already in place; committed
// pages come in on first touch, as from the heap, but the block is the
// system's own and goes back whole.
void* mapPages(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void releasePages(void* pages, std::size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

} // namespace canvas
