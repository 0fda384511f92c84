/*
 * Asks the system for private anonymous read-write pages, populated at once, and unmaps them
 * again.
 */
#include "platform/canvas/pages.h"

#include <sys/mman.h>

namespace canvas {

void* mapPages(std::size_t bytes)
{
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // mmap fails with MAP_FAILED, not null, so that becomes the null callers test.
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void releasePages(void* pages, std::size_t bytes) { munmap(pages, bytes); }

} // namespace canvas
