// A timer that ticks on demand: the ticks a waking timer would have run by now, no more,
// no fewer, in its phase, and none after it stopped.

#include "platform/ModeTimer.h"

#include <QtTest>

#include <functional>

namespace {

qint64 nowMs = 0;

// What happens at a tick, given its number from 1.
using OnTick = std::function<void(platform::ModeTimer&, int)>;

struct Case {
    int mode;
    OnTick onTick;
};

} // namespace

class ModeTimerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        nowMs = 5000;
        platform::ModeTimer::setClockForTesting([] { return nowMs; });
    }
    void cleanup() { platform::ModeTimer::setClockForTesting(nullptr); }

    // Each row: the timer's mode at 20 ms, what a tick does, then pairs of (ms to move on,
    // ticks seen so far after a catch-up), and the mode at the end.
    void ticksOwed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<OnTick>("onTick");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("endMode");
        using T = platform::ModeTimer;
        const OnTick nothing = [](T&, int) {};
        QTest::newRow("repeating: one tick a whole period")
            << int(T::Multiple) << nothing << QList<int>{19, 0, 1, 1, 25, 2, 15, 3, 400, 23} << int(T::Multiple);
        QTest::newRow("one shot: one tick, then off")
            << int(T::Single) << nothing << QList<int>{10, 0, 100, 1, 100, 1} << int(T::Off);
        QTest::newRow("stopped by its second tick: the rest are not owed")
            << int(T::Multiple) << OnTick([](T& t, int n) { if (n == 2) t.setMode(T::Off); })
            << QList<int>{100, 2, 100, 2} << int(T::Off);
        QTest::newRow("restarted by its first tick: a new phase from there")
            << int(T::Multiple) << OnTick([](T& t, int n) { if (n == 1) { t.setMode(T::Off); t.setMode(T::Multiple); } })
            << QList<int>{50, 2, 10, 3, 19, 3, 1, 4} << int(T::Multiple);
    }

    void ticksOwed()
    {
        QFETCH(int, mode);
        QFETCH(OnTick, onTick);
        QFETCH(QList<int>, steps);
        QFETCH(int, endMode);
        platform::ModeTimer timer;
        timer.setPeriod(20);
        timer.setTicksOnDemand(true);
        int ticks = 0;
        connect(&timer, &platform::ModeTimer::action, this, [&] { onTick(timer, ++ticks); });
        timer.setMode(mode);
        QVERIFY2(!timer.isActive(), "no wake-up every period");

        for (qsizetype i = 0; i + 1 < steps.size(); i += 2) {
            nowMs += steps[i];
            timer.catchUp();
            QCOMPARE(ticks, steps[i + 1]);
        }
        QCOMPARE(timer.mode(), endMode);
    }

    // A new period: the ticks owed fall at the old one, the next a new period from now.
    void newPeriod()
    {
        platform::ModeTimer timer;
        timer.setPeriod(20);
        timer.setTicksOnDemand(true);
        QSignalSpy ticks(&timer, &platform::ModeTimer::action);
        timer.setMode(platform::ModeTimer::Multiple);
        nowMs += 45;
        timer.setPeriod(50);
        QCOMPARE(ticks.count(), 2);
        nowMs += 49;
        timer.catchUp();
        QCOMPARE(ticks.count(), 2);
        nowMs += 1;
        timer.catchUp();
        QCOMPARE(ticks.count(), 3);
        QCOMPARE(timer.period(), 50);
    }

    // Nobody reads: the timer still catches up now and then by itself, on the real clock.
    void catchesUpByItselfNowAndThen()
    {
        platform::ModeTimer::setClockForTesting(nullptr);
        platform::ModeTimer timer;
        timer.setPeriod(20);
        timer.setTicksOnDemand(true);
        QSignalSpy ticks(&timer, &platform::ModeTimer::action);
        timer.setMode(platform::ModeTimer::Multiple);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, 5000);
    }
};

QTEST_MAIN(ModeTimerTest)
#include "test_mode_timer.moc"
