#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void KeepFreedMemoryForReuse() {
    // Large blocks come from the heap rather than from mmap (which returns them to the system
    // on free), and the top of the heap is not trimmed below 512 MB of free space.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

}  // namespace platform
