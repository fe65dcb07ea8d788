#pragma once

// A meter window owned by the test rather than closed away by the application.

#include "meter_window/MeterWindow.h"

#include <memory>

// The window's destructor is not public: it goes as any widget does.
struct DeleteWidget {
    void operator()(MeterWindow* window) const { delete static_cast<QWidget*>(window); }
};
using WindowPtr = std::unique_ptr<MeterWindow, DeleteWidget>;

inline WindowPtr makeWindow(MeterWindow::Style style)
{
    WindowPtr window(style == MeterWindow::Style::Document ? static_cast<MeterWindow*>(new DefaultWindow)
                                                           : static_cast<MeterWindow*>(new FloatingWindow));
    window->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
    return window;
}
