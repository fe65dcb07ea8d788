#pragma once

#include <QTimer>

namespace platform {

// A timer driven by a mode: 0 off, 1 one shot, 2 repeating. Setting the mode a timer
// already runs in leaves it alone, so a running timer is not restarted by a request to
// keep running.
class ModeTimer : public QTimer {
    Q_OBJECT
public:
    enum Mode { Off = 0, Single = 1, Multiple = 2 };

    explicit ModeTimer(QObject* parent = nullptr);

    void setMode(int mode);
    int mode() const;

    // The period in milliseconds; a running timer keeps its phase until its next start.
    void setPeriod(int ms);
    int period() const { return interval(); }

    // Ticks on demand, for a fast timer whose ticks only change state that is read at
    // known places: instead of waking the event loop every period, the readers call
    // catchUp(), which emits `action` once for every period ended since the last tick,
    // in the phase a waking timer would have kept. A slow wake-up catches up too, so the
    // ticks owed never pile up. Mode and period work as for any other timer; stopping or
    // restarting it first runs the ticks owed.
    void setTicksOnDemand(bool onDemand);
    void catchUp();

    // Tests move time by hand: `now` returns milliseconds on a steady clock; nullptr
    // restores the real one.
    static void setClockForTesting(qint64 (*now)());

signals:
    void action();

private:
    void startOnDemand(int mode);

    bool onDemand_ = false;
    int demandMode_ = Off;
    qint64 startedAtMs_ = 0;
    qint64 ticksRun_ = 0;
    bool catchingUp_ = false;
    qint64 tickAtMs_ = 0;
    QTimer* catchUpTimer_ = nullptr;
};

} // namespace platform
