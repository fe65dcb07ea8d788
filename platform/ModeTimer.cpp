#include "platform/ModeTimer.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {
// How often a timer ticking on demand catches up by itself: few wake-ups, and at most
// this many milliseconds of ticks owed at any time.
constexpr int catchUpEveryMs = 500;

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 (*clockNowMs)() = &steadyNowMs;
} // namespace

void ModeTimer::setClockForTesting(qint64 (*now)())
{
    clockNowMs = now ? now : &steadyNowMs;
}

ModeTimer::ModeTimer(QObject* parent)
    : QTimer(parent)
{
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &ModeTimer::action);
}

void ModeTimer::setMode(int mode)
{
    if (onDemand_) {
        if ((mode != Off && mode != Single && mode != Multiple) || mode == demandMode_)
            return;
        catchUp(); // a waking timer would have run these before it stopped or restarted
        if (mode == Off)
            demandMode_ = Off;
        else if (demandMode_ != mode) // a tick's handler may have started it so already
            startOnDemand(mode);
        if (demandMode_ == Off)
            catchUpTimer_->stop();
        return;
    }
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
    if (onDemand_)
        return demandMode_;
    if (!isActive())
        return Off;
    return isSingleShot() ? Single : Multiple;
}

void ModeTimer::setPeriod(int ms)
{
    if (onDemand_ && demandMode_ != Off) {
        catchUp(); // the ticks owed ran at the old period
        setInterval(ms);
        startOnDemand(demandMode_);
        return;
    }
    setInterval(ms);
}

void ModeTimer::setTicksOnDemand(bool onDemand)
{
    if (onDemand == onDemand_)
        return;
    const int running = mode();
    setMode(Off); // on demand, this runs the ticks owed
    onDemand_ = onDemand;
    if (onDemand && !catchUpTimer_) {
        catchUpTimer_ = new QTimer(this);
        catchUpTimer_->setInterval(catchUpEveryMs);
        connect(catchUpTimer_, &QTimer::timeout, this, &ModeTimer::catchUp);
    }
    setMode(running);
}

void ModeTimer::startOnDemand(int mode)
{
    demandMode_ = mode;
    ticksRun_ = 0;
    // Started from a tick's handler: from that tick's time, as a waking timer would be.
    startedAtMs_ = catchingUp_ ? tickAtMs_ : clockNowMs();
    catchUpTimer_->start();
}

void ModeTimer::catchUp()
{
    // A tick's handler runs at its tick's time: it owes nothing further.
    if (!onDemand_ || catchingUp_)
        return;
    catchingUp_ = true;
    const qint64 now = clockNowMs();
    while (demandMode_ != Off) {
        const qint64 dueAt = startedAtMs_ + (ticksRun_ + 1) * std::max(1, interval());
        if (dueAt > now)
            break;
        ++ticksRun_;
        tickAtMs_ = dueAt;
        if (demandMode_ == Single) {
            demandMode_ = Off;
            catchUpTimer_->stop();
        }
        emit action(); // may stop the timer, or start it anew from this tick
    }
    catchingUp_ = false;
}

} // namespace platform
