// The setup window in both styles, on the real meter window: two fake meters on
// pseudo-terminals, loopback TCP peers, real widgets offscreen.

#include "Artefact.h"
#include "LinkSession.h"
#include "ReservedPort.h"
#include "TextFit.h"
#include "tests/support/ModalWatchdog.h"

#include "fakemeter/TcpMeter.h"

#include "core/Ui.h"
#include "info_windows/MessageWin.h"
#include "meter_window/RelaySocket.h"
#include "platform/AppInfo.h"
#include "platform/ModeTimer.h"
#include "setup_window/SetupWin.h"
#include "setup_window/SetupWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString titleEnd()
{
    return QStringLiteral(" Revision ") + platform::shortVersion();
}

// Waits for a connection to reach `server` (one that came in meanwhile counts).
bool connectionArrives(QTcpServer& server)
{
    return QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000);
}

SetupWindow* openSetup(QWidget* parent = nullptr)
{
    windows::hooks().showSetup(parent);
    return dynamic_cast<SetupWindow*>(windows::hooks().setupWindow());
}

// The visible restart notice, or nullptr.
MessageWindow* visibleNotice()
{
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        auto* box = qobject_cast<MessageWindow*>(w);
        if (box && box->isVisible() && !box->isClosed() && box->purpose() == MessageWindow::Purpose::RestartNotice)
            return box;
    }
    return nullptr;
}

// Clicks Apply; a restart notice that comes up is looked at by `onNotice` and
// acknowledged with its button. A notice left waiting fails the test by name.
struct ApplyResult {
    bool noticeShown = false;
    bool watchdogFired = false;
};
ApplyResult clickApply(SetupWindow* setup, std::function<void(MessageWindow*)> onNotice = {})
{
    ApplyResult result;
    auto answer = whenTrue([] { return visibleNotice() != nullptr; }, [&] {
        result.noticeShown = true;
        MessageWindow* notice = visibleNotice();
        if (onNotice)
            onNotice(notice);
        QTest::mouseClick(notice->MessageButton, Qt::LeftButton);
    });
    ModalWatchdog watchdog(QStringLiteral("the restart notice answered after Apply"), 8000);
    setup->ApplyBut->click();
    result.watchdogFired = watchdog.fired();
    return result;
}

void tick(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        box->click();
}

// Chooses the role in the network panel as a user would.
void chooseRole(SetupWindow* setup, globals::Integer mode, quint16 port, const QString& address = QString())
{
    tick(setup->NetworkCheck, mode != globals::StandAlone);
    if (mode == globals::Server)
        setup->serverButton->click();
    else if (mode == globals::Client)
        setup->clientButton->click();
    setup->NetPortField->setText(QString::number(port));
    if (!address.isNull())
        setup->IPField->setText(address);
}

QByteArray prefsFor(globals::Integer mode, quint16 port)
{
    return "NetStat\n" + QByteArray::number(mode) + "\nNetIP\n127.0.0.1\nNetPort\n" + QByteArray::number(port) + "\n";
}

// The version and the captions that a meter's answers to the link-up burst leave on the
// meter window, read from the meter's state: the burst asks for "P", "M", "N", "L" and
// "A" twice (each flips a setting and flips it back), steps the calibration up and down
// once, and gives the meter the window's decay and drop rates.
QStringList shownFrom(const MeterModel& m)
{
    auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); };
    auto pepAvg = [](bool pep) { return pep ? QStringLiteral("PEP") : QStringLiteral("AVG"); };
    const QStringList rates = {QStringLiteral("SLOW"), QStringLiteral("MED"), QStringLiteral("FAST")};
    return {QStringLiteral("Connected to Vexlo v") + QString::fromLatin1(m.version()),
            QStringLiteral("PEAK ") + onOff(m.peakHold()),
            QStringLiteral("PWR ") + pepAvg(m.ledPep()),
            QStringLiteral("PWR(ser) ") + pepAvg(m.serialPep()),
            QStringLiteral("DECAY ") + rates.value(m.decay() - 4),
            QStringLiteral("DROP ") + rates.value(m.drop() - 7),
            QStringLiteral("CAL ") + QString::number(m.calibration(m.activeSensor())),
            QStringLiteral("ALARM ") + onOff(m.alarmEnabled()),
            QStringLiteral("LED ") + onOff(m.ledOn())};
}

// The answers to the burst's last commands, "A" twice, which flip the meter's alarm
// switch and flip it back: once they are out, the meter's state is what `shownFrom`
// reads, no longer a step of the burst.
QByteArray lastBurstAnswers(const MeterModel& m)
{
    return m.alarmEnabled() ? "A0;A1;" : "A1;A0;";
}

// The same, as the meter window shows them.
QStringList shownOn(const MeterWindow* w)
{
    return {w->StatusText->text(),
            QStringLiteral("PEAK ") + w->PEAKbutton->text(),
            QStringLiteral("PWR ") + w->PWRbutton->text(),
            QStringLiteral("PWR(ser) ") + w->PWRSbutton->text(),
            QStringLiteral("DECAY ") + w->DECAYbutton->text(),
            QStringLiteral("DROP ") + w->DROPbutton->text(),
            QStringLiteral("CAL ") + w->CALstatetext->text(),
            QStringLiteral("ALARM ") + w->ALARMbutton->text(),
            QStringLiteral("LED ") + w->LEDbutton->text()};
}

} // namespace

class SetupWindowTest : public QObject {
    Q_OBJECT

    PtyMeter meterA;
    PtyMeter meterB;
    std::unique_ptr<LinkSession> session;

    // A run of the meter window with the system's ports `ports` (meter A alone unless said).
    MeterWindow* start(bool floating, globals::Integer mode = globals::StandAlone, const QByteArray& prefs = {},
                       std::optional<QStringList> ports = {}, bool listenOnAnyPort = false)
    {
        session.reset();
        session = std::make_unique<LinkSession>(SessionOptions{.floating = floating,
                                                               .mode = mode,
                                                               .prefs = prefs,
                                                               .withMeter = false,
                                                               .ports = ports.value_or(QStringList{meterA.portPath()}),
                                                               .listenOnAnyPort = listenOnAnyPort});
        setup_window::install();
        return session->window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(meterA.open());
        QVERIFY(meterB.open());
    }

    void init()
    {
        meterA.clearReceived();
        meterB.clearReceived();
        if (!meterA.isPlugged())
            meterA.replug();
    }

    void cleanup()
    {
        setup_window::close();
        session.reset();
    }

    // ---- layout and opening ----

