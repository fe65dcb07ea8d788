#include "core/Windows.h"

namespace windows {

namespace {
MeterWindowHost* openMeterWindow = nullptr;
}

MeterWindowHost* meterWindow()
{
    return openMeterWindow;
}

void registerMeterWindow(MeterWindowHost* window)
{
    openMeterWindow = window;
}

void unregisterMeterWindow(MeterWindowHost* window)
{
    if (openMeterWindow == window)
        openMeterWindow = nullptr;
}

Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace windows
