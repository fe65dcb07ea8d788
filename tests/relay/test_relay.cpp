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
        QVERIFY(r.meter.waitForReceived(wholeBurst, LinkSession::linkUpTimeoutMs));
        QVERIFY(r.client->waitForLinkUp());
        QTRY_COMPARE(r.window()->FWDwatts->text(), QStringLiteral("150.00"));
        // Also when the version answers came in the read that brought the CLIENT's link up.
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
        QVERIFY(r.client->waitForLinkUp());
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

    // A CLIENT that reads late finds the answers to the burst its arrival started in the
    // same read as the data that bring its link up. Nobody asks the meter for them again,
    // so they are applied; only the first field is not, as the relay may have begun inside
    // a record.
    void aClientAppliesTheAnswersThatCameWithItsLinkUp_data()
    {
        QTest::addColumn<QByteArray>("linkUpData");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("captions"); // PEAK, PWR, PWRS, DECAY, DROP, CAL, LED, ALARM
        QTest::addColumn<QString>("forward");

        const QByteArray burstAnswers = "V1.03;V1.03;V1.03;P1;P0;MP;MA;NP;NA;5M;5M;8F;8F;+00100;-00099;L0;L1;A1;A0;";
        const QStringList burstCaptions{"OFF", "AVG", "AVG", "MED", "FAST", "99", "ON", "OFF"};
        QTest::newRow("the probe's answer and the whole burst's")
            << ";" + burstAnswers << QString("Connected to Vexlo v1.03") << burstCaptions << QString();
        QTest::newRow("a poll's answer and the whole burst's")
            << "F01500P2;R00060P3;S0150;" + burstAnswers << QString("Connected to Vexlo v1.03") << burstCaptions
            << QString();
        // "A1" is the end of a reading of more than 1000 W whose start the SERVER read before
        // the CLIENT came: it is no alarm switch record.
        QTest::newRow("the end of a cut record, then readings")
            << QByteArray("A1;F01500P2;R00060P3;S0150;") << QString("Connected to Vexlo v")
            << QStringList{"", "", "", "", "", "", "ON", ""} << QString("15.00");
    }

    void aClientAppliesTheAnswersThatCameWithItsLinkUp()
    {
        QFETCH(QByteArray, linkUpData);
        QFETCH(QString, status);
        QFETCH(QStringList, captions);
        QFETCH(QString, forward);

        QTcpServer fakeServer;
        Relay r;
        QTcpSocket* peer = r.startClientOf(fakeServer);
        QVERIFY(peer);
        // Sent before the CLIENT's event loop runs again, so it reads them all at once.
        peer->write(linkUpData);
        QVERIFY(peer->flush());
        QVERIFY(peer->bytesToWrite() == 0);
        QTRY_VERIFY(globals::m_Connected);

        // The polling goes on; its first status record puts the link status up in any case,
        // and the LED state.
        peer->write("I0301011;");
        QTRY_VERIFY(r.window()->StatusText->text().startsWith(QLatin1String("Con")));
        QCOMPARE(r.window()->StatusText->text(), status);
        MeterWindow* w = r.window();
        const QStringList shown{w->PEAKbutton->text(), w->PWRbutton->text(), w->PWRSbutton->text(),
                                w->DECAYbutton->text(), w->DROPbutton->text(), w->CALstatetext->text(),
                                w->LEDbutton->text(), w->ALARMbutton->text()};
        QCOMPARE(shown, captions);
        if (!forward.isEmpty())
            QCOMPARE(w->FWDwatts->text(), forward);
    }

    void aServerThatFloodsTheClientDoesNotGrowItsBuffer()
    {
        QTcpServer fakeServer;
        Relay r;
        QTcpSocket* peer = r.startClientOf(fakeServer);
        QVERIFY(peer);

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