    void layoutOfBothStyles_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("SetupWin") << false;
        QTest::newRow("SetupWinFloat") << true;
    }

    void layoutOfBothStyles()
    {
        QFETCH(bool, floating);
        MeterWindow* meter = start(floating);
        SetupWindow* setup = openSetup();
        QVERIFY(setup);
        QCOMPARE(setup->objectName(), floating ? QStringLiteral("SetupWinFloat") : QStringLiteral("SetupWin"));
        QCOMPARE(setup->windowTitle(), QStringLiteral("Setup"));
        QCOMPARE(setup->size(), QSize(522, 310));
        QCOMPARE(setup->minimumSize(), setup->maximumSize());
        QCOMPARE(bool(setup->windowFlags() & Qt::WindowStaysOnTopHint), floating);
        QVERIFY(!setup->parentWidget());

        // Window coordinates also for controls inside a group box; the twins differ in two widths.
        auto rect = [setup](QWidget* w) { return QRect(w->mapTo(setup, QPoint()), w->size()); };
        QCOMPARE(rect(setup->StaticText4), QRect(288, 191, floating ? 70 : 72, 20));
        QCOMPARE(rect(setup->ToolTipsCheck), QRect(280, 223, floating ? 113 : 111, 20));
        QCOMPARE(rect(setup->NetPortField), QRect(140, 203, 56, 22));
        QCOMPARE(rect(setup->BarColor[2]), QRect(289, 89, 20, 20));
        QCOMPARE(rect(setup->ApplyBut), QRect(454, 278, 60, 22));

        // Hidden controls, focus, fixed rows and texts.
        for (QWidget* hidden : {static_cast<QWidget*>(setup->PortCheck), static_cast<QWidget*>(setup->PortField),
                                static_cast<QWidget*>(setup->uHsetupbutton)})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(setup->uHsetupbutton->text(), QStringLiteral("\u00B5H Setup"));
        QCOMPARE(setup->RefreshPortsButton->focusPolicy(), Qt::NoFocus);
        QCOMPARE(setup->ApplyBut->focusPolicy(), Qt::StrongFocus);
        QStringList rows;
        for (int i = 0; i < setup->PollMenu->count(); ++i)
            rows << setup->PollMenu->itemText(i);
        QCOMPARE(rows, (QStringList{"10 ms", "20 ms", "30 ms", "40 ms", "50 ms", "100 ms"}));
        QCOMPARE(setup->VexloStatus->textFormat(), Qt::PlainText);

        // The two radio groups are apart: a bar colour leaves the role as it was.
        setup->BarColor[1]->click();
        QVERIFY(setup->serverButton->isChecked());
        QVERIFY(!setup->BarColor[0]->isChecked() && !setup->BarColor[2]->isChecked());
        // Nothing in the window carries a help tag.
        for (QWidget* w : setup->findChildren<QWidget*>())
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));

        // Every text fits its box in the application's faces and stands apart from its neighbours.
        QStringList misfits = textfit::offenders(setup);
        // The port menu's rows are the system's names, whatever their length.
        misfits.removeIf([](const QString& m) { return m.startsWith(QLatin1String("SerialPortMenu ")); });
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));

        saveArtefact(setup, setup->objectName());
        Q_UNUSED(meter);
    }

    void openingFillsEveryControl_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<qint64>("mode");
        for (bool floating : {false, true}) {
            const char* style = floating ? "floating" : "normal";
            QTest::addRow("%s, stand-alone", style) << floating << qint64(0);
            QTest::addRow("%s, CLIENT", style) << floating << qint64(1);
            QTest::addRow("%s, SERVER", style) << floating << qint64(2);
            QTest::addRow("%s, unknown mode 7", style) << floating << qint64(7);
        }
    }

    void openingFillsEveryControl()
    {
        QFETCH(bool, floating);
        QFETCH(qint64, mode);
        // A CLIENT finds nobody there; a SERVER listens on a port the system picks.
        ReservedPort refusing;
        MeterWindow* meter = start(floating, mode, prefsFor(mode, refusing.port()), {}, mode == globals::Server);
        if (mode == globals::StandAlone || mode == globals::Server)
            QVERIFY(session->waitForLinkUp());

        globals::NetworkIP = QStringLiteral(" 10.1.2.3 ");
        globals::NetworkPort = 4321;
        globals::m_pollRate = 3;
        globals::m_ShowToolTips = true;
        globals::m_PeakHoldText = true;
        globals::m_isFloat = !floating;
        globals::m_HF200text = QStringLiteral(" lead blank");
        globals::m_HF2Ktext = QStringLiteral("two");
        globals::m_VHF200text = QString();
        globals::m_BarColor = 2;
        globals::m_PortField = QStringLiteral("/dev/kept");
        meter->SETUPbutton->setToolTip(QStringLiteral("sentinel")); // help tags are not set again
        ui::setTextColor(meter->StatusText, QColor(0, 128, 0));
        meter->StatusText->setText(QStringLiteral("Connected to Vexlo v9.9"));
        const bool linkWasUp = globals::m_Connected;

        SetupWindow* setup = openSetup();
        QVERIFY(globals::mOpen);
        QVERIFY(!setup->mStartup);
        // The status line copied once, text and colour.
        QCOMPARE(setup->VexloStatus->text(), QStringLiteral("Connected to Vexlo v9.9"));
        QCOMPARE(ui::textColor(setup->VexloStatus), QColor(0, 128, 0));
        // The port row was selected quietly: no reopening, no probe, no message.
        QCOMPARE(setup->SerialPortMenu->count(), 1);
        QCOMPARE(setup->SerialPortMenu->currentIndex(), 0);
        QCOMPARE(meter->StatusText->text(), QStringLiteral("Connected to Vexlo v9.9"));
        QCOMPARE(globals::m_Connected, linkWasUp);
        QCOMPARE(meter->SETUPbutton->toolTip(), QStringLiteral("sentinel"));
        QVERIFY(session->messages.isEmpty());

        QCOMPARE(setup->IPField->text(), QStringLiteral(" 10.1.2.3 "));
        QCOMPARE(setup->NetPortField->text(), QStringLiteral("4321"));
        QCOMPARE(setup->PollMenu->currentIndex(), 3);
        QVERIFY(setup->ToolTipsCheck->isChecked());
        QVERIFY(setup->PeakHoldText->isChecked());
        QCOMPARE(setup->FloatCheck->isChecked(), !floating);
        QCOMPARE(setup->HF200text->text(), QStringLiteral(" lead blank"));
        QCOMPARE(setup->HF2Ktext->text(), QStringLiteral("two"));
        QCOMPARE(setup->VHF200text->text(), QString());
        QVERIFY(setup->BarColor[2]->isChecked() && !setup->BarColor[0]->isChecked());
        QCOMPARE(setup->PortField->text(), QStringLiteral("/dev/kept"));

        // The network panel presets itself from the link mode.
        const bool client = mode == globals::Client;
        QCOMPARE(setup->NetworkCheck->isChecked(), mode != globals::StandAlone);
        QCOMPARE(setup->clientButton->isChecked(), client);
        QCOMPARE(setup->serverButton->isChecked(), !client);
        QCOMPARE(setup->GroupBox2->isEnabled(), mode != globals::StandAlone);
        QCOMPARE(setup->IPField->isEnabled(), client);
        QCOMPARE(setup->IPText->isEnabled(), client);
        QCOMPARE(setup->SerialPortMenu->isEnabled(), !client);
        QCOMPARE(setup->RefreshPortsButton->isEnabled(), !client);
        QCOMPARE(setup->PollGroup->isEnabled(), !client);
        QCOMPARE(setup->PollMenu->isEnabled(), !client);

        // Unticking and ticking again restores the block; a disabled block takes no input.
        tick(setup->NetworkCheck, false);
        QVERIFY(!setup->IPField->isEnabled() && !setup->serverButton->isEnabled());
        QVERIFY(setup->SerialPortMenu->isEnabled() && setup->PollMenu->isEnabled());
        tick(setup->NetworkCheck, true);
        QCOMPARE(setup->IPField->isEnabled(), client);
        QCOMPARE(setup->PollMenu->isEnabled(), !client);
    }

    void storedValuesThatNameNoRow()
    {
        // An edited preferences file can hold any number; the opening selects nothing
        // for it, never reads past a list, and Apply keeps what it cannot read.
        MeterWindow* meter = start(false);
        globals::m_PortCount = 4; // more than the names listed at start
        globals::m_Port = 3;
        globals::m_pollRate = 9;
        globals::m_BarColor = 5;
        const int period = meter->Timer1->period();

        SetupWindow* setup = openSetup();
        QCOMPARE(setup->SerialPortMenu->count(), 1);
        QCOMPARE(setup->SerialPortMenu->currentIndex(), -1);
        QCOMPARE(setup->PollMenu->currentIndex(), -1);
        for (QRadioButton* b : setup->BarColor)
            QVERIFY(!b->isChecked());
        QVERIFY(clickApply(setup).watchdogFired == false);
        QCOMPARE(meter->Timer1->period(), period); // never a period of 0
        QCOMPARE(globals::m_pollRate, 9);
        QCOMPARE(globals::m_BarColor, 5);
        QCOMPARE(globals::m_Port, 3); // a menu without a selection keeps the chosen port
    }

    void buttonAndKeyOpenAndClose_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("normal") << false;
        QTest::newRow("floating") << true;
    }

    void buttonAndKeyOpenAndClose()
    {
        QFETCH(bool, floating);
        MeterWindow* meter = start(floating);

        // Key "S": the document style keeps the setup window as a window of its own.
        QTest::keyClick(meter, Qt::Key_S);
        SetupWindow* setup = dynamic_cast<SetupWindow*>(windows::hooks().setupWindow());
        QVERIFY(setup);
        QVERIFY(setup->isVisible());
        QCOMPARE(setup->parentWidget(), floating ? nullptr : static_cast<QWidget*>(meter));
        QVERIFY(setup->isWindow());
        QVERIFY(!setup->isModal());
        QPointer<SetupWindow> first = setup;
        QTest::keyClick(meter, Qt::Key_S);
        QVERIFY(!globals::mOpen);
        QTRY_VERIFY(!first);

        // SETUP shows it, and again brings the same window without filling it anew.
        meter->SETUPbutton->click();
        setup = dynamic_cast<SetupWindow*>(windows::hooks().setupWindow());
        QVERIFY(setup && setup->isVisible());
        setup->HF200text->setText(QStringLiteral("typed, not applied"));
        meter->SETUPbutton->click();
        QCOMPARE(dynamic_cast<SetupWindow*>(windows::hooks().setupWindow()), setup);
        QCOMPARE(setup->HF200text->text(), QStringLiteral("typed, not applied"));
        setup->CloseBut->click();
        QVERIFY(!globals::mOpen);
        QCOMPARE(globals::m_HF200text, QStringLiteral("Sensor1 = HF 200W"));
    }

    void floatingStyleTakesFocusOnPress_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("normal") << false;
        QTest::newRow("floating") << true;
    }

    void floatingStyleTakesFocusOnPress()
    {
        QFETCH(bool, floating);
        MeterWindow* meter = start(floating);
        SetupWindow* setup = openSetup();
        meter->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), meter);
        QTest::mousePress(setup->VexloStatus, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(setup->VexloStatus, Qt::LeftButton, {}, QPoint(3, 3));
        if (floating) {
            QTRY_COMPARE(QApplication::activeWindow(), setup);
        } else {
            QTest::qWait(50);
            QCOMPARE(QApplication::activeWindow(), meter);
        }
    }

    void positionIsStoredAndKeptOnScreen()
    {
        start(false);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        globals::m_setupLeft = -1;
        globals::m_setupTop = 40;
        SetupWindow* setup = openSetup();
        QCOMPARE(setup->pos(), QPoint(window_base::firstPlacement(setup->size()).x(), 40));
        setup->move(120, 90);
        setup->CloseBut->click();
        QCOMPARE(globals::m_setupLeft, 120);
        QCOMPARE(globals::m_setupTop, 90);

        globals::m_setupLeft = 100000;
        globals::m_setupTop = std::numeric_limits<globals::Integer>::max();
        setup = openSetup();
        // Brought onto the screen whole, frame included.
        const QSize frame = setup->frameGeometry().size();
        QCOMPARE(setup->pos(), QPoint(screen.width() - frame.width(), screen.height() - frame.height()));
    }

    // ---- serial port choice ----

    void portChangeMovesTheLink()
    {
        MeterWindow* meter = start(false, globals::StandAlone, {}, QStringList{meterA.portPath(), meterB.portPath()});
        QVERIFY(session->waitForLinkUp());
        SetupWindow* setup = openSetup();
        QCOMPARE(setup->SerialPortMenu->count(), 2);

        meterB.clearReceived();
        setup->SerialPortMenu->setCurrentIndex(1);
        // At once: both status lines red, the link down, the probe on the new port.
        const QString notFound = QStringLiteral("Vexlo Not Found on ") + meterB.portPath();
        QCOMPARE(setup->VexloStatus->text(), notFound);
        QCOMPARE(meter->StatusText->text(), notFound);
        QCOMPARE(ui::textColor(setup->VexloStatus), ui::statusRed);
        QCOMPARE(ui::textColor(meter->StatusText), ui::statusRed);
        QCOMPARE(globals::m_Port, 1);
        QCOMPARE(meter->attachedSerialPort(), meterB.portPath());
        QVERIFY(meter->Serial1->isOpen());
        QVERIFY(meterB.waitForReceived(";"));

        // The meter on the new port answers: both lines green with its version.
        QVERIFY(session->waitForLinkUp());
        QTRY_VERIFY(setup->VexloStatus->text().startsWith(QStringLiteral("Connected to Vexlo v")));
        QCOMPARE(ui::textColor(setup->VexloStatus), ui::statusGreen);
        QCOMPARE(meter->StatusText->text(), setup->VexloStatus->text());

        // Cancel keeps the port; the next opening lists the start-up ports again.
        setup->CloseBut->click();
        QCOMPARE(globals::m_Port, 1);
        QCOMPARE(meter->attachedSerialPort(), meterB.portPath());
        session->window->close();
        QTRY_VERIFY(session->window.isNull());
        QVERIFY(session->prefsFile().contains("Port\n1\n"));
    }

    void portChangeFailures_data()
    {
        QTest::addColumn<QString>("secondPort");
        QTest::addColumn<bool>("listedNow");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("probed");
        QTest::newRow("port gone since the rows were filled") << QStringLiteral("/nonexistent/ttyGone") << false
                                                               << QStringLiteral("Port does not exist") << false;
        QTest::newRow("port that does not open") << QStringLiteral("/nonexistent/ttyDead") << true
                                                 << QStringLiteral("Unable to open serial port /nonexistent/ttyDead")
                                                 << true;
    }

    void portChangeFailures()
    {
        QFETCH(QString, secondPort);
        QFETCH(bool, listedNow);
        QFETCH(QString, message);
        QFETCH(bool, probed);
        MeterWindow* meter = start(false, globals::StandAlone, {}, QStringList{meterA.portPath(), secondPort});
        QVERIFY(session->waitForLinkUp());
        SetupWindow* setup = openSetup();
        if (!listedNow)
            platform::setSerialPortNamesOverride(QStringList{meterA.portPath()});
        const QString statusBefore = meter->StatusText->text();

        setup->SerialPortMenu->setCurrentIndex(1);
        QCOMPARE(session->messages, QStringList{message});
        QCOMPARE(globals::m_Port, 1);
        QVERIFY(!meter->Serial1->isOpen()); // the old port is closed either way
        QCOMPARE(globals::m_Connected, !probed);
        const QString expected = probed ? QStringLiteral("Vexlo Not Found on ") + secondPort : statusBefore;
        QCOMPARE(meter->StatusText->text(), expected);
        QCOMPARE(setup->SerialPortMenu->currentIndex(), 1);
    }

    void refreshRunsThePortChangeOnce()
    {
        // Row 0 stays selected, which a menu reports as no change at all: the port is
        // still closed, reopened and probed, exactly once.
        const QString dead = QStringLiteral("/nonexistent/ttyRefresh");
        start(false, globals::StandAlone, {}, QStringList{dead});
        QCOMPARE(session->messages, QStringList{"Error opening serial port"});
        session->messages.clear();
        SetupWindow* setup = openSetup();
        setup->RefreshPortsButton->click();
        QCOMPARE(session->messages, QStringList{"Unable to open serial port " + dead});

        // The rows follow the system's list now; the next opening shows the start list.
        platform::setSerialPortNamesOverride(QStringList{dead, meterA.portPath(), meterB.portPath()});
        setup->RefreshPortsButton->click();
        QCOMPARE(setup->SerialPortMenu->count(), 3);
        QCOMPARE(setup->SerialPortMenu->currentIndex(), 0);
        setup->CloseBut->click();
        setup = openSetup();
        QCOMPARE(setup->SerialPortMenu->count(), 1);
    }

    void reopeningUsesThePortLastAttached()
    {
        // The ports were renumbered and Refresh moved the link to what now stands at the
        // chosen index; unticking the network box and Apply open that port, not the name
        // the start-up list had there.
        MeterWindow* meter = start(false, globals::StandAlone, {}, QStringList{meterA.portPath(), meterB.portPath()});
        QVERIFY(session->waitForLinkUp());
        SetupWindow* setup = openSetup();
        platform::setSerialPortNamesOverride(QStringList{meterB.portPath(), meterA.portPath()});
        setup->RefreshPortsButton->click();
        QCOMPARE(meter->attachedSerialPort(), meterB.portPath());
        QVERIFY(session->waitForLinkUp());
        tick(setup->NetworkCheck, true);
        tick(setup->NetworkCheck, false);
        clickApply(setup);
        QCOMPARE(meter->attachedSerialPort(), meterB.portPath());
        QVERIFY(meter->Serial1->isOpen());

        // An unplug and the retry that follows come back to the same port.
        meterB.unplug();
        QTRY_VERIFY(!meter->Serial1->isOpen());
        meterB.replug();
        meterB.clearReceived();
        QTRY_VERIFY_WITH_TIMEOUT(meter->Serial1->isOpen(), 5000);
        QCOMPARE(meter->attachedSerialPort(), meterB.portPath());
        QVERIFY(meterB.waitForReceived(";"));
    }

    // ---- network roles ----

    void applyRoles_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("samePort");
        QTest::addColumn<bool>("peerKept"); // the connection of the old role survives
        QTest::addColumn<QString>("address");
        struct Row {
            const char* name;
            qint64 from, to;
            bool samePort, peerKept;
            const char* address = "127.0.0.1";
        };
        const Row rows[] = {
            {"stand-alone again", 0, 0, true, false},
            {"stand-alone to SERVER", 0, 2, true, false},
            {"stand-alone to CLIENT", 0, 1, true, false},
            {"SERVER to stand-alone drops the client", 2, 0, true, false},
            {"SERVER again, same port, keeps the client", 2, 2, true, true},
            {"SERVER again, new port", 2, 2, false, false},
            {"SERVER to CLIENT", 2, 1, false, false},
            {"CLIENT to stand-alone", 1, 0, true, false},
            {"CLIENT to SERVER", 1, 2, false, false},
            {"CLIENT again, same server, keeps the connection", 1, 1, true, true},
            {"CLIENT again, new port", 1, 1, false, false},
            {"CLIENT again, new address", 1, 1, true, false, "127.0.0.2"},
        };
        for (bool floating : {false, true})
            for (const Row& r : rows)
                QTest::addRow("%s, %s", floating ? "floating" : "normal", r.name)
                    << floating << r.from << r.to << r.samePort << r.peerKept << QString::fromLatin1(r.address);
    }

    void applyRoles()
    {
        QFETCH(bool, floating);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(bool, samePort);
        QFETCH(bool, peerKept);
        QFETCH(QString, address);
        // Both numbers are chosen before the copy starts (Apply compares them), and held
        // until the copy or a test server listens on them.
        const ReservedPort oldReserved(ReservedPort::Listener::Application);
        const ReservedPort newReserved(ReservedPort::Listener::Application);
        const quint16 oldPort = oldReserved.port();

        // The old role with its peer: a test server for a CLIENT, a test client for a SERVER.
        QTcpServer remoteServer;
        QTcpSocket remoteClient;
        if (from == globals::Client)
            QVERIFY(remoteServer.listen(QHostAddress::LocalHost, oldPort));
        MeterWindow* meter = start(floating, from, prefsFor(from, oldPort));
        QPointer<QTcpSocket> accepted;
        if (from == globals::Client) {
            QVERIFY(connectionArrives(remoteServer));
            accepted = remoteServer.nextPendingConnection();
            QTRY_VERIFY(meter->Socket1->IsConnected());
        } else if (from == globals::Server) {
            remoteClient.connectToHost(QHostAddress::LocalHost, oldPort);
            QVERIFY(remoteClient.waitForConnected(5000));
            QTRY_VERIFY(meter->Socket1->IsConnected());
        }

        const quint16 newPort = samePort ? oldPort : newReserved.port();
        QTcpServer newServer;
        if (to == globals::Client && !peerKept)
            QVERIFY(newServer.listen(QHostAddress(address), newPort));

        SetupWindow* setup = openSetup();
        chooseRole(setup, to, newPort, u' ' + address + u' ');
        const ApplyResult applied = clickApply(setup);
        QVERIFY(!applied.watchdogFired);
        QVERIFY(!globals::mOpen);
        QVERIFY(session->messages.isEmpty());

        QCOMPARE(globals::networkStatus, to);
        QCOMPARE(globals::NetworkPort, newPort);
        QCOMPARE(globals::NetworkIP, u' ' + address + u' ');
        const char* titles[] = {"Quillmar Vexlo", "Quillmar Vexlo - Client", "Quillmar Vexlo - Server"};
        QCOMPARE(meter->windowTitle(), QString::fromLatin1(titles[to]) + titleEnd());

        // The old role's peer: kept, or its connection ended.
        if (from == globals::Server) {
            if (peerKept) {
                QTest::qWait(100);
                QCOMPARE(remoteClient.state(), QAbstractSocket::ConnectedState);
                QVERIFY(meter->Socket1->IsConnected());
            } else {
                QTRY_COMPARE(remoteClient.state(), QAbstractSocket::UnconnectedState);
            }
        } else if (from == globals::Client) {
            if (peerKept) {
                QTest::qWait(100);
                QVERIFY(accepted && accepted->state() == QAbstractSocket::ConnectedState);
                QVERIFY(!remoteServer.hasPendingConnections());
            } else {
                QTRY_VERIFY(!accepted || accepted->state() == QAbstractSocket::UnconnectedState);
            }
        }

        // The new role at work.
        if (to == globals::StandAlone) {
            QVERIFY(!meter->Socket1->IsListening());
            QVERIFY(!meter->Socket1->IsConnected());
        } else if (to == globals::Server && !peerKept) {
            QTRY_VERIFY(meter->Socket1->IsListening());
            QCOMPARE(meter->Socket1->listeningPort(), newPort);
            QTcpSocket newClient;
            newClient.connectToHost(QHostAddress::LocalHost, newPort);
            QVERIFY(newClient.waitForConnected(5000));
            QTRY_VERIFY(meter->Socket1->IsConnected());
        } else if (to == globals::Client && !peerKept) {
            QVERIFY(connectionArrives(newServer)); // at once, trimmed address
            QTRY_VERIFY(meter->Socket1->IsConnected());
        }
        // Stand-alone and SERVER use the local meter; a copy that started as CLIENT
        // attaches the port of the menu's selection first.
        if (to != globals::Client) {
            QCOMPARE(meter->attachedSerialPort(), meterA.portPath());
            QVERIFY(meter->Serial1->isOpen());
        }
    }

    void bytesOfAnOldRoleNeverReachTheParser()
    {
        // A CLIENT switched to another server: what the old server still sends is not
        // the meter's any more.
        QTcpServer oldServer, newServer;
        QVERIFY(oldServer.listen(QHostAddress::LocalHost, 0));
        const quint16 oldPort = oldServer.serverPort();
        MeterWindow* meter = start(false, globals::Client, prefsFor(globals::Client, oldPort));
        QVERIFY(connectionArrives(oldServer));
        QTcpSocket* old = oldServer.nextPendingConnection();
        QTRY_VERIFY(meter->Socket1->IsConnected());
        QVERIFY(newServer.listen(QHostAddress::LocalHost, 0));
        const quint16 newPort = newServer.serverPort();

        SetupWindow* setup = openSetup();
        chooseRole(setup, globals::Client, newPort);
        // Already in the client's socket, not yet read, when the role changes.
        old->write("V4.2;V4.2;");
        QVERIFY(old->flush());
        clickApply(setup);
        QVERIFY(connectionArrives(newServer));
        QTest::qWait(200);
        QVERIFY(!globals::m_Connected); // any ";" parsed would have brought the link up
        QVERIFY(globals::m_vexlodata.isEmpty());
    }

    void leavingTheNetworkGivesUpAPendingConnect()
    {
        // A server whose accept queue is full leaves a new connection attempt waiting.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0);
        QVERIFY(::listen(fd, 0) == 0);
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
        const quint16 port = ntohs(addr.sin_port);
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        QTest::qWait(100);

        MeterWindow* meter = start(false, globals::Client, prefsFor(globals::Client, port));
        QTest::qWait(200);
        const auto attempts = meter->Socket1->findChildren<QTcpSocket*>();
        QCOMPARE(attempts.size(), 1);
        if (attempts[0]->state() != QAbstractSocket::ConnectingState) {
            ::close(fd);
            QSKIP("this system's accept queue did not hold the attempt back");
        }
        QPointer<QTcpSocket> attempt = attempts[0];

        SetupWindow* setup = openSetup();
        tick(setup->NetworkCheck, false);
        clickApply(setup);
        QTRY_VERIFY(!attempt); // given up, and gone
        // Nothing in the queue is let through, and no new attempt is started.
        ::close(fd);
        QTest::qWait(200);
        QVERIFY(meter->Socket1->findChildren<QTcpSocket*>().isEmpty());
        QVERIFY(!meter->Socket1->IsConnected());
    }

    void badPortOrAddressIsRefused_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        const QString portMessage = QStringLiteral("Port must be a number from 1 to 65535");
        for (bool floating : {false, true}) {
            const char* style = floating ? "floating" : "normal";
            QTest::addRow("%s, port 0", style) << floating << qint64(2) << "0" << "127.0.0.1" << portMessage;
            QTest::addRow("%s, port 65536", style) << floating << qint64(2) << "65536" << "127.0.0.1" << portMessage;
            QTest::addRow("%s, port -5", style) << floating << qint64(1) << "-5" << "127.0.0.1" << portMessage;
            QTest::addRow("%s, letters", style) << floating << qint64(1) << "abc" << "127.0.0.1" << portMessage;
            QTest::addRow("%s, empty port", style) << floating << qint64(2) << "" << "127.0.0.1" << portMessage;
            QTest::addRow("%s, empty address", style) << floating << qint64(1) << "2001" << "   "
                                                      << QStringLiteral("Server IP must not be empty");
        }
    }

    void badPortOrAddressIsRefused()
    {
        QFETCH(bool, floating);
        QFETCH(qint64, mode);
        QFETCH(QString, port);
        QFETCH(QString, address);
        QFETCH(QString, message);
        MeterWindow* meter = start(floating);
        const QString title = meter->windowTitle();
        SetupWindow* setup = openSetup();
        chooseRole(setup, mode, 0, address);
        setup->NetPortField->setText(port);
        setup->PollMenu->setCurrentIndex(5);
        tick(setup->FloatCheck, !floating); // would show the restart notice if applied

        const ApplyResult applied = clickApply(setup);
        QVERIFY(!applied.noticeShown);
        QCOMPARE(session->messages, QStringList{message});
        QVERIFY(globals::mOpen);
        QVERIFY(setup->isVisible());
        QCOMPARE(globals::networkStatus, globals::StandAlone);
        QCOMPARE(globals::m_isFloat, floating);
        QCOMPARE(globals::m_pollRate, 0);
        QCOMPARE(globals::NetworkPort, 2001);
        QCOMPARE(meter->windowTitle(), title);
        QVERIFY(!meter->Socket1->IsListening());
    }

    void portFieldIsReadAsANumber_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("fraction dropped") << true << "2001.9" << qint64(2001);
        QTest::newRow("letters after the number") << true << "80x" << qint64(80);
        // With the network off nothing is refused, and a port the relay could not use
        // is not kept.
        QTest::newRow("network off, letters") << false << "abc" << qint64(2001);
        QTest::newRow("network off, good port") << false << "3000" << qint64(3000);
    }

    void portFieldIsReadAsANumber()
    {
        QFETCH(bool, network);
        QFETCH(QString, text);
        QFETCH(qint64, stored);
        start(false);
        SetupWindow* setup = openSetup();
        tick(setup->NetworkCheck, network);
        setup->NetPortField->setText(text);
        setup->IPField->setText(QStringLiteral("127.0.0.1"));
        clickApply(setup);
        QVERIFY(session->messages.isEmpty());
        QCOMPARE(globals::NetworkPort, stored);
        if (network) {
            QCOMPARE(session->window->Socket1->port(), stored);
            QTRY_VERIFY(session->window->Socket1->IsListening() || !session->messages.isEmpty());
        }
    }

    void listenFailureOnApplyIsReportedOncePerApply()
    {
        QTcpServer busy1, busy2;
        QVERIFY(busy1.listen(QHostAddress::Any, 0));
        QVERIFY(busy2.listen(QHostAddress::Any, 0));
        start(false);
        SetupWindow* setup = openSetup();
        chooseRole(setup, globals::Server, busy1.serverPort());
        clickApply(setup);
        QCOMPARE(session->messages.size(), 1);
        QVERIFY(session->messages[0].startsWith("Unable to listen on network port " + QString::number(busy1.serverPort())));

        // Calm retries report nothing more; a new Apply on another busy port does. The
        // retry timer's action is run here, twice, rather than waited for.
        for (int retry = 0; retry < 2; ++retry) {
            session->window->Socket1->Listen();
            QVERIFY(!session->window->Socket1->IsListening());
        }
        QCOMPARE(session->messages.size(), 1);
        setup = openSetup();
        chooseRole(setup, globals::Server, busy2.serverPort());
        clickApply(setup);
        QCOMPARE(session->messages.size(), 2);
        QVERIFY(session->messages[1].startsWith("Unable to listen on network port " + QString::number(busy2.serverPort())));
    }

    void clientCopyLeavingTheNetworkOpensTheMenusPortQuietly_data()
    {
        QTest::addColumn<bool>("untickFirst");
        QTest::newRow("box unticked, then Apply") << true;
        QTest::newRow("SERVER applied") << false;
    }

    void clientCopyLeavingTheNetworkOpensTheMenusPortQuietly()
    {
        // A copy that started as CLIENT has no serial port attached: leaving the network
        // attaches the menu's port. One that does not open is not reported, whichever
        // way the copy leaves, as for a copy that started with its own meter; it is
        // looked for again once the copy polls its own meter.
        QFETCH(bool, untickFirst);
        ReservedPort refusing;
        const ReservedPort serverPort(ReservedPort::Listener::Application);
        MeterWindow* meter = start(false, globals::Client, prefsFor(globals::Client, refusing.port()));
        QVERIFY(meter->attachedSerialPort().isEmpty());
        meterA.unplug();
        SetupWindow* setup = openSetup();
        if (untickFirst) {
            tick(setup->NetworkCheck, false);
            QCOMPARE(meter->attachedSerialPort(), meterA.portPath());
            QCOMPARE(globals::networkStatus, globals::Client); // only Apply changes the role
        } else {
            chooseRole(setup, globals::Server, serverPort.port());
        }
        clickApply(setup);
        QCOMPARE(globals::networkStatus, untickFirst ? globals::StandAlone : globals::Server);
        QCOMPARE(meter->attachedSerialPort(), meterA.portPath());
        QVERIFY(!meter->Serial1->isOpen());
        QCOMPARE(meter->StatusText->text(), QStringLiteral("Looking for a Vexlo..."));

        meterA.replug();
        QVERIFY(session->waitForLinkUp());
        QVERIFY(meter->Serial1->isOpen());
        QVERIFY2(session->messages.isEmpty(), qPrintable(session->messages.join(u'\n')));
    }

    void clientCopyWithoutStartListOpensNothingWhenLeavingTheNetwork()
    {
        // The chosen port named "modem" left the start-up list empty: leaving the network
        // finds no port at the chosen index, so nothing is attached, opened or reported.
        ReservedPort refusing;
        MeterWindow* meter = start(false, globals::Client, prefsFor(globals::Client, refusing.port()), QStringList{"modem"});
        QVERIFY(globals::m_PortNames.isEmpty());
        SetupWindow* setup = openSetup();
        tick(setup->NetworkCheck, false);
        clickApply(setup);
        QCOMPARE(globals::networkStatus, globals::StandAlone);
        QVERIFY(session->messages.isEmpty());
        QVERIFY(meter->attachedSerialPort().isEmpty());
        QVERIFY(!meter->Serial1->isOpen());
    }

    void roleChangeShowsTheMeterNowBehindTheWindow_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("anotherMeter");
        // A CLIENT applied again to another server: that server's address, and whether it
        // listens on the first one's port number.
        QTest::addColumn<QString>("secondAddress");
        QTest::addColumn<bool>("samePort");
        const QString loopback = QStringLiteral("127.0.0.1");
        QTest::newRow("CLIENT to stand-alone") << false << qint64(1) << qint64(0) << true << loopback << true;
        QTest::newRow("CLIENT to SERVER") << false << qint64(1) << qint64(2) << true << loopback << true;
        QTest::newRow("floating, CLIENT to stand-alone") << true << qint64(1) << qint64(0) << true << loopback << true;
        QTest::newRow("floating, CLIENT to SERVER") << true << qint64(1) << qint64(2) << true << loopback << true;
        QTest::newRow("stand-alone to CLIENT") << false << qint64(0) << qint64(1) << true << loopback << true;
        QTest::newRow("CLIENT again, same address, another port")
            << false << qint64(1) << qint64(1) << true << loopback << false;
        QTest::newRow("CLIENT again, another address, same port")
            << false << qint64(1) << qint64(1) << true << QStringLiteral("127.0.0.2") << true;
        // The same meter stays behind the window: its link is not taken down.
        QTest::newRow("stand-alone to SERVER, the same local meter")
            << false << qint64(0) << qint64(2) << false << loopback << true;
        QTest::newRow("CLIENT again, the same server") << false << qint64(1) << qint64(1) << false << loopback << true;
    }

    void roleChangeShowsTheMeterNowBehindTheWindow()
    {
        // Meters that differ in every setting the window shows: the local one on meter
        // A's port, and those relayed by SERVERs that the test plays. Whichever role the
        // window leaves for another meter, it shows at once that it looks for that meter,
        // and ends up showing its version and captions; a local meter is brought up with
        // the probe and the whole burst. A role that keeps the meter keeps it shown.
        QFETCH(bool, floating);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(bool, anotherMeter);
        QFETCH(QString, secondAddress);
        QFETCH(bool, samePort);
        const MeterModel localAsItWas = meterA.model();
        const auto restoreLocal = qScopeGuard([&] { meterA.model() = localAsItWas; });
        MeterModel& local = meterA.model();
        local.setVersion("2.05");
        local.setPeakHold(true);
        local.setLedPep(false);
        local.setSerialPep(false);
        local.setLedOn(false);
        local.setAlarmEnabled(true); // no power, so it never trips
        local.setCalibration(local.activeSensor(), 1234);
        local.setDecay(6); // the burst gives it the window's rates
        local.setDrop(9);
        TcpMeter relayed;
        relayed.model().setDecay(5);
        relayed.model().setDrop(8);
        TcpMeter second;
        second.model().setVersion("1.07");
        second.model().setPeakHold(true);
        second.model().setLedOn(false);
        second.model().setDecay(6);
        second.model().setDrop(9);
        const bool secondServer = from == globals::Client && to == globals::Client && anotherMeter;
        if (secondServer) {
            // The first server is bound to 127.0.0.1 alone, so a second loopback address
            // can take its port number; one taken there already is tried once more.
            bool listening = false;
            for (int attempt = 0; attempt < 3 && !listening; ++attempt) {
                QVERIFY(relayed.listen(QHostAddress::LocalHost));
                listening = second.listen(QHostAddress(secondAddress), samePort ? relayed.port() : 0);
            }
            QVERIFY2(listening, qPrintable(second.errorString()));
            QCOMPARE(second.port() == relayed.port(), samePort);
        } else {
            QVERIFY(relayed.listen(QHostAddress::LocalHost));
        }
        QVERIFY(shownFrom(relayed.model()) != shownFrom(local));
        QVERIFY(shownFrom(second.model()) != shownFrom(relayed.model()));

        const ReservedPort serverPort(ReservedPort::Listener::Application);
        meterA.clearSent();
        MeterWindow* meter = start(floating, from, prefsFor(from, relayed.port()));
        MeterLink& meterBefore = from == globals::Client ? static_cast<MeterLink&>(relayed) : meterA;
        QVERIFY(meterBefore.waitForSent(lastBurstAnswers(meterBefore.model())));
        QTRY_COMPARE_WITH_TIMEOUT(shownOn(meter), shownFrom(meterBefore.model()), 5000);

        MeterLink& meterAfter = to != globals::Client ? static_cast<MeterLink&>(meterA)
                                : secondServer        ? static_cast<MeterLink&>(second)
                                                      : static_cast<MeterLink&>(relayed);
        const auto speakAgain = qScopeGuard([&] { meterAfter.setSilent(false); });
        meterAfter.setSilent(true);
        meterA.clearReceived();
        meterA.clearSent();
        SetupWindow* setup = openSetup();
        if (to == globals::Client)
            chooseRole(setup, to, secondServer ? second.port() : relayed.port(),
                       secondServer ? secondAddress : QStringLiteral("127.0.0.1"));
        else
            chooseRole(setup, to, serverPort.port(), QStringLiteral("127.0.0.1"));
        QVERIFY(!clickApply(setup).watchdogFired);
        QCOMPARE(globals::networkStatus, to);
        if (!anotherMeter) {
            QCOMPARE(shownOn(meter), shownFrom(meterAfter.model()));
            QCOMPARE(ui::textColor(meter->StatusText), ui::statusGreen);
            QVERIFY(globals::m_Connected);
            QVERIFY(session->messages.isEmpty());
            return;
        }
        // Before the new meter says a word, nothing the old one reported stays: the old
        // meter's "Connected" would otherwise stand until its captions are overwritten.
        QCOMPARE(meter->StatusText->text(), to == globals::Client ? QStringLiteral("Looking for a Vexlo on network..")
                                                                  : QStringLiteral("Looking for a Vexlo..."));
        QCOMPARE(ui::textColor(meter->StatusText), ui::statusRed);
        meterAfter.setSilent(false);

        if (to != globals::Client) {
            // The probe, then the whole burst; it gives the meter the window's decay and
            // drop rates, which its answers then show.
            const QByteArray burst = "VVVPPMMNN5588+-LLAA";
            QVERIFY2(meterA.waitForReceived(burst), meterA.received().constData());
            QVERIFY2(meterA.received().indexOf(';') < meterA.received().indexOf(burst), meterA.received().constData());
        }
        QVERIFY(meterAfter.waitForSent(lastBurstAnswers(meterAfter.model())));
        QTRY_COMPARE_WITH_TIMEOUT(shownOn(meter), shownFrom(meterAfter.model()), 5000);
        QCOMPARE(ui::textColor(meter->StatusText), ui::statusGreen);
        QCOMPARE(globals::m_version, QString::fromLatin1(meterAfter.model().version()));
        QVERIFY(session->messages.isEmpty());
    }

    // ---- poll rate, descriptions, bar colour ----

    void pollRowsGivePeriods_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("period");
        QTest::newRow("\"10 ms\" gives 40 ms") << 0 << 40;
        QTest::newRow("\"20 ms\"") << 1 << 50;
        QTest::newRow("\"30 ms\"") << 2 << 60;
        QTest::newRow("\"40 ms\"") << 3 << 70;
        QTest::newRow("\"50 ms\"") << 4 << 80;
        QTest::newRow("\"100 ms\"") << 5 << 100;
    }

    void pollRowsGivePeriods()
    {
        QFETCH(int, row);
        QFETCH(int, period);
        MeterWindow* meter = start(row % 2 == 1, globals::StandAlone, "Poll\n5\n");
        QVERIFY(session->waitForLinkUp());
        QCOMPARE(meter->Timer1->period(), 100);

        SetupWindow* setup = openSetup();
        setup->PollMenu->setCurrentIndex(row);
        // Late in a countdown: a restarted one has almost its whole period left, less the
        // time Apply took (long on a loaded machine); one left alone has less than before
        // (no event runs between the two readings), below 25 less that same time.
        QVERIFY(QTest::qWaitFor([&] { return meter->Timer1->remainingTime() < 25; }, 2000));
        const int before = meter->Timer1->remainingTime();
        QElapsedTimer applying;
        applying.start();
        clickApply(setup);
        const int after = meter->Timer1->remainingTime();
        const int applyMs = int(applying.elapsed());
        QCOMPARE(meter->Timer1->period(), period);
        QCOMPARE(globals::m_pollRate, row);
        QVERIFY(meter->Timer1->isActive());
        const QString readings = QStringLiteral("%1 then %2, Apply took %3 ms").arg(before).arg(after).arg(applyMs);
        if (period == 100)
            QVERIFY2(after <= before, qPrintable(readings));
        else
            QVERIFY2(after >= period - 10 - applyMs, qPrintable(readings));
    }

    void pollChangeLeavesAStoppedTimerStopped()
    {
        // During an alarm or the link-up burst the poll timer is stopped; Apply gives it
        // the new period and leaves it to whoever stopped it to start it again.
        MeterWindow* meter = start(false);
        QVERIFY(session->waitForLinkUp());
        meter->Timer1->setMode(platform::ModeTimer::Off);
        SetupWindow* setup = openSetup();
        setup->PollMenu->setCurrentIndex(4);
        clickApply(setup);
        QCOMPARE(meter->Timer1->period(), 80);
        QVERIFY(!meter->Timer1->isActive());
    }

    void descriptionsAndBarColour_data()
    {
        QTest::addColumn<QString>("sensorType");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("label");
        QTest::newRow("no status record yet") << "" << 1 << "designed";
        QTest::newRow("sensor 0") << "0" << 0 << " new HF200";
        QTest::newRow("sensor 1") << "1" << 2 << "new HF2K";
        QTest::newRow("sensor 2, emptied") << "2" << 1 << "";
        QTest::newRow("unknown sensor") << "9" << 0 << "designed";
    }

    void descriptionsAndBarColour()
    {
        QFETCH(QString, sensorType);
        QFETCH(int, colour);
        QFETCH(QString, label);
        MeterWindow* meter = start(false);
        meter->SensorTypeText->setText(QStringLiteral("designed"));
        globals::m_SensorType = sensorType;
        globals::m_BarColor = colour == 0 ? 2 : 0;

        SetupWindow* setup = openSetup();
        setup->HF200text->setText(QStringLiteral(" new HF200"));
        setup->HF2Ktext->setText(QStringLiteral("new HF2K"));
        setup->VHF200text->clear();
        setup->BarColor[colour]->click();
        clickApply(setup);
        QCOMPARE(globals::m_HF200text, QStringLiteral(" new HF200"));
        QCOMPARE(globals::m_HF2Ktext, QStringLiteral("new HF2K"));
        QCOMPARE(globals::m_VHF200text, QString());
        QCOMPARE(meter->SensorTypeText->text(), label);
        QCOMPARE(globals::m_BarColor, colour);
    }

    // ---- restart notice ----

    void restartNoticeWhenTheStyleDiffers_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("normal") << false << false;
        QTest::newRow("floating") << true << false;
        QTest::newRow("normal, alarm standing") << false << true;
        QTest::newRow("floating, alarm standing") << true << true;
    }

    void restartNoticeWhenTheStyleDiffers()
    {
        QFETCH(bool, floating);
        QFETCH(bool, alarm);
        MeterWindow* meter = start(floating);
        QVERIFY(session->waitForLinkUp());
        // A standing alarm stops the polls; one left running would soon bring a status
        // record that ends the alarm.
        globals::m_Alarm = alarm;
        if (alarm)
            meter->Timer1->setMode(platform::ModeTimer::Off);

        SetupWindow* setup = openSetup();
        setup->move(100, 50);
        setup->PollMenu->setCurrentIndex(2);
        tick(setup->FloatCheck, !floating);
        QString name, title;
        QPoint at;
        bool applyWaited = false;
        meterA.clearReceived();
        const ApplyResult applied = clickApply(setup, [&](MessageWindow* notice) {
            name = notice->objectName();
            title = notice->windowTitle();
            at = notice->pos();
            applyWaited = globals::m_pollRate == 0; // the later steps wait for the notice
        });
        QVERIFY(!applied.watchdogFired);
        QVERIFY(applied.noticeShown);
        QCOMPARE(name, floating ? QStringLiteral("MessageWinFloat") : QStringLiteral("MessageWin"));
        QCOMPARE(title, QStringLiteral("Restart Required"));
        QCOMPARE(at.x(), 216); // centred on the setup window
        QVERIFY(applyWaited);
        QCOMPARE(globals::m_pollRate, 2);
        QCOMPARE(globals::m_isFloat, !floating);
        QCOMPARE(globals::isFloat, floating);
        QVERIFY(!globals::mOpen);
        // "Ok" on the notice never clears the meter's alarm.
        QTest::qWait(100);
        QVERIFY(!meterA.received().contains('C'));
        QCOMPARE(globals::m_Alarm, alarm);

        // Back to the style in use: no notice.
        setup = openSetup();
        QCOMPARE(setup->FloatCheck->isChecked(), !floating);
        tick(setup->FloatCheck, floating);
        QVERIFY(!clickApply(setup).noticeShown);
        QCOMPARE(globals::m_isFloat, floating);
    }

    void alarmWhileSetupIsOpenShowsTheAlarmBox()
    {
        // The alarm keeps its own form and place, centred on the meter window; the
        // status record closes it and leaves the setup window open.
        MeterWindow* meter = start(false);
        QVERIFY(session->waitForLinkUp());
        meter->move(100, 50);
        SetupWindow* setup = openSetup();
        setup->move(400, 300);
        QString title;
        QRect at;
        auto onBox = whenTrue([] { return openMessageBox() != nullptr && openMessageBox()->isVisible(); }, [&] {
            QWidget* box = openMessageBox();
            title = box->windowTitle();
            at = box->geometry();
            LinkSession::feed("I0310011;");
        });
        ModalWatchdog watchdog(QStringLiteral("the alarm box closed by the status record"), 8000);
        LinkSession::feed("A!;");
        QCOMPARE(title, QStringLiteral("SWR ALARM!!"));
        QCOMPARE(at.width(), 340);
        QVERIFY(std::abs(at.center().x() - meter->geometry().center().x()) <= 3);
        QVERIFY(!at.intersects(setup->geometry()));
        QVERIFY(globals::mOpen);
        QVERIFY(setup->isVisible());
    }

    // ---- Cancel ----

    void cancelKeepsOnlyWhatActedAtOnce()
    {
        ReservedPort refusing;
        MeterWindow* meter = start(false, globals::Client, prefsFor(globals::Client, refusing.port()),
                                   QStringList{meterA.portPath(), meterB.portPath()});
        const QString title = meter->windowTitle();
        globals::m_ShowToolTips = false;
        globals::m_PeakHoldText = false;
        globals::SetToolTips(false);

        SetupWindow* setup = openSetup();
        // Acting at once: the network box (opens the serial port), the port, the boxes.
        tick(setup->NetworkCheck, false);
        setup->SerialPortMenu->setCurrentIndex(1);
        tick(setup->ToolTipsCheck, true);
        tick(setup->PeakHoldText, true);
        // Waiting for Apply: everything else.
        setup->PollMenu->setCurrentIndex(5);
        setup->HF200text->setText(QStringLiteral("cancelled"));
        setup->BarColor[2]->click();
        tick(setup->FloatCheck, true);
        setup->NetPortField->setText(QStringLiteral("3333"));
        setup->IPField->setText(QStringLiteral("10.9.9.9"));
        setup->CloseBut->click();

        QVERIFY(!globals::mOpen);
        QCOMPARE(globals::m_Port, 1);
        QCOMPARE(meter->attachedSerialPort(), meterB.portPath());
        QVERIFY(meter->Serial1->isOpen());
        QVERIFY(globals::m_ShowToolTips);
        QVERIFY(!meter->SETUPbutton->toolTip().isEmpty());
        QVERIFY(globals::m_PeakHoldText);
        QCOMPARE(globals::networkStatus, globals::Client);
        QCOMPARE(meter->windowTitle(), title);
        QCOMPARE(globals::m_pollRate, 0);
        QCOMPARE(globals::m_HF200text, QStringLiteral("Sensor1 = HF 200W"));
        QCOMPARE(globals::m_BarColor, 0);
        QVERIFY(!globals::m_isFloat);
        QCOMPARE(globals::NetworkIP, QStringLiteral("127.0.0.1"));

        // The next opening shows the values in force again.
        setup = openSetup();
        QVERIFY(setup->NetworkCheck->isChecked());
        QVERIFY(setup->clientButton->isChecked());
        QCOMPARE(setup->PollMenu->currentIndex(), 0);
        QCOMPARE(setup->HF200text->text(), QStringLiteral("Sensor1 = HF 200W"));
        QVERIFY(setup->ToolTipsCheck->isChecked());
    }
};

QTEST_MAIN(SetupWindowTest)
#include "tst_setup_window.moc"
