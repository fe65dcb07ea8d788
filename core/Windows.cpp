#include "core/Windows.h"

namespace windows {

namespace {
MeterWindowHost* openMeterWindow = nullptr;
MessageBoxHost* openBox = nullptr;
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

MessageBoxHost* openMessageBox()
{
    return openBox;
}

void registerMessageBox(MessageBoxHost* box)
{
    openBox = box;
}

void unregisterMessageBox(MessageBoxHost* box)
{
    if (openBox == box)
        openBox = nullptr;
}

Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace windows
