// The SWR alarm: the meter trips it, the window shows the box from inside the parser,
// and the parser keeps running nested while the box waits.

#include "LinkSession.h"
#include "tests/support/ModalWatchdog.h"

#include "platform/ModeTimer.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QElapsedTimer>

#include <utility>

namespace {

QPushButton* clearButton(QWidget* box)
{
    return box ? box->findChild<QPushButton*>(QStringLiteral("MessageButton")) : nullptr;
}

QString boxText(QWidget* box)
{
    auto* label = box ? box->findChild<QLabel*>(QStringLiteral("MessageText")) : nullptr;
    return label ? label->text() : QString();
}

// A session whose meter trips its alarm on the first readings after link-up.
struct AlarmSession : LinkSession {
    explicit AlarmSession(bool floating = false)
        : LinkSession({.floating = floating, .silentMeter = true})
    {
        meter.model().setPower(100, 25); // SWR 3.0
        meter.model().setAlarmEnabled(true);
        meter.model().setAlarmThreshold(2.0);
        meter.setSilent(false);
    }
};

// From a session's start to its alarm box: the link comes up (long on a loaded machine),
// the meter trips, and the box's own steps run. Only a failing run waits this long.
constexpr int tripBoundMs = LinkSession::linkUpTimeoutMs + 10000;

} // namespace

