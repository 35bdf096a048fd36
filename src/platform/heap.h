#pragma once

// The process's memory as the system sees it: what it holds resident, and giving back what
// the allocator keeps after a large part of the image was freed.

#include <cstdint>

namespace corvane {

// The resident memory of the process, in KiB; 0 when the system does not tell.
std::uint64_t residentKib();

// The allocator keeps the memory of freed entries for reuse, so that releasing a large
// image would leave the process as large as before. Hands the free memory back to the
// system when the allocator holds at least 8 MiB free, and at least a quarter of what is
// still in use; true when it did. The image calls it after every release and relog.
bool returnFreedMemory();

}  // namespace corvane
