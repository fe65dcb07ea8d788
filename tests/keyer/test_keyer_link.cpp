// The keyer link on its serial transport: the meter window with its keyer port on a
// pseudo-terminal that plays the keyer (and, for some cases, the meter behind it).

#include "KeyerFixture.h"

#include "keyer/KeyerDisplaySettings.h"

#include <QLabel>
#include <QTcpSocket>
#include <QTimeZone>

namespace {

// RadioParamsCommand as ControlFramePairs.
const QByteArray radioParamsFrames = hex(
    "08808080 40808081  08808080 49808080  08808080 48808084  08808080 488080E0"
    "08808080 498080FE  08808080 48808080  08808080 48808090  08808080 41808081");

} // namespace

class KeyerLinkTest : public QObject {
    Q_OBJECT
private slots:
    // A normal start with the keyer stored as on: the link stays off and the meter is
    // reached through Serial1 as always.
    void linkStaysOffInANormalRun()
    {
        uH::resetToStartValues();
        {
            LinkSession s({.prefs = "uH\ntrue\n"});
            QVERIFY(s.waitForLinkUp());
            QVERIFY(!globals::m_uH);
            QVERIFY(!s.window->uHSerial->isOpen());
            QCOMPARE(s.window->UDPClient->state(), QAbstractSocket::UnconnectedState);
            for (platform::ModeTimer* t : {s.window->HeartBeat, s.window->radioDataTimer, s.window->uHutcTimer})
                QCOMPARE(t->mode(), int(platform::ModeTimer::Off));
            QVERIFY(s.meter.received().startsWith(";"));
            QVERIFY(s.meter.received().contains("VVVPPMMNN"));
            // Plain commands: no frame byte reached the meter.
            for (char c : s.meter.received())
                QVERIFY(!(quint8(c) & 0x80));
            QVERIFY(!uH::radioParamsSet);
            QCOMPARE(uH::radioDataCount, uH::Integer(0));
        }
        uH::resetToStartValues();
    }

