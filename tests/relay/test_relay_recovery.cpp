// A CLIENT that loses its SERVER comes back by itself; a SERVER that cannot listen says
// so once and tries again calmly.

#include "RelayFixture.h"
#include "tests/support/ModalWatchdog.h"

#include "core/Ui.h"

#include <QPushButton>

class RelayRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void theClientReconnectsWhenTheServerComesBack()
    {
        Relay r;
        QVERIFY(r.startBoth(150, 6, QStringLiteral("150.00")));

        r.server->kill();
        // 80 silent ticks, which a busy machine runs late.
        QTRY_VERIFY_WITH_TIMEOUT(!globals::m_Connected, 3 * LinkSession::linkUpTimeoutMs / 2);
        // With the link lost, the status line turns back to searching and is drawn in red.
        QCOMPARE(r.window()->StatusText->text(), QStringLiteral("Looking for a Vexlo on network.."));
        QCOMPARE(ui::textColor(r.window()->StatusText), QColor(240, 0, 0));

        // A new reading set while the SERVER is down lets the readout check below prove that data
        // come through the restarted SERVER.
        r.meter.model().setPower(60, 1);
        QVERIFY(r.restartServer());
        // The test does nothing to reconnect, so the CLIENT must find the restarted SERVER by
        // itself within linkUpTimeoutMs.
        QVERIFY(r.server->waitForState("client", "1", LinkSession::linkUpTimeoutMs));
        QVERIFY(r.client->waitForLinkUp());
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("60.000"));
        QTRY_COMPARE(r.window()->StatusText->text(), QStringLiteral("Connected to Vexlo v1.03"));
    }

    void theClientReconnectsAlsoDuringAnAlarm()
    {
        Relay r;
        ModalWatchdog watchdog(QStringLiteral("the CLIENT's alarm box closed by Clear after the SERVER came back"), 40000);
        r.armMeterAlarm();
        QVERIFY(r.startBoth());

        bool reconnectedDuringAlarm = false;
        std::unique_ptr<QTimer> later;
        // The whole outage happens inside the box's action, so the CLIENT has to reconnect while
        // its alarm box is still open.
        auto onBox = whenTrue([] { return openMessageBox() != nullptr; }, [&] {
            // Inside the CLIENT's alarm box: the SERVER goes away and comes back.
            r.server->kill();
            QTest::qWait(500);
            QVERIFY(r.restartServer());
            // Both conditions are read here, before Clear, since m_Alarm still set shows that
            // reconnecting did not drop the alarm.
            reconnectedDuringAlarm = r.server->waitForState("client", "1", LinkSession::linkUpTimeoutMs) && globals::m_Alarm;
            // Bringing the second reading back down to 2 keeps the meter from tripping again once
            // "C" clears it.
            r.meter.model().setPower(100, 2);
            auto* clear = openMessageBox()->findChild<QPushButton*>(QStringLiteral("MessageButton"));
            clear->click(); // "C" goes to the meter through the new SERVER
        });
        r.meter.model().setPower(100, 30); // SWR above 3: the meter trips
        QTRY_VERIFY_WITH_TIMEOUT(onBox && !onBox->isActive(), 20000);
        QVERIFY(reconnectedDuringAlarm);
        QTRY_VERIFY_WITH_TIMEOUT(!r.meter.model().alarmTripped(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!globals::m_Alarm, 5000);
        QTRY_VERIFY(r.window()->Timer1->isActive());
    }

    void aServerThatCannotListenSaysSoOnceAndRetriesCalmly()
    {
        Relay r;
        QTcpServer squatter;
        // Port 0 lets the system pick a free port, which the squatter then holds, so the SERVER
        // given that port cannot listen.
        QVERIFY(squatter.listen(QHostAddress::Any, 0));
        r.port = squatter.serverPort();
        QVERIFY(r.meter.open());
        QVERIFY(r.server->start(serverPrefs(r.port), {r.meter.portPath()}));
        QTRY_COMPARE(r.server->messages().size(), 1);
        QVERIFY2(r.server->messages().first().startsWith(QStringLiteral("Unable to listen on network port %1: ").arg(r.port)),
                 qPrintable(r.server->messages().first()));

        // CPU time used across six seconds of retries shows that retrying does not spin; it must
        // stay under one second.
        const double cpuBefore = r.server->cpuSeconds();
        QTest::qWait(6000); // more than one retry
        const double cpu = r.server->cpuSeconds() - cpuBefore;
        QCOMPARE(r.server->messages().size(), 1);
        QVERIFY2(cpu < 1.0, qPrintable(QString::number(cpu)));
        QCOMPARE(r.server->state("listening"), QStringLiteral("0"));

        // Once the port is freed, a later retry must succeed within linkUpTimeoutMs.
        squatter.close();
        QVERIFY(r.server->waitForState("listening", "1", LinkSession::linkUpTimeoutMs));
        r.startClient();
        QVERIFY(r.client->waitForLinkUp());
        // The count is still 1: neither listening at last nor serving a client adds a message.
        QCOMPARE(r.server->messages().size(), 1);
    }
};

QTEST_MAIN(RelayRecoveryTest)
#include "test_relay_recovery.moc"
