#pragma once

namespace platform {

// Sets the allocator up so that the buffers a busy link makes and frees go back to the
// system when freed, and the process stays its size however long the traffic lasts.
// Call once at start, before the event loop runs.
void keepFreedBuffersOutOfTheHeap();

} // namespace platform
