#include "meter_window/MeterWindow.h"

#include "core/Canvas.h"
#include "core/EasyPrefs.h"
#include "core/Ui.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "meter_window/RelaySocket.h"
#include "platform/EventLoop.h"
#include "platform/Focus.h"
#include "platform/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/SerialPortList.h"
#include "window_base/WindowSupport.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

using globals::Integer;

namespace {

constexpr int silenceTicks = 80;
constexpr int probePauseMs = 50;
// A serial device that went away is looked for again at most this often.
constexpr int serialRetryMs = 1000;
// How long closing waits for queued serial output.
constexpr int closeDrainMs = 500;

// Appends everything `device` holds to `buffer`, with no copy in between; returns the
// number of bytes read.
qint64 appendAvailable(QIODevice& device, QByteArray& buffer)
{
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return 0;
    const qsizetype start = buffer.size();
    buffer.resize(start + available);
    const qint64 got = std::max<qint64>(device.read(buffer.data() + start, available), 0);
    buffer.resize(start + got);
    return got;
}

QString preferenceKey(const char* key)
{
    return QString::fromLatin1(key);
}

} // namespace

MeterWindow::MeterWindow(Style style, QWidget* parent)
    : QMainWindow(parent)
    , style_(style)
{
    Layout();
    CreateControls();
    // Keys pressed on a control go to the window's key handler, not to the control.
    for (QWidget* control : centralWidget()->findChildren<QWidget*>())
        control->installEventFilter(this);

    if (Serial1)
        connect(Serial1, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            switch (error) {
            case QSerialPort::ReadError:
            case QSerialPort::ResourceError:
            case QSerialPort::WriteError:
                onSerialError();
                break;
            default:
                break;
            }
        });

    connect(Socket1, &RelaySocket::ListenFailed, this, [this](const QString& reason) {
        platform::alertAndMessage(QStringLiteral("Unable to listen on network port ")
                                  + QString::number(Socket1->port()) + QStringLiteral(": ") + reason);
    });

    windows::registerMeterWindow(this);
}

MeterWindow::~MeterWindow()
{
    windows::unregisterMeterWindow(this);
}

void MeterWindow::Socket1_Write(const QByteArray& bytes)
{
    if (Socket1)
        Socket1->Write(bytes);
}

// ---- opening and closing ----

