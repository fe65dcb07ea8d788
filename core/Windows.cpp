#include "core/Windows.h"

namespace windows {

namespace {

// The one open window of a kind. Only the window that holds the place gives it up, so a
// window going away late cannot unregister its successor.
template <typename Host>
struct OpenOne {
    static inline Host* window = nullptr;
    static void leave(Host* going)
    {
        if (window == going)
            window = nullptr;
    }
};

} // namespace

MeterWindowHost* meterWindow() { return OpenOne<MeterWindowHost>::window; }
void registerMeterWindow(MeterWindowHost* window) { OpenOne<MeterWindowHost>::window = window; }
void unregisterMeterWindow(MeterWindowHost* window) { OpenOne<MeterWindowHost>::leave(window); }

MessageBoxHost* openMessageBox() { return OpenOne<MessageBoxHost>::window; }
void registerMessageBox(MessageBoxHost* box) { OpenOne<MessageBoxHost>::window = box; }
void unregisterMessageBox(MessageBoxHost* box) { OpenOne<MessageBoxHost>::leave(box); }

Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace windows
