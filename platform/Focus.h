#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {

// Stand-ins for the process and focus services that the floating windows use to come
// to the front when clicked.

// An 8-byte reference to this application's process (its process id).
QByteArray GetCurrentProcess();

// Brings the application to the front: raises and activates its visible top-level
// window that is most recently active. Returns 0 on success.
int SetFrontProcess(const QByteArray& process);

// The system version query: for the selector "cbon" it reports a version that passes
// the focus routines' check. Returns 0 on success, -1 for an unknown selector.
int Gestalt(const QString& selector, long* value);

// Gives the keyboard focus to the window of `w` (raise and activate); with no window,
// does nothing. Returns 0 on success.
int SetUserFocusWindow(QWidget* w);

} // namespace platform