void MeterWindow::Event_Open()
{
    globals::isFloat = isFloating();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    globals::m_Connected = false;

    if (!isFloating())
        globals::m_PortCheck = EasyPrefs::GetPrefBoolean(preferenceKey("PortCheck"), false);
    globals::m_Port = EasyPrefs::GetPrefNumber(preferenceKey("Port"), 0);
    globals::NetworkIP = EasyPrefs::GetPrefString(preferenceKey("NetIP"), QStringLiteral("127.0.0.1"));
    globals::NetworkPort = EasyPrefs::GetPrefNumber(preferenceKey("NetPort"), RelaySocket::defaultPort);
    if (!RelaySocket::isValidPort(globals::NetworkPort))
        globals::NetworkPort = RelaySocket::defaultPort; // never wrapped into some other port
    // Stored rates outside their ranges would make the link-up send range or
    // calibration commands that nobody asked for.
    globals::m_DROPcnt = EasyPrefs::GetPrefNumber(preferenceKey("Drop"), 7);
    if (globals::m_DROPcnt < 7 || globals::m_DROPcnt > 9)
        globals::m_DROPcnt = 7;
    globals::m_DECAYcnt = EasyPrefs::GetPrefNumber(preferenceKey("Decay"), 4);
    if (globals::m_DECAYcnt < 4 || globals::m_DECAYcnt > 6)
        globals::m_DECAYcnt = 4;
    globals::m_pollRate = EasyPrefs::GetPrefNumber(preferenceKey("Poll"), 0);
    if (globals::m_pollRate < 0 || globals::m_pollRate > 5)
        globals::m_pollRate = 0;
    globals::m_uH = EasyPrefs::GetPrefBoolean(preferenceKey("uH"), false);
    globals::m_ShowToolTips = EasyPrefs::GetPrefBoolean(preferenceKey("ShowToolTips"), true);
    globals::m_HF200text = EasyPrefs::GetPrefString(preferenceKey("HF200"), QStringLiteral("Sensor1 = HF 200W"));
    globals::m_HF2Ktext = EasyPrefs::GetPrefString(preferenceKey("HF2K"), QStringLiteral("Sensor2 = HF 2KW"));
    globals::m_VHF200text = EasyPrefs::GetPrefString(preferenceKey("VHF200"), QStringLiteral("Sensor1 = VHF 200W"));
    globals::m_BarColor = EasyPrefs::GetPrefNumber(preferenceKey("BarColor"), 0);
    globals::m_PeakHoldText = EasyPrefs::GetPrefBoolean(preferenceKey("PeakHoldText"), true);

    // Back where it was, on whichever screen that is. With nothing stored (the first
    // start) the window manager places it: a window not yet shown reads (0,0), and moving
    // it there would pin it to the corner.
    if (EasyPrefs::HasPref(preferenceKey("winLEFT")) || EasyPrefs::HasPref(preferenceKey("winTOP")))
        window_base::moveToStoredPlace(this, EasyPrefs::GetPrefNumber(preferenceKey("winLEFT"), x()),
                                       EasyPrefs::GetPrefNumber(preferenceKey("winTOP"), y()));

    globals::m_aboutTop = EasyPrefs::GetPrefNumber(preferenceKey("aboutTOP"), -1);
    globals::m_aboutLeft = EasyPrefs::GetPrefNumber(preferenceKey("aboutLEFT"), -1);
    globals::m_setupTop = EasyPrefs::GetPrefNumber(preferenceKey("setupTOP"), -1);
    globals::m_setupLeft = EasyPrefs::GetPrefNumber(preferenceKey("setupLEFT"), -1);

    Timer1->setPeriod(pollPeriods[globals::m_pollRate]);
    Timer1->setMode(platform::ModeTimer::Multiple);

    const QStringList ports = platform::serialPortNames();
    if (globals::m_Port < 0)
        globals::m_Port = 0;
    globals::m_PortCount = ports.size();
    if (globals::m_Port >= globals::m_PortCount)
        globals::m_Port = globals::m_PortCount - 1;

    globals::m_uH = false;

    // The stored role. The local meter needs a serial port, and one named "modem" is
    // none; a CLIENT needs no port. Until a role is taken the window stands in the stored
    // one without a link: as a CLIENT it reaches no server, so any server named on Apply
    // is another meter.
    role_ = LinkRole{.mode = globals::networkStatus, .port = globals::NetworkPort};
    const LinkRole stored{globals::networkStatus, globals::NetworkIP, globals::NetworkPort};
    if (!ports.isEmpty()) {
        if (ports[globals::m_Port] != QLatin1String("modem")) {
            globals::m_PortNames += ports;
            takeRole(stored, RoleTaking::Opening);
        }
    } else if (globals::networkStatus == globals::Client) {
        takeRole(stored, RoleTaking::Opening);
    } else {
        platform::alertAndMessage(QStringLiteral("System has no serial ports!  No way to communicate with Vexlo!"));
    }

    if (globals::m_ShowToolTips)
        globals::SetToolTips(true);
}

bool LinkRole::showsAnotherMeterThan(const LinkRole& before) const
{
    if ((before.mode == globals::Client) != (mode == globals::Client))
        return true;
    return mode == globals::Client && (address != before.address || port != before.port);
}

