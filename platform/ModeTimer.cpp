#include "platform/ModeTimer.h"

namespace platform {

ModeTimer::ModeTimer(QObject* parent)
    : QTimer(parent)
{
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &ModeTimer::action);
}

void ModeTimer::setMode(int mode)
{
    switch (mode) {
    case Off:
        stop();
        break;
    case Single:
        if (!isActive() || !isSingleShot()) {
            setSingleShot(true);
            start();
        }
        break;
    case Multiple:
        if (!isActive() || isSingleShot()) {
            setSingleShot(false);
            start();
        }
        break;
    default:
        break;
    }
}

int ModeTimer::mode() const
{
    if (!isActive())
        return Off;
    return isSingleShot() ? Single : Multiple;
}

void ModeTimer::setPeriod(int ms)
{
    setInterval(ms);
}

} // namespace platform
