#pragma once

// Module-internal pieces of the keyer link shared between its source files.

namespace uH::detail {

void resetFrameAssembly();
void resetControlReceiver();
void resetUtcClock();

} // namespace uH::detail
