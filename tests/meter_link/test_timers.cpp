// The meter window's timer rules, tick by tick. The test raises each timer's own tick
// signal, so a limit or a step that is off by one shows; the runs on the real timers
// are in test_records (peak hold and decay), test_link (silence) and test_alarm.

#include "LinkSession.h"
#include "tests/support/ModalWatchdog.h"

#include "core/Ui.h"
#include "platform/ModeTimer.h"

#include <QLabel>
#include <QPushButton>

namespace {

using Events = QList<globals::Integer>;

// A window whose timers stand still until the test ticks them, with a silent meter
// that records what reaches it.
struct TickSession : LinkSession {
    explicit TickSession(globals::Integer mode)
        // A CLIENT's server port where nothing listens.
        : LinkSession({.mode = mode, .prefs = "NetPort\n1\n", .silentMeter = true})
    {
        for (platform::ModeTimer* timer : {window->Timer1, window->PeakTimer, window->decayTimer, window->ALARMtimer})
            timer->setMode(platform::ModeTimer::Off);
        meter.clearReceived();
    }
};

// `pattern` with '.' standing for a poll, "Z" or "I".
bool matchesPolls(const QByteArray& sent, const QByteArray& pattern)
{
    if (sent.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const bool poll = sent[i] == 'Z' || sent[i] == 'I';
        if (pattern[i] == '.' ? !poll : sent[i] != pattern[i])
            return false;
    }
    return true;
}

// What the meter received over the ticks matches `pattern` ('.' a poll).
void checkSent(TickSession& s, const QByteArray& pattern)
{
    // A marker that no tick sends tells when everything before it has arrived.
    globals::Send("x");
    QVERIFY(s.meter.waitForReceived("x"));
    const QByteArray received = s.meter.received().chopped(1);
    QVERIFY2(matchesPolls(received, pattern), received.constData());
}

Events upTo(globals::Integer last)
{
    Events ticks;
    for (globals::Integer t = 1; t <= last; ++t)
        ticks << t;
    return ticks;
}

} // namespace

class TimersTest : public QObject {
    Q_OBJECT
private slots:
    // PeakTimer: the DROP caption sets the hold; each release ends all three holds.
    void peakHold_data()
    {
        QTest::addColumn<QString>("dropCaption");
        QTest::addColumn<int>("countAtFirstTick");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Events>("releasingTicks");
        QTest::newRow("hold, no drop rate yet: every tick") << "" << 0 << 4 << upTo(4);
        QTest::newRow("hold, SLOW: 13 ticks") << "SLOW" << 0 << 27 << Events{13, 26};
        QTest::newRow("hold, MED: 8 ticks") << "MED" << 0 << 17 << Events{8, 16};
        QTest::newRow("hold, FAST: 6 ticks") << "FAST" << 0 << 13 << Events{6, 12};
        QTest::newRow("hold, rate turned FAST at count 9") << "FAST" << 9 << 7 << Events{1, 7};
        QTest::newRow("hold, caption compared as text") << "Slow" << 0 << 2 << upTo(2);
    }

    void peakHold()
    {
        QFETCH(QString, dropCaption);
        QFETCH(int, countAtFirstTick);
        QFETCH(int, ticks);
        QFETCH(Events, releasingTicks);

        TickSession s(globals::StandAlone);
        MeterWindow* w = s.window;
        w->DROPbutton->setText(dropCaption);
        globals::peakcnt = countAtFirstTick;
        Events seen;
        for (int tick = 1; tick <= ticks; ++tick) {
            globals::m_PeakHoldDisplay = globals::m_REFPeakHoldDisplay = globals::m_SWRPeakHoldDisplay = true;
            w->PeakTimer->action();
            const int held = int(globals::m_PeakHoldDisplay) + int(globals::m_REFPeakHoldDisplay)
                + int(globals::m_SWRPeakHoldDisplay);
            QVERIFY2(held == 0 || held == 3, "one release ends all three holds");
            if (held == 0) {
                seen << tick;
                QCOMPARE(globals::peakcnt, 0);
            }
        }
        QCOMPARE(seen, releasingTicks);
    }

