#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {

// Stand-ins for the operating system's process and focus services.
namespace os {

// Fills `process` (8 bytes) with this application's process reference. Returns 0.
int GetCurrentProcess(QByteArray& process);
// Brings the application whose reference is `process` to the front: raises and
// activates this application's active (or first visible) window. Returns 0 on success.
int SetFrontProcess(const QByteArray& process);
// Gives the keyboard focus to the window of `w` (raise and activate); nullptr does
// nothing. Returns 0 on success.
int SetUserFocusWindow(QWidget* w);
// The system version query. For "cbon" it reports a version that passes the focus
// routines' check; any other selector fails with -1.
int Gestalt(const QString& selector, long* value);

} // namespace os

// The floating windows' focus routines, shared by every floating window.

// A new 8-byte block holding this application's process reference.
QByteArray GetCurrentProcess();
// Brings the application to the front, unless `psn` is empty.
void SetAppToFrontmost(const QByteArray& psn);
// Gives `w`'s window the keyboard focus when the system version allows it.
void SetWindowFocus(QWidget* w);
// A mouse-down in a floating window: application to the front, then focus to `w`.
void floatingWindowMouseDown(QWidget* w);

} // namespace platform
