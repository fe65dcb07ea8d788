#include "platform/ModeTimer.h"

namespace platform {

namespace {
// How often a timer ticking on demand catches up by itself: few wake-ups, and at most
// this many milliseconds of ticks owed at any time.
constexpr int catchUpEveryMs = 500;
} // namespace

ModeTimer::ModeTimer(QObject* parent)
    : QTimer(parent)
{
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &ModeTimer::action);
}

void ModeTimer::setMode(int mode)
{
    if (onDemand_) {
        if (mode == Off)
            demandMode_ = Off;
        else if ((mode == Single || mode == Multiple) && demandMode_ != mode)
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
    if (onDemand_)
        catchUp();
    stop();
    onDemand_ = onDemand;
    if (onDemand && !catchUpTimer_) {
        catchUpTimer_ = new QTimer(this);
        catchUpTimer_->setInterval(catchUpEveryMs);
        connect(catchUpTimer_, &QTimer::timeout, this, &ModeTimer::catchUp);
    }
    if (!onDemand && catchUpTimer_)
        catchUpTimer_->stop();
    demandMode_ = Off;
    setMode(running);
}

void ModeTimer::startOnDemand(int mode)
{
    demandMode_ = mode;
    ++starts_;
    ticksRun_ = 0;
    sinceStart_.start();
    catchUpTimer_->start();
}

void ModeTimer::catchUp()
{
    if (!onDemand_ || demandMode_ == Off)
        return;
    const qint64 due = interval() > 0 ? sinceStart_.elapsed() / interval() : ticksRun_ + 1;
    // A tick's handler may stop the timer or start it anew: the ticks owed end there.
    const quint64 run = starts_;
    while (demandMode_ != Off && starts_ == run && ticksRun_ < due) {
        ++ticksRun_;
        if (demandMode_ == Single) {
            demandMode_ = Off;
            catchUpTimer_->stop();
        }
        emit action();
    }
}

} // namespace platform