    // decayTimer: the decay command sets the step taken off both power bars each tick;
    // the meter is sent nothing.
    void decay_data()
    {
        QTest::addColumn<globals::Integer>("decayCommand");
        QTest::addColumn<int>("barsAtStart");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Events>("barAfterEachTick");
        QTest::newRow("decay SLOW: 2 a tick") << globals::Integer(4) << 9 << 6 << Events{7, 5, 3, 1, -1, -1};
        QTest::newRow("decay MED: 4 a tick") << globals::Integer(5) << 9 << 4 << Events{5, 1, -3, -3};
        QTest::newRow("decay FAST: 6 a tick") << globals::Integer(6) << 13 << 4 << Events{7, 1, -5, -5};
        QTest::newRow("decay, no rate: the bars stay") << globals::Integer(0) << 9 << 2 << Events{9, 9};
        QTest::newRow("decay, rate 7: the bars stay") << globals::Integer(7) << 9 << 2 << Events{9, 9};
        QTest::newRow("decay, an empty bar stays") << globals::Integer(6) << 0 << 2 << Events{0, 0};
    }

    void decay()
    {
        QFETCH(globals::Integer, decayCommand);
        QFETCH(int, barsAtStart);
        QFETCH(int, ticks);
        QFETCH(Events, barAfterEachTick);

        TickSession s(globals::StandAlone);
        MeterWindow* w = s.window;
        globals::m_DECAYcnt = decayCommand;
        globals::m_FWDprogress = globals::m_REFprogress = barsAtStart;
        globals::m_SWRprogress = 7;
        Events seen;
        for (int tick = 1; tick <= ticks; ++tick) {
            w->decayTimer->action();
            seen << globals::m_FWDprogress;
            QCOMPARE(globals::m_REFprogress, globals::m_FWDprogress);
        }
        QCOMPARE(globals::m_SWRprogress, 7); // the SWR bar follows its readings only
        QCOMPARE(seen, barAfterEachTick);
        checkSent(s, QByteArray(""));
    }

    // Timer1 with the link up and no data: the ticks that report the link lost.
    // `sent` is what the meter receives over all ticks ('.' a poll); null: not checked.
    void silence_data()
    {
        QTest::addColumn<globals::Integer>("mode");
        QTest::addColumn<bool>("initialBurst");
        QTest::addColumn<int>("dataAfterTick"); // 0: none
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Events>("lostAtTicks");
        QTest::addColumn<QByteArray>("sent");
        const auto alone = globals::StandAlone;
        const QByteArray pollsThenProbes = QByteArray(80, '.') + QByteArray(81, ';');
        QTest::newRow("silence: tick 81, and 80 later") << alone << false << 0 << 161 << Events{81, 161} << pollsThenProbes;
        QTest::newRow("silence, CLIENT: tick 81, and 80 later") << globals::Client << false << 0 << 161 << Events{81, 161} << QByteArray();
        QTest::newRow("silence, data after tick 50") << globals::Client << false << 50 << 140 << Events{131} << QByteArray();
        QTest::newRow("silence during the burst: counted, nothing sent") << alone << true << 0 << 82 << Events{81} << QByteArray("");
    }

    void silence()
    {
        QFETCH(globals::Integer, mode);
        QFETCH(bool, initialBurst);
        QFETCH(int, dataAfterTick);
        QFETCH(int, ticks);
        QFETCH(Events, lostAtTicks);
        QFETCH(QByteArray, sent);

        TickSession s(mode);
        MeterWindow* w = s.window;
        globals::m_Connected = true;
        globals::m_initializing = initialBurst;
        globals::m_TimeOut = 0;
        const QString lost = mode == globals::Client ? QStringLiteral("Looking for a Vexlo on network..")
                                                     : QStringLiteral("Looking for a Vexlo...");
        Events seen;
        for (int tick = 1; tick <= ticks; ++tick) {
            ui::setTextColor(w->StatusText, ui::statusGreen);
            w->StatusText->setText(QStringLiteral("Connected to Vexlo v"));
            w->Timer1->action();
            if (w->StatusText->text() == lost) {
                seen << tick;
                QCOMPARE(ui::textColor(w->StatusText), ui::statusRed);
                QVERIFY(!globals::m_Connected);
                QCOMPARE(globals::m_TimeOut, 1); // restarted, then this tick counted
            }
            if (tick == dataAfterTick)
                LinkSession::feed("L1;"); // data: the count starts again
        }
        globals::m_initializing = false;
        QCOMPARE(seen, lostAtTicks);
        if (!sent.isNull())
            checkSent(s, sent);
    }