void MeterWindow::takeRole(const LinkRole& role, RoleTaking taking)
{
    const bool anotherMeter = taking == RoleTaking::Change && role.showsAnotherMeterThan(role_);
    role_ = role;
    globals::networkStatus = role.mode;
    const bool localMeter = role.mode == globals::StandAlone || role.mode == globals::Server;
    if (role.mode == globals::Client) {
        Socket1->ConnectTo(role.address, role.port);
    } else if (localMeter && taking == RoleTaking::Opening) {
        // A SERVER without its meter has nothing to relay yet.
        if (!openSerialForLocalMeter())
            platform::alertAndMessage(QStringLiteral("Error opening serial port"));
        else if (role.mode == globals::Server)
            Socket1->ServeOn(role.port);
    } else if (localMeter) {
        if (role.mode == globals::Server)
            Socket1->ServeOn(role.port);
        else
            Socket1->Close();
        openSerialForLocalMeter();
    }
    if (anotherMeter)
        meterReplaced();
}

bool MeterWindow::openSerialForLocalMeter()
{
    if (!attachedSerialPort().isEmpty())
        return openSerialLink();
    const std::optional<QString> name = globals::chosenPortName(globals::m_PortNames);
    return name && openSerialLink(*name);
}

bool MeterWindow::openAttachedSerialPort()
{
    if (Serial1->portName().isEmpty())
        return false;
    if (Serial1->isOpen())
        return true;
    if (!Serial1->open(QIODevice::ReadWrite)) {
        // Whoever asked (the opening, a change of port, the probe) has said so: from
        // here on the probe looks for the device, as after an unplug.
        retrySerialPort();
        return false;
    }
    // Ports without modem lines refuse this; that is no error here.
    Serial1->setRequestToSend(false);
    Serial1->clearError();
    serialLost_ = false;
    return true;
}

void MeterWindow::closeSerialLink()
{
    serialLost_ = false;
    if (!Serial1->isOpen())
        return;
    Serial1->clear();
    waitUntilSerialSent();
    Serial1->close();
}

bool MeterWindow::openSerialLink(const QString& portName)
{
    if (!portName.isEmpty()) {
        if (Serial1->isOpen() && Serial1->portName() != portName)
            closeSerialLink();
        Serial1->setPortName(portName);
    }
    return openAttachedSerialPort();
}

QString MeterWindow::attachedSerialPort() const
{
    return Serial1->portName();
}

void MeterWindow::meterReplaced()
{
    globals::m_vexlodata.clear(); // an unfinished record of the old meter
    globals::m_Connected = false;
    showLinkLost();
}

void MeterWindow::waitUntilSerialSent()
{
    const QDeadlineTimer deadline(closeDrainMs);
    while (Serial1->bytesToWrite() > 0 && !deadline.hasExpired()
           && Serial1->waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) {
    }
}

void MeterWindow::retrySerialPort()
{
    serialLost_ = true;
    serialRetry_.start();
}

void MeterWindow::onSerialError()
{
    // A device that went away makes the port report errors without end: close it once,
    // show the link as down and let the probe look for the device again.
    if (!Serial1->isOpen())
        return;
    Serial1->close();
    retrySerialPort();
    globals::m_Connected = false;
    showLinkLost();
}

void MeterWindow::lookForSerialPort()
{
    if (!serialLost_ || !serialRetry_.hasExpired(serialRetryMs))
        return;
    serialRetry_.start();
    if (!openAttachedSerialPort())
        return;
    // A SERVER whose meter was missing at the opening did not listen: now it has one.
    // (Listen, not ServeOn: a listen that is failing already is not reported again.)
    if (role_.mode == globals::Server && !Socket1->IsListening() && !Socket1->IsConnected()) {
        Socket1->setPort(role_.port);
        Socket1->Listen();
    }
}

void MeterWindow::showLinkLost()
{
    ui::setTextColor(StatusText, ui::statusRed);
    StatusText->setText(globals::networkStatus == globals::Client ? QStringLiteral("Looking for a Vexlo on network..")
                                                                  : QStringLiteral("Looking for a Vexlo..."));
}

