// SERVER and CLIENT copies sharing one meter over TCP.

#include "RelayFixture.h"

#include <QPushButton>
#include <QTcpSocket>

namespace {

QByteArray withoutPolling(QByteArray bytes)
{
    bytes.replace('Z', "");
    bytes.replace('I', "");
    bytes.replace(';', "");
    return bytes;
}

} // namespace

class RelayTest : public QObject {
    Q_OBJECT
private slots:
    void aClientThatConnectsGetsTheWholeMeter()
    {
        Relay r;
        r.meter.model().setPower(150, 6);
        QVERIFY(r.startServer());
        QVERIFY(r.meter.waitForReceived("ZZZZI")); // the SERVER polls
        r.meter.clearReceived();

        r.startClient();
        // The new client makes the SERVER probe and run the whole burst again.
        QVERIFY(r.meter.waitForReceived(";VVVPPMMNN4477+-LLAA", 8000));
        QVERIFY(r.client->waitForLinkUp(8000));
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("150.00"));
        QCOMPARE(r.window()->StatusText->text(), QStringLiteral("Connected to Vexlo v1.03"));
        QCOMPARE(r.server->state("client"), QStringLiteral("1"));

        r.meter.model().setPower(80, 2);
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("80.000"));
    }

    void everyMeterByteReachesTheClientUnchangedAndInOrder()
    {
        Relay r;
        r.meter.model().setPower(150, 6);
        QVERIFY(r.startServer());

        QTcpSocket client;
        QByteArray relayed;
        connect(&client, &QTcpSocket::readyRead, [&] { relayed += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, r.port);
        QTRY_VERIFY(relayed.contains("V1.03;V1.03;V1.03;"));
        QTRY_VERIFY(relayed.count("S0") >= 5); // polls answered and relayed

        r.meter.setSilent(true);
        QTest::qWait(300);
        const QByteArray sent = r.meter.sent();
        // Everything the meter said since the client connected, and nothing else: none of
        // the SERVER's own commands.
        QVERIFY(sent.size() < PtyMeter::kMaxKept);
        QVERIFY(sent.endsWith(relayed));
    }

    void clientCommandsReachTheMeterUnchanged()
    {
        Relay r;
        QVERIFY(r.startServer());
        QVERIFY(r.meter.waitForReceived("+-LLAA"));
        r.meter.clearReceived();
        r.startClient();
        QVERIFY(r.client->waitForLinkUp(8000));
        QVERIFY(r.meter.waitForReceived("+-LLAA")); // the burst the client's arrival started
        QTest::qWait(100);
        r.meter.clearReceived();

        QTest::mouseClick(r.window()->LEDbutton, Qt::LeftButton);
        QTest::keyClicks(r.window(), "p1");
        QTest::mouseClick(r.window()->CalUpButton, Qt::RightButton);
        QTRY_COMPARE(withoutPolling(r.meter.received()), QByteArray("LMN1>"));
    }

    void aSecondClientIsRefusedAndTheFirstKeepsWorking()
    {
        Relay r;
        r.meter.model().setPower(150, 6);
        QVERIFY(r.startBoth());
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("150.00"));

        QTcpSocket second;
        QByteArray secondGot;
        connect(&second, &QTcpSocket::readyRead, [&] { secondGot += second.readAll(); });
        second.connectToHost(QHostAddress::LocalHost, r.port);
        QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
        QTest::qWait(300);
        QVERIFY(secondGot.isEmpty());

        QCOMPARE(r.server->state("client"), QStringLiteral("1"));
        r.meter.model().setPower(90, 2);
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("90.000"));
        QVERIFY(globals::m_Connected);
    }

    void commandsGivenWhileDisconnectedAreLost()
    {
        Relay r; // nothing listens on the port yet
        r.startClient();
        QVERIFY(!r.window()->Socket1->IsConnected());
        QTest::keyClicks(r.window(), "lap");

        QTcpServer lateServer;
        QVERIFY(lateServer.listen(QHostAddress::Any, r.port));
        QTRY_VERIFY_WITH_TIMEOUT(lateServer.hasPendingConnections(), 5000);
        QTcpSocket* peer = lateServer.nextPendingConnection();
        QTest::qWait(500);
        QCOMPARE(peer->readAll(), QByteArray());
        QTest::keyClick(r.window(), 'l');
        QTRY_VERIFY(peer->bytesAvailable() > 0);
        QCOMPARE(peer->readAll(), QByteArray("L"));
    }

    void aClientThatFloodsTheServerDoesNotGrowItsMemory()
    {
        Relay r;
        QVERIFY(r.startServer());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, r.port);
        QVERIFY(client.waitForConnected(3000));
        QTest::qWait(500);
        const qint64 before = r.server->residentKb();

        const QByteArray chunk(64 * 1024, 'x');
        for (int i = 0; i < 320; ++i) { // 20 MiB with no ";"
            client.write(chunk);
            while (client.bytesToWrite() > 1024 * 1024)
                client.waitForBytesWritten(100);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(client.bytesToWrite() == 0, 20000);
        QTest::qWait(500);
        const qint64 after = r.server->residentKb();
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed memory back: its resident size says nothing
        QVERIFY2(after - before < 16 * 1024, qPrintable(QString("%1 kB -> %2 kB").arg(before).arg(after)));
#endif
        QCOMPARE(r.server->state("client"), QStringLiteral("1")); // still alive and serving
        r.meter.clearReceived();
        QVERIFY(r.meter.waitForReceived("Z"));
    }

    void aServerThatFloodsTheClientDoesNotGrowItsBuffer()
    {
        QTcpServer fakeServer;
        QVERIFY(fakeServer.listen(QHostAddress::LocalHost, 0));
        Relay r;
        r.port = fakeServer.serverPort();
        r.startClient();
        QVERIFY(fakeServer.waitForNewConnection(5000));
        QTcpSocket* peer = fakeServer.nextPendingConnection();

        qsizetype largest = 0;
        const QByteArray chunk(64 * 1024, 'x');
        for (int i = 0; i < 160; ++i) { // 10 MiB with no ";"
            peer->write(chunk);
            while (peer->bytesToWrite() > 1024 * 1024) {
                peer->waitForBytesWritten(50);
                QCoreApplication::processEvents();
                largest = std::max(largest, globals::m_vexlodata.size());
            }
            QCoreApplication::processEvents();
            largest = std::max(largest, globals::m_vexlodata.size());
        }
        QTRY_VERIFY_WITH_TIMEOUT(peer->bytesToWrite() == 0, 20000);
        QTest::qWait(200);
        QVERIFY2(largest <= 4096, qPrintable(QString::number(largest)));
        peer->write("V2.00;");
        peer->flush();
        QTRY_VERIFY(globals::m_Connected); // the first ";" brings the link up
        peer->write("V2.00;");
        QTRY_COMPARE(r.window()->StatusText->text(), QStringLiteral("Connected to Vexlo v2.00"));
    }
};

QTEST_MAIN(RelayTest)
#include "test_relay.moc"
