#pragma once

namespace platform {

// Lets the event loop handle timers, port and socket data, paints and input for `ms`
// milliseconds, then returns. Handlers (the record parser among them) may run nested
// inside the caller meanwhile.
void doEvents(int ms);

// Holds the main thread for `ms` milliseconds without handling any event.
void sleepCurrentThread(int ms);

// The fuzzer and the parser benchmark shorten every pause of doEvents and
// sleepCurrentThread to `percent` % of its time; at 0 a doEvents pause still handles
// what is waiting. 100 restores the real pauses.
void setPauseScaleForTesting(int percent);

} // namespace platform