    void serialTransportBytes()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));

        const struct {
            const char* name;
            std::function<void()> action;
            QByteArray wire;
        } cases[] = {
            {"heartbeat timer's action", [&] { s.window->HeartBeat_Action(); },
                hex("08808080 408080FE 08808080 418080FE")},
            {"FSK code 31", [] { uH::sendFSK(31); }, hex("08808080 40808080 40808080 4880809F")},
            {"FSK code with bit 7", [] { uH::sendFSK(0x81); }, hex("08808080 40808080 40808080 49808081")},
            {"radio bytes", [] { uH::sendRadio("Z;\xC1", 3); }, hex("28DA8080 28BB8080 2CC18080")},
            {"radio count cuts", [] { uH::sendRadio("ZZZ", 1); }, hex("28DA8080")},
            {"radio parameters", [] { uH::setRadioParams(); }, radioParamsFrames},
            {"control count 0", [] { uH::sendControl(hex("7EFE"), 0); }, QByteArray()},
            {"control count 1", [] { uH::sendControl(hex("7EFE"), 1); }, hex("08808080 408080FE")},
        };
        for (const auto& c : cases) {
            keyer.clearWire();
            c.action();
            // A marker behind the case's bytes shows that all of them have arrived.
            uH::sendRadio("!", 1);
            QVERIFY2(keyer.waitForWire(c.wire.size() + 4), c.name);
            QCOMPARE(keyer.wire(), c.wire + hex("28A18080"));
        }
        QVERIFY(uH::radioParamsSet);
    }

    // The first meter command through the keyer gives the radio port its parameters,
    // then pauses 50 ms; the next ones go straight out, and nothing goes to Serial1.
    void commandsGoThroughTheRadioChannel()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        QElapsedTimer sending;
        sending.start();
        globals::Send("Z");
        QVERIFY(sending.elapsed() >= 50);
        globals::Send("I");
        const QByteArray expected = radioParamsFrames + hex("28DA8080 28C98080");
        QVERIFY(keyer.waitForWire(expected.size()));
        QCOMPARE(keyer.wire(), expected);
        QVERIFY(uH::radioParamsSet);
        QTest::qWait(50);
        QVERIFY2(s.meter.received().isEmpty(), s.meter.received().toHex(' ').constData());
    }

    // The whole road: probe, link-up and burst, and polling, all through the keyer.
    void meterThroughTheKeyer()
    {
        KeyerSession s;
        PtyKeyer keyer;
        keyer.model().setPower(1.5, 0.0);
        keyer.attachMeter(true);
        QVERIFY(s.onSerial(keyer));
        s.window->Timer1->setMode(platform::ModeTimer::Multiple);

        QVERIFY(s.waitForLinkUp());
        QTRY_COMPARE_WITH_TIMEOUT(s.window->StatusText->text(), QStringLiteral("Connected to Vexlo v1.03"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(s.window->FWDwatts->text(), QStringLiteral("1.500"), 5000);

        // The burst waits 500 ms after its version requests before the first "P".
        const QByteArray radio = keyer.radio();
        const qsizetype lastV = radio.indexOf("VVV") + 2;
        const qsizetype firstP = radio.indexOf('P', lastV);
        QVERIFY(lastV >= 2 && firstP > lastV);
        QVERIFY2(keyer.radioTime(firstP) - keyer.radioTime(lastV) >= 500 - 5,
            qPrintable(QString::number(keyer.radioTime(firstP) - keyer.radioTime(lastV))));
        QVERIFY(radio.startsWith(";"));
        QVERIFY2(s.meter.received().isEmpty(), s.meter.received().toHex(' ').constData());
    }

    // The link-up burst runs inside the hand-on of a batch and lets the event loop run:
    // the meter's answers arrive meanwhile, in further batches. A SERVER's client sees
    // every batch, so it must see every meter byte exactly once, in order.
    void everyMeterByteOnceDuringTheBurst()
    {
        KeyerSession s({.mode = globals::Server, .prefs = "NetStat\n2\n", .listenOnAnyPort = true});
        const quint16 port = s.window->Socket1->listeningPort();
        QVERIFY(port != 0);
        PtyKeyer keyer;
        keyer.model().setPower(15.0, 1.0);
        keyer.attachMeter(true);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(3000));
        QTRY_VERIFY(s.window->Socket1->IsConnected());

        QVERIFY(s.onSerial(keyer));
        s.window->Timer1->setMode(platform::ModeTimer::Multiple);
        QVERIFY(s.waitForLinkUp());
        QTRY_VERIFY_WITH_TIMEOUT(keyer.radio().count('Z') >= 8, 5000);
        s.window->Timer1->setMode(platform::ModeTimer::Off);

        QByteArray relayed;
        QVERIFY(QTest::qWaitFor([&] {
            relayed += client.readAll();
            return relayed.size() >= keyer.sent().size();
        }, 5000));
        QTest::qWait(100);
        relayed += client.readAll();
        QCOMPARE(relayed, keyer.sent());
        QVERIFY(keyer.sent().contains("V1.03;"));
    }

    // Batches pinned tick by tick: the batch timer's silence is made long, and its action
    // is called by hand.
    void radioBatches()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        uH::radioAggregateTimeout = 60000;
        platform::ModeTimer* timer = s.window->radioDataTimer;

        // A tick with nothing gathered does nothing.
        s.window->radioDataTimer_Action();
        QVERIFY(globals::m_vexlodata.isEmpty());

        keyer.sendRadio("abc");
        QTRY_COMPARE(uH::radioDataCount, uH::Integer(3));
        QCOMPARE(timer->mode(), int(platform::ModeTimer::Single));
        QCOMPARE(timer->period(), 60000);
        QVERIFY(globals::m_vexlodata.isEmpty());
        s.window->radioDataTimer_Action();
        QCOMPARE(globals::m_vexlodata, QByteArray("abc"));
        QCOMPARE(timer->mode(), int(platform::ModeTimer::Off));
        QCOMPARE(uH::radioDataCount, uH::Integer(0));

        // 100 bytes: 64 at once, the timer stopped meanwhile; the other 36 on the tick.
        globals::m_vexlodata.clear();
        QByteArray hundred;
        for (int i = 0; i < 100; ++i)
            hundred += char('A' + i % 26);
        keyer.sendRadio(hundred.left(64));
        QTRY_COMPARE(globals::m_vexlodata.size(), qsizetype(64));
        QCOMPARE(timer->mode(), int(platform::ModeTimer::Off));
        keyer.sendRadio(hundred.mid(64));
        QTRY_COMPARE(uH::radioDataCount, uH::Integer(36));
        QCOMPARE(globals::m_vexlodata, hundred.left(64));
        s.window->radioDataTimer_Action();
        QCOMPARE(globals::m_vexlodata, hundred);

        // A record split between two batches reaches the parser whole.
        globals::m_vexlodata.clear();
        globals::m_Connected = true;
        keyer.sendRadio("F015");
        QTRY_COMPARE(uH::radioDataCount, uH::Integer(4));
        s.window->radioDataTimer_Action();
        keyer.sendRadio("00P3;");
        QTRY_COMPARE(uH::radioDataCount, uH::Integer(5));
        s.window->radioDataTimer_Action();
        QCOMPARE(s.window->FWDwatts->text(), QStringLiteral("1.500"));

        // On the real timer: handed on after the silence.
        uH::radioAggregateTimeout = 20;
        globals::m_Connected = false;
        globals::m_vexlodata.clear();
        keyer.sendRadio("xyz");
        QTRY_COMPARE(globals::m_vexlodata, QByteArray("xyz"));
        QCOMPARE(timer->mode(), int(platform::ModeTimer::Off));
    }

    // A SERVER's client gets each batch before the local parser, and its commands go to
    // the meter behind the keyer.
    void serverRelaysThroughTheKeyer()
    {
        KeyerSession s({.mode = globals::Server, .prefs = "NetStat\n2\n", .listenOnAnyPort = true});
        const quint16 port = s.window->Socket1->listeningPort();
        QVERIFY(port != 0);
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        // Bytes that came while no client was connected are not kept for a later one.
        keyer.sendRadio("stale");
        QTRY_COMPARE(globals::m_vexlodata, QByteArray("stale"));
        globals::m_vexlodata.clear();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(3000));
        QTRY_VERIFY(s.window->Socket1->IsConnected());
        globals::m_Connected = true; // records are parsed, no link-up burst

        keyer.sendRadio("F01500P3;");
        QTRY_COMPARE(s.window->FWDwatts->text(), QStringLiteral("1.500"));
        QTRY_VERIFY(client.bytesAvailable() >= 9);
        QCOMPARE(client.readAll(), QByteArray("F01500P3;"));

        client.write("Z");
        client.flush();
        QVERIFY(keyer.waitForWire(4));
        QCOMPARE(keyer.wire(), hex("28DA8080"));
        QVERIFY2(s.meter.received().isEmpty(), s.meter.received().toHex(' ').constData());
    }

    // The clock timer puts the UTC time on the chosen line, also where the local offset
    // has half an hour in it.
    void clockLineOnTheWire()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        const QTimeZone india(5 * 3600 + 1800);
        uH::setUtcClockForTesting([&] { return QDateTime(QDate(2026, 3, 5), QTime(3, 20, 0), india); });

        // No line chosen: nothing goes out.
        uH::microKeyerIIClock();
        uH::utcSelection = 2;
        s.window->uHutcTimer->setMode(platform::ModeTimer::Multiple);
        QVERIFY(keyer.waitForCommands(1, 3000));
        s.window->uHutcTimer->setMode(platform::ModeTimer::Off);
        QCOMPARE(keyer.controlCommands().first(), showLine(1, "03/04   21:50:00"));

        keyer.clearWire();
        uH::utcSelection = 1;
        s.window->uHutcTimer_Action();
        QVERIFY(keyer.waitForCommands(1));
        QCOMPARE(keyer.controlCommands().first(), showLine(0, "03/04   21:50:00"));
    }

    void heartBeatTimer()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        s.window->HeartBeat->setPeriod(30);
        s.window->HeartBeat->setMode(platform::ModeTimer::Multiple);
        QVERIFY(keyer.waitForCommands(3));
        s.window->HeartBeat->setMode(platform::ModeTimer::Off);
        for (const QByteArray& command : keyer.controlCommands())
            QCOMPARE(command, hex("7EFE"));
    }

    // What the keyer sends on its control channel.
    void keyerControlChannel()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        QByteArray data(18, '\0');
        data[2] = 0x12;
        data[9] = 1;
        data[10] = 5;
        data[16] = 31;
        keyer.sendControl(hex("05") + data + hex("85"));
        QTRY_COMPARE(uH::identification, QStringLiteral("micro KEYER II is running firmware v1.5\nWinkey v31"));

        keyer.writeRaw(hex("088080A0"));
        QTRY_VERIFY(uH::fskActive);
        keyer.writeRaw(hex("08808080"));
        QTRY_VERIFY(!uH::fskActive);
    }

    // A keyer that goes away closes the keyer port instead of flooding errors.
    void keyerGoneClosesThePort()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        QVERIFY(s.window->uHSerial->isOpen());
        keyer.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->uHSerial->isOpen(), 3000);
    }
};

QTEST_MAIN(KeyerLinkTest)
#include "test_keyer_link.moc"
