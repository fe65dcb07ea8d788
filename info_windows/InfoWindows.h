#pragma once

namespace info_windows {

// Gives the core its ways to show the About box, the help window and the message box.
void install();

} // namespace info_windows
