/*
 * Brings this application's window forward and gives a widget's window the keyboard focus, as a
 * floating window does on a mouse-down. A process reference is this process's id, big-endian in 8
 * bytes; os::SetFrontProcess accepts only that reference. SetWindowFocus asks os::Gestalt first,
 * which for "cbon" reports exactly the lowest value the check accepts.
 */
#include "platform/Focus.h"

#include <QApplication>
#include <QWidget>
#include <QtEndian>

#include <unistd.h>

namespace platform {

namespace os {

int GetCurrentProcess(QByteArray& process)
{
    process.resize(8);
    // The resize comes first because qToBigEndian writes 8 bytes through data() and would overrun
    // a shorter array.
    qToBigEndian<quint64>(static_cast<quint64>(::getpid()), process.data());
    return 0;
}

int SetFrontProcess(const QByteArray& process)
{
    if (process.size() != 8 || qFromBigEndian<quint64>(process.constData()) != static_cast<quint64>(::getpid()))
        return -1; // only this application can be brought forward
    QWidget* window = QApplication::activeWindow();
    // Without an active window, the first visible top-level window is raised instead; with none at
    // all the result is -1.
    if (!window) {
        const auto topLevels = QApplication::topLevelWidgets();
        for (QWidget* w : topLevels) {
            if (w->isVisible() && w->isWindow()) {
                window = w;
                break;
            }
        }
    }
    if (!window)
        return -1;
    window->raise();
    window->activateWindow();
    return 0;
}

int SetUserFocusWindow(QWidget* w)
{
    if (!w)
        return 0;
    QWidget* window = w->window();
    window->raise();
    window->activateWindow();
    return 0;
}

int Gestalt(const QString& selector, long* value)
{
    if (selector != QLatin1String("cbon"))
        return -1;
    if (value)
        *value = 0x110;
    return 0;
}

} // namespace os

QByteArray GetCurrentProcess()
{
    QByteArray psn(8, '\0');
    os::GetCurrentProcess(psn);
    return psn;
}

void SetAppToFrontmost(const QByteArray& psn)
{
    if (!psn.isEmpty())
        os::SetFrontProcess(psn);
}

void SetWindowFocus(QWidget* w)
{
    long version = 0;
    if (os::Gestalt(QStringLiteral("cbon"), &version) == 0 && version >= 0x110)
        os::SetUserFocusWindow(w);
}

void floatingWindowMouseDown(QWidget* w)
{
    SetAppToFrontmost(GetCurrentProcess());
    SetWindowFocus(w);
}

} // namespace platform
