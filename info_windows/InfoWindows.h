#pragma once

namespace info_windows {

// Gives the core its ways to show the About box, the help window and the message box:
// each picks the window of the style in use (globals::isFloat).
void install();

// Shows the About box or the help window of the style in use, creating it when none is
// open, and brings it to the front.
void showAbout();
void showHelp();

} // namespace info_windows
