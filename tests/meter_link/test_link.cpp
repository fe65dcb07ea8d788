// The meter link end to end: the window against the fake meter on a pseudo-terminal.

#include "LinkSession.h"

#include "core/Ui.h"
#include "meter_window/RelaySocket.h"
#include "platform/ModeTimer.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>

// Runs the meter window against a fake meter on a pseudo-terminal, end to end. Each test builds
// its own LinkSession and drives the link through its stages: probes of ";" until the meter
// answers, a burst of setup commands, and then polls of "Z" with an "I" status request every fifth
// poll. Other tests cover silence and unplugging, which mark the link down and restart the probes,
// and a device path that only appears later. They also cover closing the window in the middle of
// the burst, the preference file written on close, and how port problems are reported when the
// window opens. The poll count is the one piece of state that carries over between tests, as
// linkUpSendsTheBurstThenPolls explains.
class LinkTest : public QObject {
    Q_OBJECT
private slots:
    void linkUpSendsTheBurstThenPolls_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<QByteArray>("burst");
        // The default rates appear in the burst as "44" and "77".
        QTest::newRow("document window, default rates") << false << QByteArray() << QByteArray("VVVPPMMNN4477+-LLAA");
        // Stored values of decay 5 and drop 8 turn up in the burst as "55" and "88", in place of
        // the defaults.
        QTest::newRow("floating window, stored rates") << true << QByteArray("Decay\n5\nDrop\n8\n")
                                                       << QByteArray("VVVPPMMNN5588+-LLAA");
        // Edited files must not make the link-up send range or calibration commands.
        QTest::newRow("stored rates out of range") << false << QByteArray("Decay\n2\nDrop\n12\nPoll\n9\n")
                                                   << QByteArray("VVVPPMMNN4477+-LLAA");
    }

    void linkUpSendsTheBurstThenPolls()
    {
        QFETCH(bool, floating);
        QFETCH(QByteArray, prefs);
        QFETCH(QByteArray, burst);
        // A silent meter: the test alone decides what the application reads.
        LinkSession s({.floating = floating, .prefs = prefs, .silentMeter = true});
        // The window polls every 40 ms.
        QCOMPARE(s.window->Timer1->period(), 40);

        // While the meter is silent, only probes are sent, and every byte received so far is a
        // ';'.
        QVERIFY(s.meter.waitForReceived(";;"));
        QVERIFY(!globals::m_Connected);
        QCOMPARE(s.meter.received(), QByteArray(s.meter.received().size(), ';'));

        // The data that bring the link up are not applied as records.
        s.meter.sendRaw("F01500P3;S0300;I0310011;V9.99;");
        QVERIFY(s.waitForLinkUp());
        // Then a status request every fifth poll. The count of polls is kept per window
        // class for the whole run, so an earlier case's window of this class may have left
        // it anywhere short of a request: the first one comes within five polls.
        const auto twoRequestsAfterTheBurst = [&] {
            const QByteArray received = s.meter.received();
            const qsizetype start = received.indexOf(burst);
            // Looks for at least two status requests after the first complete burst.
            return start >= 0 && received.mid(start + burst.size()).count('I') >= 2;
        };
        QVERIFY2(QTest::qWaitFor(twoRequestsAfterTheBurst, LinkSession::linkUpTimeoutMs), s.meter.received().constData());
        const QRegularExpression probesBurstPolls(QStringLiteral("^;+%1Z{0,4}IZZZZI").arg(QRegularExpression::escape(QString::fromLatin1(burst))));
        QVERIFY2(probesBurstPolls.match(QString::fromLatin1(s.meter.received())).hasMatch(), s.meter.received().constData());
        // The readings, range and version stay at their defaults, even though a version was part
        // of the link-up data.
        QCOMPARE(s.window->FWDwatts->text(), QStringLiteral("0.000"));
        QCOMPARE(s.window->SWRtext->text(), QStringLiteral("1.0:1"));
        QCOMPARE(globals::m_Range, 0);
        QCOMPARE(globals::m_version, QString());
    }

    void answersDuringTheBurstAreParsedAsTheyArrive()
    {
        LinkSession s;
        s.meter.model().setPower(100, 4);
        // Sample the window while the burst runs: the meter's answers must already show.
        bool versionShownDuringBurst = false;
        bool peakShownDuringBurst = false;
        // Samples every 5 ms, but only while the burst runs and the window exists.
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, [&] {
            if (!globals::m_initializing || !s.window)
                return;
            versionShownDuringBurst |= s.window->StatusText->text() == QLatin1String("Connected to Vexlo v1.03");
            peakShownDuringBurst |= !s.window->PEAKbutton->text().isEmpty();
        });
        sampler.start(5);

        QVERIFY(s.waitForLinkUp());
        QVERIFY(versionShownDuringBurst);
        QVERIFY(peakShownDuringBurst);
        // The status text turns green once connected.
        QCOMPARE(ui::textColor(s.window->StatusText), QColor(0, 128, 0));
        QTRY_COMPARE(s.window->DROPbutton->text(), QStringLiteral("SLOW"));
        QTRY_COMPARE(s.window->LEDbutton->text(), QStringLiteral("ON"));
        QTRY_COMPARE(s.window->CALstatetext->text(), QStringLiteral("1000"));
        QTRY_VERIFY(s.window->FWDwatts->text() != QLatin1String("0.000")); // polling brings readings

        QTRY_VERIFY(s.window->RangeButtons[2]->isChecked()); // 200 W, from the status record
        QTRY_VERIFY(globals::m_FWDprogress > 50);

        // A picture of the window at work, for people to look at.
        const QString artifacts = qEnvironmentVariable("VEXLO_TEST_ARTIFACTS");
        // The screenshot is taken only when the variable is set and its directory can be created.
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
            s.window->grab().save(QDir(artifacts).filePath(QStringLiteral("meter-window-live.png")));
    }

    void silenceMarksTheLinkDownAndTheNextAnswerRunsTheBurstAgain()
    {
        LinkSession s;
        QVERIFY(s.waitForLinkUp());
        QTRY_VERIFY(s.window->StatusText->text().startsWith(QLatin1String("Connected")));

        s.meter.setSilent(true);
        QElapsedTimer silent;
        silent.start();
        // 3.2 s on an idle machine; a busy one runs the ticks late.
        QTRY_VERIFY_WITH_TIMEOUT(!globals::m_Connected, 3 * LinkSession::linkUpTimeoutMs / 2);
        // 80 ticks of 40 ms at the least.
        QVERIFY2(silent.elapsed() >= 3000, qPrintable(QString::number(silent.elapsed())));
        QCOMPARE(s.window->StatusText->text(), QStringLiteral("Looking for a Vexlo..."));
        QCOMPARE(ui::textColor(s.window->StatusText), QColor(240, 0, 0));
        s.meter.clearReceived();
        // Once the link is down, probing starts again.
        QVERIFY(s.meter.waitForReceived(";;"));

        s.meter.setSilent(false);
        // When the meter answers again, the whole burst is sent again.
        QVERIFY(s.meter.waitForReceived("VVVPPMMNN"));
        QVERIFY(s.waitForLinkUp());
    }

    // The link marked down while the burst runs (as a SERVER's new client does): the
    // answer that comes next starts the burst over instead of nesting a second one, and
    // the poll timer stays off until the whole burst has gone out.
    void theLinkGoingDownDuringTheBurstStartsItOver()
    {
        LinkSession s;
        bool pollTimerRan = false;
        QTimer watch;
        // Checks every 2 ms whether the poll timer is running at any moment during the burst.
        connect(&watch, &QTimer::timeout, [&] { pollTimerRan |= globals::m_initializing && s.window->Timer1->isActive(); });
        watch.start(2);
        // The first time the burst's opening bytes arrive, the link is marked down. linkDown keeps
        // the watcher alive for the rest of the test.
        auto linkDown = whenTrue([&] { return s.meter.received().contains("VVVPP"); }, [] { globals::m_Connected = false; });

        const QByteArray burst = "VVVPPMMNN4477+-LLAA";
        auto pollsAfterBurst = [&] {
            const QByteArray received = s.meter.received();
            const qsizetype end = received.indexOf(burst);
            return end < 0 ? QByteArray() : received.mid(end + burst.size());
        };
        QVERIFY2(QTest::qWaitFor([&] { return pollsAfterBurst().size() >= 5; }, 2 * LinkSession::linkUpTimeoutMs),
                 s.meter.received().constData());
        // Probes, the start of the first burst, then the whole burst and polls.
        const QByteArray received = s.meter.received();
        // Everything up to the last ';' counts as probes, since the burst contains no ';'.
        const qsizetype probes = received.lastIndexOf(';') + 1;
        // Searching from just past the probes finds the complete burst, not the interrupted one
        // before it.
        const qsizetype restart = received.indexOf(burst, probes + 1);
        QVERIFY2(probes > 0 && restart > probes, received.constData());
        // The bytes between the probes and that complete burst must be a prefix of it, meaning a
        // single burst was cut short and not nested.
        QVERIFY2(burst.startsWith(received.mid(probes, restart - probes)), received.constData());
        const QByteArray polls = pollsAfterBurst();
        // After the burst, only polls and status requests may be sent.
        QVERIFY2(polls.count('Z') + polls.count('I') == polls.size(), received.constData());
        QVERIFY(!pollTimerRan);
        QVERIFY(globals::m_Connected);
    }

    void unpluggedMeterClosesThePortOnceAndIsFoundAgain()
    {
        LinkSession s;
        QVERIFY(s.waitForLinkUp());
        int closes = 0;
        // Counts how many times the port is closed, so that repeated closes while the meter is
        // gone would show up.
        connect(s.window->Serial1, &QIODevice::aboutToClose, [&] { ++closes; });

        QVERIFY(s.meter.unplug());
        QTRY_VERIFY(!s.window->Serial1->isOpen());
        QCOMPARE(s.window->StatusText->text(), QStringLiteral("Looking for a Vexlo..."));
        QCOMPARE(ui::textColor(s.window->StatusText), QColor(240, 0, 0));
        QVERIFY(!globals::m_Connected);
        // The port must be closed only once, with no message boxes, while it waits.
        QTest::qWait(1500); // the probe keeps trying to reopen a path that is gone
        QCOMPARE(closes, 1);
        QVERIFY(s.messages.isEmpty());

        s.meter.clearReceived();
        // Plugging the meter back in leads to probes, a new burst, and the port open again.
        QVERIFY(s.meter.replug());
        QVERIFY(s.meter.waitForReceived("VVVPPMMNN", LinkSession::linkUpTimeoutMs));
        QVERIFY(s.waitForLinkUp());
        QVERIFY(s.window->Serial1->isOpen());
    }

    void aMeterMissingWhenThePortOpensIsFoundWhenItArrives_data()
    {
        QTest::addColumn<globals::Integer>("mode");
        QTest::addColumn<bool>("portChange");
        QTest::newRow("absent at the opening") << globals::StandAlone << false;
        QTest::newRow("absent at a SERVER's opening: it listens once found") << globals::Server << false;
        QTest::newRow("absent on the port chosen later") << globals::StandAlone << true;
    }

    void aMeterMissingWhenThePortOpensIsFoundWhenItArrives()
    {
        QFETCH(globals::Integer, mode);
        QFETCH(bool, portChange);
        QTemporaryDir devices;
        // The path does not exist until PtyMeter opens it further down.
        const QString path = devices.filePath(QStringLiteral("ttyMeter")); // plugged in later
        // A SERVER listens once the meter is found, on a port the system picks.
        const bool anyPort = mode == globals::Server;

        std::unique_ptr<LinkSession> s;
        if (portChange) {
            s = std::make_unique<LinkSession>(SessionOptions{.mode = mode, .listenOnAnyPort = anyPort});
            QVERIFY(s->waitForLinkUp());
            // The setup window's change of port, onto a port whose device is absent.
            s->window->closeSerialLink();
            QVERIFY(!s->window->openSerialLink(path));
            globals::m_Connected = false;
            globals::Send(";");
            QVERIFY(s->messages.isEmpty());
        } else {
            s = std::make_unique<LinkSession>(
                SessionOptions{.mode = mode, .withMeter = false, .ports = QStringList{path}, .listenOnAnyPort = anyPort});
            // Opening the absent path at start-up reports one error.
            QCOMPARE(s->messages, QStringList{"Error opening serial port"});
            QVERIFY(!s->window->Socket1->IsListening()); // nothing to serve yet
        }

        // Tries paced at one a second, each failing quietly.
        int attempts = 0;
        connect(s->window->Serial1, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
            attempts += e == QSerialPort::DeviceNotFoundError;
        });
        // At about one try a second, 2.5 s should see one to three failed tries.
        QTest::qWait(2500);
        QVERIFY2(attempts >= 1 && attempts <= 3, qPrintable(QString::number(attempts)));
        QVERIFY(!s->window->Serial1->isOpen());

        PtyMeter meter;
        QVERIFY2(meter.open(path), qPrintable(meter.errorString()));
        QVERIFY(meter.waitForReceived(";", LinkSession::linkUpTimeoutMs));
        QVERIFY(meter.waitForReceived("VVVPPMMNN", LinkSession::linkUpTimeoutMs));
        QVERIFY(s->waitForLinkUp());
        QVERIFY(s->window->Serial1->isOpen());
        QCOMPARE(s->window->Serial1->portName(), path);
        // Finding the meter adds no messages. Only the start-up error from before remains.
        QCOMPARE(s->messages.size(), portChange ? 0 : 1);

        // A server starts listening only after the meter is found. A client that connects receives
        // the meter's bytes, relayed.
        if (mode == globals::Server) {
            QVERIFY(s->window->Socket1->IsListening());
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, s->window->Socket1->listeningPort());
            QTRY_VERIFY_WITH_TIMEOUT(client.bytesAvailable() > 0, 5000); // the meter, relayed
        }
    }

    void closingDuringTheBurstIsSafe()
    {
        auto s = std::make_unique<LinkSession>();
        // The QPointer becomes null once the window has been deleted.
        QPointer<MeterWindow> window = s->window;
        // The burst runs inside nested event loops: close from there.
        bool closedDuringBurst = false;
        // Closes the window from inside the burst, the first time initialization is seen running.
        auto closer = whenTrue([] { return globals::m_initializing; }, [&] {
            closedDuringBurst = true;
            window->close();
        });
        QTRY_VERIFY(window.isNull());
        QVERIFY(closedDuringBurst);
        QTRY_VERIFY(!globals::m_initializing);
        // After the close, the window registry no longer holds a meter window.
        QVERIFY(!windows::meterWindow());
        s.reset();
    }

    void closingSavesEveryPreferenceInOrder()
    {
        // The prefs include an unknown name, "Mine", which must be kept, and a stored uH of true.
        LinkSession s({.prefs = "Mine\nkept\nPortCheck\ntrue\nuH\ntrue\n"});
        QVERIFY(s.waitForLinkUp());
        QVERIFY(!globals::m_uH);
        // Set before closing; the OnTop value read back below comes out true.
        globals::m_isFloat = true; // chosen for the next start
        s.window->move(20, 30);
        s.window->close();
        QTRY_VERIFY(s.window.isNull());

        // The file alternates name lines and value lines. The names are taken from the even lines,
        // and the loop bound leaves out a trailing line that has no value.
        const QList<QByteArray> lines = s.prefsFile().split('\n');
        QStringList names;
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            names << QString::fromUtf8(lines[i]);
        QCOMPARE(names, QStringList({"Mine", "PortCheck", "uH", "winLEFT", "winTOP", "NetStat", "NetPort", "NetIP",
                                     "Drop", "Decay", "Poll", "Port", "ShowToolTips", "HF200", "HF2K", "VHF200",
                                     "BarColor", "PeakHoldText", "OnTop", "aboutTOP", "aboutLEFT", "setupTOP",
                                     "setupLEFT"}));
        // Reloads the file from disk, so the values checked below are the ones that were saved.
        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral("VexloPrefs"));
        QCOMPARE(EasyPrefs::GetPrefString("Mine", ""), QStringLiteral("kept"));
        QCOMPARE(EasyPrefs::GetPrefString("PortCheck", ""), QStringLiteral("true"));
        QCOMPARE(EasyPrefs::GetPrefString("uH", ""), QStringLiteral("false"));
        QCOMPARE(EasyPrefs::GetPrefString("OnTop", ""), QStringLiteral("true"));
        QCOMPARE(EasyPrefs::GetPrefNumber("NetStat", -1), 0);
        QCOMPARE(EasyPrefs::GetPrefNumber("NetPort", -1), 2001);
        QCOMPARE(EasyPrefs::GetPrefNumber("Drop", -1), 7); // the meter reported SLOW
        QCOMPARE(EasyPrefs::GetPrefNumber("Decay", -1), 4);
        QCOMPARE(EasyPrefs::GetPrefNumber("Port", -1), 0);
        QCOMPARE(EasyPrefs::GetPrefString("HF2K", ""), QStringLiteral("Sensor2 = HF 2KW"));
        QCOMPARE(EasyPrefs::GetPrefNumber("aboutTOP", 0), -1);
        QCOMPARE(EasyPrefs::GetPrefNumber("winLEFT", -1), 20);
        QCOMPARE(EasyPrefs::GetPrefNumber("winTOP", -1), 30);
    }

    // Each row gives a mode, the serial ports on offer, the messages expected when the window
    // opens, and whether a client connection is expected.
    void openingReportsPortProblemsOnce_data()
    {
        QTest::addColumn<globals::Integer>("mode");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("clientConnecting");
        const QStringList none;
        const QStringList noPort{"System has no serial ports!  No way to communicate with Vexlo!"};
        const QStringList badPort{"Error opening serial port"};
        QTest::newRow("no serial port") << globals::StandAlone << none << noPort << false;
        QTest::newRow("server, no serial port") << globals::Server << none << noPort << false;
        QTest::newRow("client, no serial port: connects quietly") << globals::Client << none << QStringList() << true;
        QTest::newRow("port that does not open") << globals::StandAlone << QStringList{"/nonexistent/tty"} << badPort << false;
        QTest::newRow("server whose port does not open") << globals::Server << QStringList{"/nonexistent/tty"} << badPort << false;
        // For the "modem" entry, no port names are recorded and no link is made.
        QTest::newRow("modem: no link at all") << globals::Client << QStringList{"modem"} << QStringList() << false;
    }

    void openingReportsPortProblemsOnce()
    {
        QFETCH(globals::Integer, mode);
        QFETCH(QStringList, ports);
        QFETCH(QStringList, messages);
        QFETCH(bool, clientConnecting);
        LinkSession s({.mode = mode, .withMeter = false, .ports = ports});
        QCOMPARE(s.messages, messages);
        // With no ports, the port index is -1. Otherwise it is the first port.
        QCOMPARE(globals::m_Port, ports.isEmpty() ? -1 : 0);
        QCOMPARE(globals::m_PortCount, ports.size());
        QCOMPARE(globals::m_PortNames, ports.contains("modem") ? QStringList() : ports);
        QVERIFY(!s.window->Serial1->isOpen());
        // The timer runs even when no port could be opened.
        QVERIFY(s.window->Timer1->isActive());
        // Only the client row that connects has a socket address, which is localhost.
        QCOMPARE(s.window->Socket1->address(), clientConnecting ? QStringLiteral("127.0.0.1") : QString());
    }
};

// Each test builds and tears down its own session, so the declaration order does not matter here
// the way it does in the commands tests.
QTEST_MAIN(LinkTest)
#include "test_link.moc"
