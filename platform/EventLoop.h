#pragma once

namespace platform {

// Lets the event loop handle timers, port and socket data, paints and input for `ms`
// milliseconds, then returns. Handlers (the record parser among them) may run nested
// inside the caller meanwhile.
void doEvents(int ms);

// Holds the main thread for `ms` milliseconds without handling any event.
void sleepCurrentThread(int ms);

} // namespace platform
