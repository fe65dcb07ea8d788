#include "platform/Focus.h"

#include <QApplication>
#include <QWidget>
#include <QtEndian>

#include <unistd.h>

namespace platform {

QByteArray GetCurrentProcess()
{
    QByteArray process(8, '\0');
    qToBigEndian<quint64>(static_cast<quint64>(::getpid()), process.data());
    return process;
}

int SetFrontProcess(const QByteArray& process)
{
    if (process.size() != 8 || qFromBigEndian<quint64>(process.constData()) != static_cast<quint64>(::getpid()))
        return -1; // only this process can be brought forward
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows) {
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

int Gestalt(const QString& selector, long* value)
{
    if (selector == QLatin1String("cbon")) {
        if (value)
            *value = 0x110; // the focus routines need at least this version
        return 0;
    }
    return -1;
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

} // namespace platform