    // An alarm trip in the middle of data: the unfinished tail goes with it, and
    // ALARMtimer asks for status instead of Timer1's polls.
    void alarmTrip_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QByteArray>("sent"); // what the meter receives over all ticks
        QTest::newRow("alarm trip drops the tail") << QByteArray("F01500P1;A!;F015") << 2 << QByteArray("II");
    }

    void alarmTrip()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, ticks);
        QFETCH(QByteArray, sent);

        TickSession s(globals::StandAlone);
        MeterWindow* w = s.window;
        globals::m_Connected = true;
        ModalWatchdog watchdog(QStringLiteral("the alarm box closed by the test"));
        QByteArray tailWhileBoxOpen = "not seen";
        auto closer = whenTrue([] { return openMessageBox() && openMessageBox()->isVisible(); }, [&] {
            tailWhileBoxOpen = globals::m_vexlodata;
            dynamic_cast<MessageBoxHost*>(openMessageBox())->closeBox();
        });
        LinkSession::feed(records); // returns when the box has closed
        QVERIFY(globals::m_Alarm);
        QCOMPARE(tailWhileBoxOpen, QByteArray());
        QCOMPARE(globals::m_vexlodata, QByteArray());
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(w->ALARMtimer->isActive());
        w->ALARMtimer->setMode(platform::ModeTimer::Off); // the test ticks it
        for (int tick = 1; tick <= ticks; ++tick)
            w->ALARMtimer->action();
        checkSent(s, sent);
    }

    // The decay timer does not wake the program every 20 ms: a reading, a repaint or a
    // new decay rate first runs the ticks that have fallen since the last ones, so the
    // bars stand where a waking timer would have left them, each tick at its own rate.
    void decayTicksFallWhenTheBarsAreRead()
    {
        static qint64 nowMs = 0;
        nowMs = 1000;
        platform::ModeTimer::setClockForTesting([] { return nowMs; });
        const auto realClock = qScopeGuard([] { platform::ModeTimer::setClockForTesting(nullptr); });

        TickSession s(globals::StandAlone);
        MeterWindow* w = s.window;
        globals::m_Connected = true;
        globals::m_Range = 3; // 200 W
        globals::m_DECAYcnt = 5; // MED: 4 a tick
        w->decayTimer->setMode(platform::ModeTimer::Multiple);
        QCOMPARE(w->decayTimer->mode(), int(platform::ModeTimer::Multiple));
        QVERIFY2(!w->decayTimer->isActive(), "no wake-up every period");

        LinkSession::feed("F01500P1;");
        QCOMPARE(globals::m_FWDprogress, 150);
        nowMs += 50; // ticks at 20 and 40
        globals::PaintBar(QStringLiteral("FWD"));
        QCOMPARE(globals::m_FWDprogress, 142);
        nowMs += 30; // ticks at 60 and 80, still MED
        w->DECAYbutton->click(); // FAST from here: 6 a tick
        QCOMPARE(globals::m_DECAYcnt, 6);
        nowMs += 45; // ticks at 100 and 120
        LinkSession::feed("F00500P1;"); // lower than the bar: it keeps decaying
        QCOMPARE(globals::m_FWDprogress, 122);

        nowMs += 20; // one more tick, run when the timer stops as a waking one would have
        w->decayTimer->setMode(platform::ModeTimer::Off);
        QCOMPARE(globals::m_FWDprogress, 116);
        nowMs += 1000;
        globals::PaintBar(QStringLiteral("FWD"));
        QCOMPARE(globals::m_FWDprogress, 116); // stopped: nothing more is owed
    }
};

QTEST_MAIN(TimersTest)
#include "test_timers.moc"
