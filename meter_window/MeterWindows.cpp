/*
 * Creates the meter window in the style globals::isFloat selects and opens it before returning it;
 * install() gives that creator to the core's hooks and installs uH.
 */
#include "meter_window/MeterWindows.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "keyer/uH.h"
#include "meter_window/MeterWindow.h"

namespace meter_window {

MeterWindowHost* create()
{
    MeterWindow* window = globals::isFloat ? static_cast<MeterWindow*>(new FloatingWindow)
                                           : static_cast<MeterWindow*>(new DefaultWindow);
    window->Event_Open();
    return window;
}

void install()
{
    windows::hooks().createMeterWindow = &create;
    uH::install();
}

} // namespace meter_window
