#include "platform/Memory.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepFreedBuffersOutOfTheHeap()
{
#if defined(__GLIBC__)
    // glibc raises its mmap threshold each time a large block is freed, so later
    // buffers of serial and socket reads come from the heap, and the holes they leave
    // there stay resident: a SERVER relaying a flood grew by megabytes a minute with
    // 2 MB in use. A fixed threshold keeps such buffers in blocks of their own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024);
#endif
}

} // namespace platform
