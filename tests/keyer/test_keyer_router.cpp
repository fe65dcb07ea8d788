// The keyer link through the router: loopback UDP plays the router; every command is one
// datagram, so whole commands are compared byte for byte.

#include "KeyerFixture.h"

#include "keyer/KeyerDisplaySettings.h"

#include <QLabel>
#include <QTcpSocket>

namespace {

// Stands in for the keyer display setup window, which lives elsewhere.
struct DisplayValues : uH::KeyerDisplaySettings {
    // These public fields are what the overrides below return. Each case writes them directly, and
    // assigning DisplayValues{} later brings back 5, 22 and both lines at 1.
    int contrastValue = 5;
    int brightnessValue = 22;
    int lines[2] = {1, 1};
    int welcomeSelections = 0;

    int contrast() const override { return contrastValue; }
    int brightness() const override { return brightnessValue; }
    int lineFunction(int line) const override { return lines[line - 1]; }
    int clockLine() const override { return 0; }
    // The counter lets the factory-reset case check that this ran exactly once. Both lines are set
    // to 1, the function the cases call "welcome".
    void selectWelcomeMessageRows() override
    {
        ++welcomeSelections;
        lines[0] = lines[1] = 1;
    }
};

// The values stay registered only while this object lives. The constructor hands a pointer to its
// member to the settings code, and the destructor clears it.
struct RegisteredDisplay {
    DisplayValues values;
    RegisteredDisplay() { uH::setDisplaySettings(&values); }
    ~RegisteredDisplay() { uH::setDisplaySettings(nullptr); }
};

} // namespace

class KeyerRouterTest : public QObject {
    Q_OBJECT
private slots:
    void sendersAsDatagrams()
    {
        KeyerSession s;
        LoopbackRouter router;
        QVERIFY(s.onRouter(router));
        QCOMPARE(s.window->UDPClient->localAddress(), QHostAddress(QHostAddress::LocalHost));

        // The first byte of each datagram names its channel: B carries meter commands, C control
        // commands such as the heartbeat, and G the FSK code. Only the first meter command is
        // preceded by a control datagram, and a control count of 0 still sends the whole command.
        const struct {
            const char* name;
            std::function<void()> action;
            QList<QByteArray> datagrams;
        } cases[] = {
            {"first meter command", [] { globals::Send("Z"); }, {"C" + hex("01800460FE001081"), "BZ"}},
            {"next meter command", [] { globals::Send("I"); }, {"BI"}},
            {"heartbeat", [&] { s.window->HeartBeat_Action(); }, {"C" + hex("7EFE")}},
            {"FSK", [] { uH::sendFSK(31); }, {"G" + hex("1F")}},
            {"control, count 0", [] { uH::sendControl(hex("7EFE"), 0); }, {"C" + hex("7EFE")}},
        };
        for (const auto& c : cases) {
            router.clear();
            c.action();
            QVERIFY2(router.waitForDatagrams(c.datagrams.size()), c.name);
            // The extra 20 ms lets any datagram beyond the expected count arrive, so a surplus one
            // fails the comparison instead of going unseen.
            QTest::qWait(20);
            QCOMPARE(router.datagrams(), c.datagrams);
        }
        // Every command went through the router, so the meter's own port received nothing.
        QVERIFY(s.meter.received().isEmpty());
    }

