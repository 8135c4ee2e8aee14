#include "platform/system/memory.h"

#include <malloc.h>
#include <unistd.h>

namespace platform {

void KeepFreedMemoryForReuse() {
    // Large blocks come from the heap rather than from mmap (which returns them to the system
    // on free), and the top of the heap is not trimmed below 512 MB of free space.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

std::uint64_t PhysicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? std::uint64_t(pages) * std::uint64_t(page_size) : 0;
}

}  // namespace platform