void MeterWindow::Event_Close()
{
    EasyPrefs::SetPrefNumber(preferenceKey("winLEFT"), x());
    EasyPrefs::SetPrefNumber(preferenceKey("winTOP"), y());
    EasyPrefs::SetPrefNumber(preferenceKey("NetStat"), globals::networkStatus);
    EasyPrefs::SetPrefNumber(preferenceKey("NetPort"), globals::NetworkPort);
    EasyPrefs::SetPrefString(preferenceKey("NetIP"), globals::NetworkIP);
    EasyPrefs::SetPrefNumber(preferenceKey("Drop"), globals::m_DROPcnt);
    EasyPrefs::SetPrefNumber(preferenceKey("Decay"), globals::m_DECAYcnt);
    EasyPrefs::SetPrefNumber(preferenceKey("Poll"), globals::m_pollRate);
    EasyPrefs::SetPrefNumber(preferenceKey("Port"), globals::m_Port);
    EasyPrefs::SetPrefBoolean(preferenceKey("uH"), globals::m_uH);
    EasyPrefs::SetPrefBoolean(preferenceKey("ShowToolTips"), globals::m_ShowToolTips);
    EasyPrefs::SetPrefString(preferenceKey("HF200"), globals::m_HF200text);
    EasyPrefs::SetPrefString(preferenceKey("HF2K"), globals::m_HF2Ktext);
    EasyPrefs::SetPrefString(preferenceKey("VHF200"), globals::m_VHF200text);
    EasyPrefs::SetPrefNumber(preferenceKey("BarColor"), globals::m_BarColor);
    EasyPrefs::SetPrefBoolean(preferenceKey("PeakHoldText"), globals::m_PeakHoldText);
    EasyPrefs::SetPrefBoolean(preferenceKey("OnTop"), globals::m_isFloat);
    EasyPrefs::SetPrefNumber(preferenceKey("aboutTOP"), globals::m_aboutTop);
    EasyPrefs::SetPrefNumber(preferenceKey("aboutLEFT"), globals::m_aboutLeft);
    EasyPrefs::SetPrefNumber(preferenceKey("setupTOP"), globals::m_setupTop);
    EasyPrefs::SetPrefNumber(preferenceKey("setupLEFT"), globals::m_setupLeft);

    Socket1->Disconnect();
    EasyPrefs::WritePrefsFile();
    Timer1->setMode(platform::ModeTimer::Off);
    if (Serial1->isOpen()) {
        waitUntilSerialSent();
        Serial1->close();
    }
    Socket1->Close();
}

void MeterWindow::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();

    // From here on nothing may reach this window: a parse still waiting inside the
    // burst or the alarm box finds no meter window when it resumes.
    windows::unregisterMeterWindow(this);
    for (platform::ModeTimer* timer : {Timer1, PeakTimer, decayTimer, ALARMtimer})
        timer->setMode(platform::ModeTimer::Off);
    if (MessageBoxHost* box = windows::openMessageBox())
        box->closeBox();
}

// ---- polling and receiving ----

void MeterWindow::Timer1_Action()
{
    if (globals::m_TimeOut == silenceTicks) {
        showLinkLost();
        globals::m_Connected = false;
        globals::m_TimeOut = 0;
    }

    if (!globals::m_initializing && globals::networkStatus != globals::Client) {
        if (globals::m_Connected) {
            Integer& cnt = pollCount_[isFloating() ? 1 : 0];
            cnt += 1;
            if (cnt == 5) {
                cnt = 0;
                globals::Send("I");
            } else {
                globals::Send("Z");
            }
        } else {
            lookForSerialPort();
            globals::Send(";");
            platform::sleepCurrentThread(probePauseMs);
        }
    } else if (globals::networkStatus == globals::Client && !Socket1->IsConnected()) {
        Socket1->Connect();
    }

    globals::m_TimeOut += 1;
}

void MeterWindow::ALARMtimer_Action()
{
    globals::Send("I");
    // The alarm stops the poll timer, which is what reconnects a CLIENT: a connection
    // lost during an alarm is made again from here.
    if (globals::networkStatus == globals::Client && !Socket1->IsConnected())
        Socket1->Connect();
}

