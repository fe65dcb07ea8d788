#pragma once

class QWidget;

namespace setup_window {

// Shows the setup window of the style in use (SetupWinFloat when globals::isFloat),
// creating it when none is open, as a window of `parent` when one is given, and brings
// it to the front.
void show(QWidget* parent);
// Closes the open setup window, if any.
void close();

// Gives the core and the meter window their ways to reach the setup window.
void install();

} // namespace setup_window