    void lcdSettings()
    {
        KeyerSession s;
        LoopbackRouter router;
        QVERIFY(s.onRouter(router));
        // designedTail is the block that goes out when no display window is registered.
        const QByteArray applyDesigned = applySettings(designedTail);

        // Without the window its designed values go out; the module texts start empty.
        uH::setSettings(false, false);
        QVERIFY(router.waitForDatagrams(3));
        QTest::qWait(20);
        QCOMPARE(router.datagrams(), routerDatagrams({applyDesigned, showLine(0, ""), showLine(1, "")}));

        // From here on, setSettings reads its values from display until the end of the test.
        RegisteredDisplay display;
        const struct {
            const char* name;
            int contrast, brightness, line1, line2;
            QByteArray blockTail; // block bytes 14 to 26
            // A restore follows for each line whose function is not 1. So "welcome, TX data"
            // restores only index 1, and "neither" restores both lines.
            QList<QByteArray> restores;
        } cases[] = {
            {"welcome, TX data", 5, 22, 1, 3, hex("08 16 01 03 DF FF FA FF FF FF FF FF 50"), {restoreLine(1)}},
            {"empty, welcome", 1, 25, 0, 1, hex("0C 19 00 01 DF FF FA FF FF FF 00 00 50"), {restoreLine(0)}},
            {"neither", 12, 15, 4, 14, hex("01 0F 04 0E DF FF FA FF FF FF FF FF 50"), {restoreLine(0), restoreLine(1)}},
        };
        uH::microKeyer2Line1Message = QStringLiteral("ABC");
        // This 20-character text is cut to 16 on the wire, while "ABC" goes out as it is.
        uH::microKeyer2Line2Message = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        for (const auto& c : cases) {
            display.values.contrastValue = c.contrast;
            display.values.brightnessValue = c.brightness;
            display.values.lines[0] = c.line1;
            display.values.lines[1] = c.line2;
            router.clear();
            uH::setSettings(false, false);
            const QList<QByteArray> expected = routerDatagrams(
                QList<QByteArray>{applySettings(c.blockTail), showLine(0, "ABC"), showLine(1, "ABCDEFGHIJKLMNOP")}
                + c.restores);
            QVERIFY2(router.waitForDatagrams(expected.size()), c.name);
            QTest::qWait(20);
            QCOMPARE(router.datagrams(), expected);
            QCOMPARE(uH::kMicroKeyerIILCDLine2, uH::Integer(c.line2));
        }

        // Update EEPROM: store and apply, then the stored lines with their pauses.
        display.values = DisplayValues{};
        router.clear();
        QElapsedTimer storing;
        storing.start();
        // The first flag stores the settings. The call itself blocks for at least 600 ms, because
        // the pauses between stored lines happen inside it.
        uH::setSettings(true, false);
        QVERIFY(storing.elapsed() >= 600);
        QVERIFY(router.waitForDatagrams(4));
        QTest::qWait(20);
        // The store command precedes the apply command, and the lines are stored rather than
        // shown. No restore follows, because both default lines are 1.
        QCOMPARE(router.datagrams(), routerDatagrams({storeSettings(designedTail), applyDesigned, storeLine(0, "ABC"),
                                         storeLine(1, "ABCDEFGHIJKLMNOP")}));

        // Factory reset: the factory block and texts; both lines restored.
        display.values.lines[0] = 3;
        router.clear();
        uH::setSettings(true, true);
        QCOMPARE(display.values.welcomeSelections, 1);
        const QList<QByteArray> factory = routerDatagrams({storeSettings(designedTail), applyDesigned,
            storeFactoryLine1, storeLine(1, "   from microHAM"), restoreLine(0), restoreLine(1)});
        QVERIFY(router.waitForDatagrams(factory.size()));
        QTest::qWait(20);
        QCOMPARE(router.datagrams(), factory);
        // The factory texts replace the stored ones and are each 16 characters, padded with
        // spaces.
        QCOMPARE(uH::microKeyer2Line1Message, QStringLiteral("micro KEYER II  "));
        QCOMPARE(uH::microKeyer2Line2Message, QStringLiteral("   from microHAM"));

        // The next update sends the factory texts until a welcome field changes them.
        router.clear();
        uH::setSettings(false, false);
        QVERIFY(router.waitForDatagrams(3));
        // Datagram 0 is the apply block. Only the two text lines are checked here.
        QCOMPARE(router.datagrams().at(1), routerDatagram(showLine(0, "micro KEYER II  ")));
        QCOMPARE(router.datagrams().at(2), routerDatagram(showLine(1, "   from microHAM")));
    }

    void clockLine()
    {
        KeyerSession s;
        LoopbackRouter router;
        QVERIFY(s.onRouter(router));
        // The fixed clock is already UTC, so the time appears unchanged. utcSelection 1 puts it on
        // line index 0.
        uH::setUtcClockForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC); });
        uH::utcSelection = 1;
        s.window->uHutcTimer_Action();
        QVERIFY(router.waitForDatagrams(1));
        QCOMPARE(router.datagrams().first(), routerDatagram(showLine(0, "03/05   14:07:09")));
    }

    // Radio datagrams append to the receive buffer: a record split across two reaches
    // the parser whole. Other channels and a lower-case "b" are dropped.
    void radioDatagramsReachTheParser()
    {
        KeyerSession s;
        LoopbackRouter router;
        QVERIFY(s.onRouter(router));
        globals::m_Connected = true;
        // This is the port the application's router socket listens on, and every datagram is
        // addressed there.
        const quint16 app = s.routerSocketPort();

        // The B is stripped, and the incomplete record "F015" waits in the buffer for the next
        // datagram.
        router.send("BF015", app);
        QTRY_COMPARE(globals::m_vexlodata, QByteArray("F015"));
        // The appended half completes "F01500P3;", which sets forward power to 1.500 and empties
        // the buffer.
        router.send("B00P3;", app);
        QTRY_COMPARE(s.window->FWDwatts->text(), QStringLiteral("1.500"));
        QVERIFY(globals::m_vexlodata.isEmpty());

        // Several waiting at once are taken in order.
        router.send("BR00400P3;F0", app);
        router.send("CR00200P3;", app);
        router.send("bR00300P3;", app);
        router.send(QByteArray(), app);
        router.send("B", app);
        router.send("2000P3;", app);
        router.send("B2000P3;", app);
        QTRY_COMPARE(s.window->FWDwatts->text(), QStringLiteral("2.000"));
        QCOMPARE(s.window->REFwatts->text(), QStringLiteral("0.400"));
    }

    void serverRelaysRouterData()
    {
        KeyerSession s({.mode = globals::Server, .prefs = "NetStat\n2\n", .listenOnAnyPort = true});
        const quint16 port = s.window->Socket1->listeningPort();
        QVERIFY(port != 0);
        LoopbackRouter router;
        QVERIFY(s.onRouter(router));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(3000));
        QTRY_VERIFY(s.window->Socket1->IsConnected());
        // With m_Connected set, records are parsed directly, without a link-up burst.
        globals::m_Connected = true;

        router.send("BF01500P3;", s.routerSocketPort());
        QTRY_VERIFY(client.bytesAvailable() >= 9);
        // The client receives the record without its B prefix.
        QCOMPARE(client.readAll(), QByteArray("F01500P3;"));
        QCOMPARE(s.window->FWDwatts->text(), QStringLiteral("1.500"));

        // The client's commands go to the meter through the router's radio channel.
        client.write("Z");
        client.flush();
        QVERIFY(router.waitForDatagrams(1));
        QCOMPARE(router.datagrams(), QList<QByteArray>{"BZ"});
    }
};

// QTEST_MAIN generates a main that runs each private slot of KeyerRouterTest.
QTEST_MAIN(KeyerRouterTest)
#include "test_keyer_router.moc"