void MeterWindow::Serial1_DataAvailable()
{
    if (!Serial1->isOpen())
        return;
    const qsizetype start = globals::m_vexlodata.size();
    if (appendAvailable(*Serial1, globals::m_vexlodata) == 0)
        return; // an earlier queued call already drained this data
    // The client gets the bytes first, flushed, so parsing and painting do not delay them.
    if (globals::networkStatus == globals::Server && Socket1->IsConnected())
        Socket1->Write(QByteArrayView(globals::m_vexlodata).sliced(start));
    globals::processvexlodata();
}

void MeterWindow::Socket1_DataAvailable()
{
    QIODevice* connection = Socket1->connection();
    if (!connection)
        return;
    if (globals::networkStatus == globals::Client) {
        if (appendAvailable(*connection, globals::m_vexlodata) > 0)
            globals::processvexlodata();
        return;
    }
    relayedCommands_.resize(0); // keeps its storage from one read to the next
    const qint64 n = appendAvailable(*connection, relayedCommands_);
    if (n <= 0)
        return;
    if (globals::m_uH)
        relayToKeyer(relayedCommands_);
    else if (Serial1->isOpen() && Serial1->bytesToWrite() + n <= maxRelayedToMeter)
        Serial1->write(relayedCommands_);
}

void MeterWindow::Socket1_Connected()
{
    if (globals::networkStatus == globals::Server)
        globals::m_Connected = false;
}

void MeterWindow::Socket1_Error(int code)
{
    if (globals::networkStatus == globals::Server && code > 0) {
        Socket1->Close();
        Socket1->Listen();
    }
}

// ---- commands ----

void MeterWindow::RangeButtons_Action(int index)
{
    if (globals::m_SetExternal)
        return;
    static const char* const hf2k[] = {"1", "1", "2", "3", "0"};
    static const char* const other[] = {"1", "2", "3", "3", "0"};
    if (index < 0 || index > 4)
        return;
    globals::Send(globals::m_SensorType == QLatin1String("1") ? hf2k[index] : other[index]);
}

void MeterWindow::S1Button_Action()
{
    if (!globals::m_SetExternal)
        globals::Send("O");
}

void MeterWindow::S2Button_Action()
{
    if (!globals::m_SetExternal)
        globals::Send("O");
}

void MeterWindow::DROPbutton_Action()
{
    globals::m_DROPcnt += 1;
    if (globals::m_DROPcnt == 10)
        globals::m_DROPcnt = 7;
    globals::Send(QByteArray::number(globals::m_DROPcnt));
}

void MeterWindow::DECAYbutton_Action()
{
    globals::settleDecay(); // the ticks owed fall at the old rate
    globals::m_DECAYcnt += 1;
    if (globals::m_DECAYcnt == 7)
        globals::m_DECAYcnt = 4;
    globals::Send(QByteArray::number(globals::m_DECAYcnt));
}

void MeterWindow::PWRbutton_Action() { globals::Send("M"); }
void MeterWindow::PWRSbutton_Action() { globals::Send("N"); }
void MeterWindow::PEAKbutton_Action() { globals::Send("P"); }
void MeterWindow::LEDbutton_Action() { globals::Send("L"); }

void MeterWindow::ALARMbutton_Action()
{
    globals::Send(globals::m_Alarm ? "C" : "A");
}

bool MeterWindow::CalDownButton_MouseDown(int, int, bool contextual)
{
    globals::Send(contextual ? "<" : "-");
    return false;
}

bool MeterWindow::CalUpButton_MouseDown(int, int, bool contextual)
{
    globals::Send(contextual ? ">" : "+");
    return false;
}

void MeterWindow::CalDownButton_Action() {}
void MeterWindow::CalUpButton_Action() {}
void MeterWindow::GroupBox3_Open() {}
void MeterWindow::StatusText_Open() {}
void MeterWindow::SensorTypeText_Open() {}

void MeterWindow::SETUPbutton_Action()
{
    if (windows::hooks().showSetup)
        windows::hooks().showSetup(nullptr);
}

