#pragma once

class MeterWindowHost;

namespace meter_window {

// Creates the meter window of the style in use (FloatingWindow when globals::isFloat)
// and runs its Open event.
MeterWindowHost* create();

// Gives the core its way to create the meter window.
void install();

} // namespace meter_window
