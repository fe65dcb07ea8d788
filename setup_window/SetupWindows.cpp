/*
 * Reaches the setup window of the current style, chosen afresh on each call from globals::isFloat;
 * install hands show, close and two lookups to the core through windows::hooks().
 */
#include "setup_window/SetupWindows.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "setup_window/SetupWin.h"
#include "window_base/WindowSupport.h"

#include <QLabel>

namespace setup_window {

namespace {

SetupWindow* openWindow()
{
    if (globals::isFloat)
        return SetupWinFloat::openInstance();
    return SetupWin::openInstance();
}

} // namespace

void show(QWidget* parent)
{
    SetupWindow* window = openWindow();
    // When openInstance gives none, instance() supplies the window, and only then is it given
    // parent; a window it returns keeps its parent.
    if (!window) {
        window = globals::isFloat ? static_cast<SetupWindow*>(SetupWinFloat::instance())
                                  : static_cast<SetupWindow*>(SetupWin::instance());
        if (parent)
            window->setParent(parent, window->windowFlags());
    }
    window_base::bringToFront(window);
}

void close()
{
    if (SetupWindow* window = openWindow())
        window->close();
}

void install()
{
    windows::Hooks& hooks = windows::hooks();
    hooks.showSetup = &show;
    hooks.closeSetup = &close;
    hooks.setupWindow = [] { return static_cast<QWidget*>(openWindow()); };
    // Null when no setup window is open, so callers must check it before writing status text.
    hooks.setupStatusLabel = []() -> QLabel* {
        SetupWindow* window = openWindow();
        return window ? window->VexloStatus : nullptr;
    };
}

} // namespace setup_window