bool MeterWindow::Event_KeyDown(const QString& key)
{
    const QString k = key.toUpper();
    if (k == QLatin1String("S")) {
        if (globals::mOpen) {
            if (windows::hooks().closeSetup)
                windows::hooks().closeSetup();
        } else if (windows::hooks().showSetup) {
            // The document window keeps the setup window as its own; the floating one
            // shows it plainly.
            windows::hooks().showSetup(isFloating() ? nullptr : this);
        }
    } else if (k == QLatin1String("D")) {
        globals::m_DROPcnt = globals::m_DROPcnt < 9 ? globals::m_DROPcnt + 1 : 7;
        globals::Send(QByteArray::number(globals::m_DROPcnt));
    } else if (k == QLatin1String("P")) {
        globals::Send("M");
        globals::Send("N");
        platform::sleepCurrentThread(25);
    } else if (k == QLatin1String("E")) {
        globals::Send("P");
    } else if (k == QLatin1String("C")) {
        globals::settleDecay();
        globals::m_DECAYcnt = globals::m_DECAYcnt < 6 ? globals::m_DECAYcnt + 1 : 4;
        globals::Send(QByteArray::number(globals::m_DECAYcnt));
    } else {
        static const QStringList sentAsTheyAre = {"L", "A", "0", "1", "2", "3", "O", "+", "-"};
        if (sentAsTheyAre.contains(k))
            globals::Send(k.toLatin1());
    }
    return false;
}

bool MeterWindow::Event_MouseDown(int, int)
{
    if (isFloating())
        platform::floatingWindowMouseDown(this);
    return false;
}

// ---- bars ----

void MeterWindow::myFWDprogress_Paint() { globals::PaintBar(QStringLiteral("FWD")); }
void MeterWindow::myREFprogress_Paint() { globals::PaintBar(QStringLiteral("REF")); }
void MeterWindow::mySWRprogress_Paint() { globals::PaintBar(QStringLiteral("SWR")); }

void MeterWindow::PeakTimer_Action()
{
    const QString caption = DROPbutton->text();
    Integer limit = 0;
    if (caption == QLatin1String("SLOW"))
        limit = 13;
    else if (caption == QLatin1String("MED"))
        limit = 8;
    else if (caption == QLatin1String("FAST"))
        limit = 6;

    globals::peakcnt += 1;
    if (globals::peakcnt >= limit) {
        globals::peakcnt = 0;
        globals::m_PeakHoldDisplay = false;
        globals::m_REFPeakHoldDisplay = false;
        globals::m_SWRPeakHoldDisplay = false;
        globals::PaintBar(QStringLiteral("FWD"));
        globals::PaintBar(QStringLiteral("REF"));
        globals::PaintBar(QStringLiteral("SWR"));
    }
}

void MeterWindow::decayTimer_Action()
{
    Integer step = 0;
    if (globals::m_DECAYcnt == 6)
        step = 6;
    else if (globals::m_DECAYcnt == 5)
        step = 4;
    else if (globals::m_DECAYcnt == 4)
        step = 2;
    if (globals::m_FWDprogress >= 1)
        globals::m_FWDprogress -= step;
    if (globals::m_REFprogress >= 1)
        globals::m_REFprogress -= step;
}

// ---- window events ----

// Only the keys of the key map act. Qt's own keys for a focused control are stopped:
// the arrow keys would move the checked radio button and so send a command, Space
// would click the focused button. Tab still moves the focus along the designed order.
bool MeterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (event->type() == QEvent::KeyPress && !key->text().isEmpty())
        Event_KeyDown(key->text());
    return true;
}

void MeterWindow::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty())
        Event_KeyDown(event->text());
    QMainWindow::keyPressEvent(event);
}

void MeterWindow::mousePressEvent(QMouseEvent* event)
{
    Event_MouseDown(int(event->position().x()), int(event->position().y()));
    QMainWindow::mousePressEvent(event);
}
