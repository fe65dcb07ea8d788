/*
 * Connects the core's window hooks to the About, help and message windows, choosing between the
 * document and floating twins at each call by globals::isFloat.
 */
#include "info_windows/InfoWindows.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/AboutWin.h"
#include "info_windows/HelpWin.h"
#include "info_windows/MessageWin.h"
#include "window_base/WindowSupport.h"

namespace info_windows {

namespace {

MessageBoxHost* messageBox()
{
    if (globals::isFloat)
        return MessageWinFloat::instance();
    return MessageWin::instance();
}

void showRestartNotice()
{
    // The two notice types differ, so each is cast to their shared base; every call makes a new
    // notice window.
    MessageWindow* notice = globals::isFloat ? static_cast<MessageWindow*>(MessageWinFloat::createRestartNotice())
                                             : static_cast<MessageWindow*>(MessageWin::createRestartNotice());
    notice->showModal();
}

} // namespace

void showAbout()
{
    if (globals::isFloat)
        window_base::bringToFront(AboutWinFloat::instance());
    else
        window_base::bringToFront(AboutWin::instance());
}

void showHelp()
{
    if (globals::isFloat)
        window_base::bringToFront(HelpWinFloat::instance());
    else
        window_base::bringToFront(HelpWin::instance());
}

// Stores plain function pointers in the core's hook table; the twin is chosen later, each time a
// hook is called.
void install()
{
    windows::Hooks& hooks = windows::hooks();
    hooks.showAbout = &showAbout;
    hooks.showHelp = &showHelp;
    hooks.messageBox = &messageBox;
    hooks.showRestartNotice = &showRestartNotice;
}

} // namespace info_windows
