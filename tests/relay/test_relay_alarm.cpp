// An SWR alarm seen by both copies, and cleared from the CLIENT.

#include "RelayFixture.h"
#include "tests/support/ModalWatchdog.h"

#include <QPushButton>

class RelayAlarmTest : public QObject {
    Q_OBJECT
private slots:
    void bothCopiesShowTheAlarmAndClearOnTheClientClearsTheMeter()
    {
        Relay r;
        ModalWatchdog watchdog(QStringLiteral("the CLIENT's alarm box closed by its Clear button"), 20000);
        r.armMeterAlarm();
        QVERIFY(r.startBoth());
        QTRY_VERIFY(r.meter.received().endsWith("ZZ")); // both burst are over

        QString serverBox, clientTitle;
        // whenTrue runs this action once the CLIENT's alarm box is open, so each step here happens
        // while the box is still shown: the SERVER's copy is checked, the power is lowered, and
        // only then is Clear pressed.
        auto onBox = whenTrue([] { return openMessageBox() != nullptr; }, [&] {
            clientTitle = openMessageBox()->windowTitle();
            serverBox = r.server->waitForState("box", "1", 5000) ? "shown" : "missing";
            r.meter.model().setPower(100, 2);
            // Emptying what the meter has received before Clear makes the wait for "C" below see
            // only the record that Clear sends.
            r.meter.clearReceived();
            openMessageBox()->findChild<QPushButton*>(QStringLiteral("MessageButton"))->click();
        });
        // A second reading of 30 against 100 trips the meter; whenTrue is already set up, so the
        // box it opens is caught.
        r.meter.model().setPower(100, 30);
        // onBox stops being active only after its action has run, that is after Clear closed the
        // box.
        QTRY_VERIFY_WITH_TIMEOUT(onBox && !onBox->isActive(), 10000);
        QCOMPARE(clientTitle, QStringLiteral("SWR ALARM!!"));
        QCOMPARE(serverBox, QStringLiteral("shown"));

        QVERIFY(r.meter.waitForReceived("C"));
        QTRY_VERIFY(!r.meter.model().alarmTripped());
        QTRY_VERIFY(!globals::m_Alarm);                    // the meter's "C" record, relayed
        QVERIFY(r.server->waitForState("alarm", "0"));     // and parsed by the SERVER too
        QVERIFY(!openMessageBox());
    }
};

QTEST_MAIN(RelayAlarmTest)
#include "test_relay_alarm.moc"
