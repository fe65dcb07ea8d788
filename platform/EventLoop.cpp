#include "platform/EventLoop.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {
int pauseScalePercent = 100;

int scaled(int ms)
{
    return pauseScalePercent == 100 ? ms : ms * pauseScalePercent / 100;
}
} // namespace

void doEvents(int ms)
{
    if (ms <= 0)
        return;
    // processEvents(flags, ms) returns as soon as the queue is empty; a local loop
    // quit by a timer really spends the whole time dispatching.
    QEventLoop loop;
    QTimer::singleShot(scaled(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void sleepCurrentThread(int ms)
{
    if (scaled(ms) > 0)
        QThread::msleep(static_cast<unsigned long>(scaled(ms)));
}

void setPauseScaleForTesting(int percent)
{
    pauseScalePercent = percent < 0 ? 0 : percent;
}

} // namespace platform
