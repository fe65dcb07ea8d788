#include "platform/EventLoop.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

void doEvents(int ms)
{
    if (ms <= 0)
        return;
    // processEvents(flags, ms) returns as soon as the queue is empty; a local loop
    // quit by a timer really spends the whole time dispatching.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void sleepCurrentThread(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace platform
