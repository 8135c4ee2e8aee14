#pragma once

#include <cstdint>

namespace platform {

// Keeps memory that the program frees for its own reuse instead of giving it back to the
// system at once. Each slide change frees and takes tens of megabytes (the file's bytes,
// libjpeg's buffers, the bitmaps); given back and taken again, every page of them would fault
// anew (~20,000 faults a progressive 24 MP slide). The resident size then stays at what the
// largest slide needed, which a display that shows the same slides for months needs anyway.
void KeepFreedMemoryForReuse();

// The machine's memory in bytes (RAM, not swap); 0 where the system does not tell.
std::uint64_t PhysicalMemoryBytes();

}  // namespace platform
