#pragma once

// How long tests wait for the things outside their control, named once. Every wait ends
// as soon as what it waits for happens, so a generous bound costs a passing run nothing;
// the bounds are sized for a shared 2-core machine with every core busy.

namespace bounds {

// A window manager starting, framing a window, or carrying out a move. The application
// itself waits 10 s for a frame before it stops watching a window it placed.
inline constexpr int windowManagerMs = 15000;

// A window that was asked to close being gone.
inline constexpr int windowCloseMs = 2000;

} // namespace bounds