class AlarmTest : public QObject {
    Q_OBJECT
private slots:
    void tripShowsTheBoxAndClearClearsTheMeter_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("document window") << false;
        QTest::newRow("floating window") << true;
    }

    void tripShowsTheBoxAndClearClearsTheMeter()
    {
        QFETCH(bool, floating);
        AlarmSession s(floating);
        QString title, text, swrAtTrip;
        bool timer1Stopped = false, alarmTimerRunning = false;
        QByteArray sentDuringAlarm;
        ModalWatchdog watchdog(QStringLiteral("the alarm box closed by its Clear button"), tripBoundMs);

        // Everything below runs inside the box's modal wait.
        std::unique_ptr<QTimer> clickLater;
        auto onBox = whenTrue([] { return openMessageBox() != nullptr && openMessageBox()->isVisible(); }, [&] {
            QWidget* box = openMessageBox();
            title = box->windowTitle();
            text = boxText(box);
            swrAtTrip = s.window->SWRtext->text();
            timer1Stopped = !s.window->Timer1->isActive();
            alarmTimerRunning = s.window->ALARMtimer->isActive();
            s.meter.clearReceived();
            clickLater = whenTrue([&] { return s.meter.received().count('I') >= 2; }, [&] {
                sentDuringAlarm = s.meter.received();
                s.meter.model().setPower(100, 2); // the fault is fixed
                clearButton(openMessageBox())->click();
            });
        });

        QVERIFY(s.meter.waitForReceived("C", tripBoundMs)); // returns once the box has closed
        QCOMPARE(title, QStringLiteral("SWR ALARM!!"));
        QCOMPARE(text, QStringLiteral("The Vexlo has detected a SWR of ") + swrAtTrip
                           + QStringLiteral(" !!\n\nClick the 'Clear' button to reset the Vexlo."));
        QVERIFY(timer1Stopped);
        QVERIFY(alarmTimerRunning);
        QCOMPARE(sentDuringAlarm, QByteArray("II")); // no polling: a status request a second
        QTRY_VERIFY(!globals::m_Alarm);             // the meter answered "C"
        QVERIFY(s.window->Timer1->isActive());
        QVERIFY(!s.window->ALARMtimer->isActive());
        QVERIFY(!s.meter.model().alarmTripped());
        QVERIFY(!openMessageBox());
    }

    void aStatusRecordEndsTheAlarmAndClosesTheBox()
    {
        AlarmSession s;
        ModalWatchdog watchdog(QStringLiteral("the alarm box closed by a status record"), tripBoundMs);
        bool alarmWasUp = false;
        auto onBox = whenTrue([] { return openMessageBox() != nullptr; }, [&] {
            alarmWasUp = globals::m_Alarm;
            s.meter.setSilent(true);
            s.meter.sendRaw("I0300011;"); // parsed nested, inside the wait
        });
        QTRY_VERIFY_WITH_TIMEOUT(alarmWasUp, tripBoundMs);
        QTRY_VERIFY(!globals::m_Alarm);
        QTRY_VERIFY(!openMessageBox());
        QVERIFY(s.window->Timer1->isActive());
        QVERIFY(!s.window->ALARMtimer->isActive());
    }

    void aClearedRecordEndsTheAlarmAndLeavesTheBoxOpen()
    {
        AlarmSession s;
        ModalWatchdog watchdog(QStringLiteral("the alarm box closed by its button after the meter's C record"),
                               tripBoundMs);
        bool boxStillOpen = false;
        bool alarmEnded = false;
        bool polling = false;
        QByteArray sentByButton;
        std::unique_ptr<QTimer> later;
        // What led to a failure is said with it.
        QElapsedTimer sinceStart;
        sinceStart.start();
        qint64 boxSeenMs = -1, alarmEndedMs = -1;
        const auto sayWhatHappened = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qInfo().noquote() << "box seen at" << boxSeenMs << "ms, alarm ended at" << alarmEndedMs
                                  << "ms; alarm standing:" << globals::m_Alarm << "; link up:" << globals::m_Connected
                                  << "; the meter received:" << s.meter.received()
                                  << "; unparsed:" << globals::m_vexlodata;
        });
        auto onBox = whenTrue([] { return openMessageBox() != nullptr; }, [&] {
            boxSeenMs = sinceStart.elapsed();
            // Silent, so that no status record closes the box; the alarm is cleared at the
            // meter (the fault fixed), which reports it.
            s.meter.setSilent(true);
            s.meter.model().setPower(100, 2);
            s.meter.sendRaw(s.meter.model().handle('C'));
            later = whenTrue([] { return !globals::m_Alarm; }, [&] {
                alarmEndedMs = sinceStart.elapsed();
                alarmEnded = true;
                polling = s.window->Timer1->isActive() && !s.window->ALARMtimer->isActive();
                boxStillOpen = openMessageBox() != nullptr;
                s.meter.clearReceived();
                clearButton(openMessageBox())->click(); // sends nothing now: no alarm stands
                sentByButton = s.meter.received();
                // Answers read in one go before the trip (a loaded machine) can hold a
                // second "A!" that the parse reaches once the box is gone and that trips the
                // alarm again: the meter, answering again, ends that with its next status.
                s.meter.setSilent(false);
            });
        });
        QVERIFY(QTest::qWaitFor([&] { return alarmEnded; }, tripBoundMs));
        QVERIFY(boxStillOpen);
        QVERIFY(polling);
        QVERIFY(!sentByButton.contains('C'));
        QTRY_VERIFY(!openMessageBox());
    }

    void aTripWhileAnEndedAlarmsBoxIsOpenDoesNotWaitTwice()
    {
        AlarmSession s;
        ModalWatchdog watchdog(QStringLiteral("the box of an ended alarm, tripped again, closed by its button"),
                               tripBoundMs);
        bool versionHandledWhileBoxOpen = false;
        std::unique_ptr<QTimer> second, third;
        auto onBox = whenTrue([] { return openMessageBox() != nullptr; }, [&] {
            s.meter.setSilent(true);
            s.meter.sendRaw("C;");
            second = whenTrue([] { return !globals::m_Alarm; }, [&] {
                // A new trip, and a record after it in the same data.
                s.meter.sendRaw("A!;V7.77;");
                third = whenTrue([&] { return s.window->StatusText->text().endsWith(QLatin1String("v7.77")); }, [&] {
                    versionHandledWhileBoxOpen = openMessageBox() != nullptr && globals::m_Alarm;
                    clearButton(openMessageBox())->click();
                });
            });
        });
        QVERIFY(QTest::qWaitFor([&] { return third && !third->isActive(); }, tripBoundMs));
        QVERIFY(versionHandledWhileBoxOpen);
        QTRY_VERIFY(!openMessageBox());
        QVERIFY(s.meter.waitForReceived("C"));
    }

    // The box of an alarm that tripped during the link-up burst is closed without Clear:
    // the burst's end must leave polling off while the alarm stands.
    void anAlarmDuringTheBurstKeepsPollingStoppedUntilTheMeterClearsIt()
    {
        LinkSession s({.silentMeter = true});
        // Every status request finds the alarm still tripped.
        s.meter.model().setPower(100, 25);
        s.meter.model().setAlarmEnabled(true);
        s.meter.model().setAlarmThreshold(2.0);
        QVERIFY(s.meter.waitForReceived(";"));
        s.meter.setSilent(false);

        bool tripDuringBurst = false;
        auto onBox = whenTrue([] { return openMessageBox() != nullptr && openMessageBox()->isVisible(); }, [&] {
            tripDuringBurst = globals::m_initializing && globals::m_Alarm;
            openMessageBox()->close(); // not "Clear"
        });
        bool tripSent = false;
        QObject::connect(&s.meter, &PtyMeter::bytesReceived, &s.meter, [&](const QByteArray& bytes) {
            if (bytes.contains('P') && !std::exchange(tripSent, true))
                s.meter.sendRaw("A!;"); // the meter trips in the middle of the burst
        });
        QVERIFY(s.meter.waitForReceived("VVVPP"));
        QVERIFY(QTest::qWaitFor([&] { return !onBox->isActive(); }, 5000));
        QVERIFY(tripDuringBurst);
        QVERIFY(s.waitForLinkUp()); // the burst has ended
        QVERIFY(s.meter.received().contains("+-LLAA"));

        // A status request a second, and nothing else.
        s.meter.clearReceived();
        QVERIFY(s.meter.waitForReceived("II", 4000));
        QCOMPARE(s.meter.received(), QByteArray("II"));
        QVERIFY(globals::m_Alarm);
        QVERIFY(!s.window->Timer1->isActive());
        QVERIFY(s.window->ALARMtimer->isActive());

        // The meter's "C" record ends the alarm and polling starts again.
        s.meter.model().setPower(100, 2);
        QTest::mouseClick(s.window->ALARMbutton, Qt::LeftButton);
        QTRY_VERIFY(!globals::m_Alarm);
        QVERIFY(s.window->Timer1->isActive());
        QVERIFY(!s.window->ALARMtimer->isActive());
        QVERIFY(s.meter.waitForReceived("ZZZZI"));
    }

    void closingTheWindowDuringTheAlarmIsSafe()
    {
        auto s = std::make_unique<AlarmSession>();
        QPointer<MeterWindow> window = s->window;
        ModalWatchdog watchdog(QStringLiteral("the alarm box closed with the meter window"), tripBoundMs);
        auto onBox = whenTrue([] { return openMessageBox() != nullptr; }, [&] { window->close(); });
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), tripBoundMs);
        QTRY_VERIFY(!openMessageBox());
        QVERIFY(!windows::meterWindow());
        s.reset();
    }
};

QTEST_MAIN(AlarmTest)
#include "test_alarm.moc"
