// SERVER and CLIENT copies sharing one meter over TCP.

#include "RelayFixture.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// The link-up burst as the meter receives it, with the default rates.
const QByteArray wholeBurst = "VVVPPMMNN4477+-LLAA";

bool isPollOrProbe(char c)
{
    return c == 'Z' || c == 'I' || c == ';';
}

// What the meter received breaks the burst rules: every run of burst commands ends with
// a whole burst (one that was started over may come before it), and no poll or probe
// comes inside one. Empty when the rules hold.
QString burstFault(const QByteArray& received)
{
    qsizetype start = 0;
    while (start < received.size()) {
        if (isPollOrProbe(received[start])) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < received.size() && !isPollOrProbe(received[end]))
            ++end;
        const QByteArray run = received.mid(start, end - start);
        if (!run.endsWith(wholeBurst) && end < received.size())
            return QStringLiteral("burst cut short at byte %1: \"%2\" in \"%3\"")
                .arg(start).arg(QString::fromLatin1(run), QString::fromLatin1(received));
        start = end;
    }
    return {};
}

// Polls by one poll timer: "Z" on four ticks of five, "I" on the fifth, no probe.
bool onePoller(const QByteArray& polls)
{
    const QList<QByteArray> cycles = polls.split('I');
    for (qsizetype k = 0; k < cycles.size(); ++k) {
        const QByteArray& zs = cycles[k];
        const bool inner = k > 0 && k + 1 < cycles.size();
        if (zs.count('Z') != zs.size() || zs.size() > 4 || (inner && zs.size() != 4))
            return false;
    }
    return true;
}

// Connects, trying again while the SERVER is between two clients and not listening.
bool connectClient(QTcpSocket& socket, quint16 port)
{
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(8000)) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState
                                     || socket.state() == QAbstractSocket::UnconnectedState; }, 2000);
        if (socket.state() == QAbstractSocket::ConnectedState)
            return true;
        socket.abort();
        QTest::qWait(5);
    }
    return false;
}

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
        // The new client makes the SERVER run the whole burst again (after a probe, or
        // on the answer to a poll still under way).
        QVERIFY(r.meter.waitForReceived(wholeBurst, 8000));
        QVERIFY(r.client->waitForLinkUp(8000));
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("150.00"));
        // The version answers may have come with the data that brought the CLIENT's link
        // up, which is dropped; then the next status record says so.
        QTRY_COMPARE(r.window()->StatusText->text(), QStringLiteral("Connected to Vexlo v1.03"));
        QCOMPARE(r.server->state("client"), QStringLiteral("1"));

        r.meter.model().setPower(80, 2);
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("80.000"));
    }

    // Clients come and go at random moments of the bursts their arrivals start (the first
    // while the SERVER's own burst runs): a burst is never interleaved with polls, the
    // last client gets a whole burst, and then one poll timer polls.
    void clientsArrivingDuringABurstGetAWholeBurstAfterTheLast()
    {
        const quint32 seed = qEnvironmentVariableIsSet("VEXLO_TEST_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VEXLO_TEST_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("seed %u (VEXLO_TEST_SEED=%u repeats this run)", seed, seed);
        QRandomGenerator random(seed);

        Relay r;
        r.meter.model().setPower(150, 6);
        QVERIFY(r.startServer()); // returns while the SERVER's own burst runs

        std::unique_ptr<QTcpSocket> client;
        QByteArray relayed;
        QStringList delays;
        for (int k = 0; k < 6; ++k) {
            if (client)
                client->abort();
            client = std::make_unique<QTcpSocket>();
            relayed.clear();
            connect(client.get(), &QTcpSocket::readyRead, client.get(), [&] { relayed += client->readAll(); });
            QVERIFY(connectClient(*client, r.port));
            const int delay = int(random.bounded(700));
            delays << QString::number(delay);
            QTest::qWait(delay);
        }
        const QString run = QStringLiteral("seed %1, delays %2 ms").arg(seed).arg(delays.join(u' '));

        // The last client gets the answers to a whole burst, with nothing between them.
        static const QRegularExpression answers(
            "V1\\.03;V1\\.03;V1\\.03;P.;P.;M.;M.;N.;N.;4S;4S;7S;7S;\\+\\d{5};-\\d{5};L.;L.;A.;A.;");
        QVERIFY2(QTest::qWaitFor([&] { return answers.match(QString::fromLatin1(relayed)).hasMatch(); }, 8000),
                 qPrintable(run + ": " + QString::fromLatin1(relayed)));

        // Then polling by one timer, at its own pace.
        QVERIFY2(QTest::qWaitFor([&] { return r.meter.received().endsWith("ZZZZIZZZZI"); }, 5000), qPrintable(run));
        const qsizetype before = r.meter.received().size();
        QElapsedTimer t;
        t.start();
        QTest::qWait(1000);
        const QByteArray received = r.meter.received();
        const qint64 elapsed = t.elapsed();
        const QByteArray polls = received.mid(before);
        const QString fault = burstFault(received);
        QVERIFY2(fault.isEmpty(), qPrintable(run + ": " + fault));
        QVERIFY2(onePoller(polls), qPrintable(run + ": " + QString::fromLatin1(polls)));
        QVERIFY2(polls.size() <= elapsed / 40 + 2, qPrintable(run + QStringLiteral(": %1 polls in %2 ms").arg(polls.size()).arg(elapsed)));
        QCOMPARE(r.server->state("connected"), QStringLiteral("1"));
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
        QVERIFY(r.startBoth(150, 6, QStringLiteral("150.00")));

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
        ReservedPort reserved; // nothing listens on it yet
        Relay r;
        r.port = reserved.port();
        r.startClient();
        QVERIFY(!r.window()->Socket1->IsConnected());
        QTest::keyClicks(r.window(), "lap");

        QTcpServer lateServer;
        QVERIFY(reserved.listen(lateServer));
        QTRY_VERIFY_WITH_TIMEOUT(lateServer.hasPendingConnections(), 5000);
        QTcpSocket* peer = lateServer.nextPendingConnection();
        QTest::qWait(500);
        QCOMPARE(peer->readAll(), QByteArray());
        QTest::keyClick(r.window(), 'l');
        QTRY_VERIFY(peer->bytesAvailable() > 0);
        QCOMPARE(peer->readAll(), QByteArray("L"));
    }

    // The tests' SERVER copy listens on any port through its own switch; a stored port
    // of 0 is no such switch.
    void aStoredPortOutsideItsRangeMeans2001_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<qint64>("port");
        QTest::newRow("0") << QByteArray("0") << qint64(2001);
        QTest::newRow("-1") << QByteArray("-1") << qint64(2001);
        QTest::newRow("65536") << QByteArray("65536") << qint64(2001);
        QTest::newRow("65535") << QByteArray("65535") << qint64(65535);
    }

    void aStoredPortOutsideItsRangeMeans2001()
    {
        QFETCH(QByteArray, stored);
        QFETCH(qint64, port);
        LinkSession s({.mode = globals::Client, .prefs = "NetPort\n" + stored + "\n", .withMeter = false});
        QCOMPARE(globals::NetworkPort, port);
        QCOMPARE(s.window->Socket1->port(), port);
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
