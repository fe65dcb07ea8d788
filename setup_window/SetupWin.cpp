/*
 * Builds and runs the meter's setup window: controls are placed at fixed window coordinates,
 * filled from the shared globals when the window opens, and their choices are written back. The
 * serial port menu, tool tips, peak hold and turning the network off act at once. The network
 * role, poll rate, sensor descriptions, bar colour and float choice wait for Apply, which first
 * refuses an unusable relay port or server address; Cancel only closes. mStartup is set while
 * Event_Open fills the controls, so handlers that check it do not treat that as a user's change.
 * The meter window is looked up on each use, and steps that touch it are skipped when there is
 * none.
 */
#include "setup_window/SetupWin.h"

#include "core/App.h"
#include "core/BarPictures.h"
#include "core/Ui.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "keyer_window/MK2DisplaySetup.h"
#include "meter_window/MeterWindow.h"
#include "meter_window/RelaySocket.h"
#include "platform/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/Numbers.h"
#include "platform/SerialPortList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using globals::Integer;

namespace {

// Read as 0xRRGGBB; a QColor built from a QRgb ignores the alpha byte, so both come out opaque.
constexpr QRgb Black = 0x000000;
constexpr QRgb Red = 0xFF0000;

// The meter window in use, or nullptr.
MeterWindow* activeMeter()
{
    // The cast also gives nullptr when the host holds a window of another type.
    MeterWindowHost* host = windows::meterWindow();
    return host ? dynamic_cast<MeterWindow*>(host->window()) : nullptr;
}

// `value` as a row of a menu of `rows` rows; -1 (no row) when it names none.
int rowOf(Integer value, int rows)
{
    // Example: 6 with the 6-row poll menu gives -1, and setCurrentIndex(-1) leaves the menu with
    // no selection.
    return value >= 0 && value < rows ? int(value) : -1;
}

// The number a port field holds: the number at the start of the text, truncated toward
// zero, so "2001 " or "2001x" still means port 2001 and text with no number means 0.
Integer portNumber(const QLineEdit* field)
{
    return platform::truncToInt64(platform::val(field->text()));
}

void showNotFound(QLabel* label, const QString& portName)
{
    ui::setTextColor(label, ui::statusRed);
    label->setText(QStringLiteral("Vexlo Not Found on ") + portName);
}

} // namespace

const SetupWindow::Differences& SetupWindow::differences(Style style)
{
    // Each style has one static set, so the returned reference stays valid for the program's life.
    static const Differences document{72, 111, false};
    static const Differences floating{70, 113, true};
    return style == Style::Floating ? floating : document;
}

SetupWindow::SetupWindow(Style style)
    : SecondaryWindow(style, {.size = {522, 310}, .title = QStringLiteral("Setup")})
{
}

SetupWindow::~SetupWindow()
{
    // Destroyed with the meter window it belongs to, without a close of its own.
    if (!isClosed())
        globals::mOpen = false;
}

void SetupWindow::open()
{
    // The controls must exist before any Open handler fills them.
    CreateControls();
    // The controls' own Open handlers, in creation order, then the window's.
    PortCheck_Open();
    PortField_Open();
    serverButton_Open();
    // Checking Client here runs clientButton_Action through toggled before Event_Open runs, so a
    // stored client role already has the IP field enabled and the port menu disabled.
    clientButton_Open();
    IPField_Open();
    NetPortField_Open();
    PollMenu_Open();
    HF200text_Open();
    HF2Ktext_Open();
    VHF200text_Open();
    // Event_Open comes last. When it checks NetworkCheck, that runs NetworkCheck_Action, which has
    // no mStartup guard and enables the role group.
    Event_Open();

    followMouseDown();
}

void SetupWindow::CreateControls()
{
    // The controls are made before the signals are hooked, so values set while making them (Server
    // checked, first poll row) run no handler.
    makeControls();
    hookEvents();
}

void SetupWindow::makeControls()
{
    // Positions are window coordinates, also for the controls inside a group box.
    auto place = [this](QWidget* w, const char* name, int x, int y, int width, int height, int px) {
        w->setObjectName(QLatin1String(name));
        window_base::placeAt(w, this, x, y, width, height);
        ui::setDesignFont(w, px);
    };
    auto group = [&](QWidget* parent, const char* name, int x, int y, int w, int h, const char* title, int px) {
        auto* box = new QGroupBox(QString::fromUtf8(title), parent);
        place(box, name, x, y, w, h, px);
        return box;
    };
    auto label = [&](QWidget* parent, const char* name, int x, int y, int w, int h, const char* text, int px,
                     QRgb colour) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        ui::setTextColor(l, QColor(colour));
        place(l, name, x, y, w, h, px);
        return l;
    };
    auto field = [&](QWidget* parent, const char* name, int x, int y, int w, int h, const char* text, int px) {
        auto* f = new QLineEdit(QString::fromUtf8(text), parent);
        place(f, name, x, y, w, h, px);
        return f;
    };
    auto check = [&](QWidget* parent, const char* name, int x, int y, int w, int h, const char* caption, int px) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
        place(c, name, x, y, w, h, px);
        return c;
    };
    auto radio = [&](QWidget* parent, const char* name, int x, int y, int w, int h, const char* caption, int px) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
        place(r, name, x, y, w, h, px);
        return r;
    };
    auto bevel = [&](QWidget* parent, const char* name, int x, int y, int w, int h, const char* caption, int px,
                     bool takesFocus) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        // Not auto-default: focus does not make it a default button that Return would press.
        b->setAutoDefault(false);
        // Refresh and µH Setup never take the keyboard focus; Cancel and Apply do.
        b->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
        place(b, name, x, y, w, h, px);
        return b;
    };
    auto sample = [&](QWidget* parent, const char* name, int x, int y, const QPixmap& picture) {
        auto* c = new QLabel(parent);
        c->setPixmap(picture);
        c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        c->setFocusPolicy(Qt::NoFocus);
        place(c, name, x, y, 191, 16, 0);
        return c;
    };
    const Differences& differ = differences(windowStyle());

    GroupBox1 = group(this, "GroupBox1", 6, 10, 256, 93, "Choose Serial Port", 0);
    SerialPortMenu = new QComboBox(GroupBox1);
    place(SerialPortMenu, "SerialPortMenu", 15, 37, 142, 20, 0);
    RefreshPortsButton = bevel(GroupBox1, "RefreshPortsButton", 182, 37, 70, 22, "Refresh", 12, false);
    PortCheck = check(GroupBox1, "PortCheck", 15, 70, 19, 20, "", 0);
    PortCheck->setVisible(false);
    PortField = field(GroupBox1, "PortField", 39, 70, 117, 22, "/dev/ttyUSB0", 12);
    // Hidden, yet Event_Open loads its text and PortField_TextChange stores every change.
    PortField->setVisible(false);
    uHsetupbutton = bevel(GroupBox1, "uHsetupbutton", 182, 70, 70, 22, "\u00B5H Setup", 12, false);
    uHsetupbutton->setVisible(false);
    NetworkCheck = check(this, "NetworkCheck", 6, 165, 154, 20, "Network (TCP/IP)", 12);
    GroupBox2 = group(this, "GroupBox2", 6, 195, 256, 70, "", 12);
    // Disabled until NetworkCheck_Action enables it for a checked Network box.
    GroupBox2->setEnabled(false);
    serverButton = radio(GroupBox2, "serverButton", 10, 204, 79, 20, "Server", 12);
    serverButton->setChecked(true);
    clientButton = radio(GroupBox2, "clientButton", 10, 236, 63, 20, "Client", 12);
    IPText = label(GroupBox2, "IPText", 80, 236, 58, 20, "Server IP:", 12, Black);
    IPText->setEnabled(false);
    IPField = field(GroupBox2, "IPField", 140, 236, 115, 22, "", 12);
    IPField->setEnabled(false);
    PortText = label(GroupBox2, "PortText", 105, 205, 33, 20, "Port:", 12, Black);
    // The default port shows only until NetPortField_Open puts in the stored one.
    NetPortField = field(GroupBox2, "NetPortField", 140, 203, 56, 22,
                         QByteArray::number(RelaySocket::defaultPort).constData(), 12);
    CloseBut = bevel(this, "CloseBut", 381, 278, 60, 22, "Cancel", 0, true);
    ApplyBut = bevel(this, "ApplyBut", 454, 278, 60, 22, "Apply", 0, true);
    VexloStatus = label(this, "VexloStatus", 6, 280, 155, 20, "Looking for a Vexlo...", 11, Red);
    PollGroup = group(this, "PollGroup", 6, 116, 256, 40, "", 0);
    PollMenu = new QComboBox(PollGroup);
    place(PollMenu, "PollMenu", 80, 125, 90, 20, 0);
    // A row is an index into MeterWindow::pollPeriods in applyPollRate and is the value stored in
    // m_pollRate, so these labels must follow that array's order.
    PollMenu->addItems({QStringLiteral("10 ms"), QStringLiteral("20 ms"), QStringLiteral("30 ms"),
                        QStringLiteral("40 ms"), QStringLiteral("50 ms"), QStringLiteral("100 ms")});
    PollMenu->setCurrentIndex(0);
    PollRateText = label(PollGroup, "PollRateText", 17, 126, 56, 20, "Poll Rate", 0, Black);
    ToolTipsCheck = check(this, "ToolTipsCheck", 280, 223, differ.toolTipsCheckWidth, 20, "Show ToolTips", 12);
    GroupBox3 = group(this, "GroupBox3", 280, 121, 234, 100, "Sensor Descriptions", 0);
    HF200text = field(GroupBox3, "HF200text", 365, 143, 139, 22, "", 12);
    HF2Ktext = field(GroupBox3, "HF2Ktext", 365, 168, 139, 22, "", 12);
    VHF200text = field(GroupBox3, "VHF200text", 365, 193, 139, 22, "", 12);
    StaticText2 = label(GroupBox3, "StaticText2", 288, 145, 65, 20, "HF-200W", 13, Black);
    StaticText3 = label(GroupBox3, "StaticText3", 288, 168, 56, 20, "HF-2KW", 13, Black);
    StaticText4 = label(GroupBox3, "StaticText4", 288, 191, differ.staticText4Width, 20, "VHF-200W", 13, Black);
    GroupBox4 = group(this, "GroupBox4", 280, 10, 234, 104, "Indicator Bar Color", 0);
    Canvas1 = sample(GroupBox4, "Canvas1", 313, 39, pictures::progressbar2());
    Canvas2 = sample(GroupBox4, "Canvas2", 313, 65, pictures::progressbar2grn());
    Canvas3 = sample(GroupBox4, "Canvas3", 313, 91, pictures::progressbar2gray());
    for (int i = 0; i < 3; ++i) {
        // All three share one object name; the Index property tells them apart. Sharing GroupBox4
        // as parent makes them one exclusive set, apart from Server and Client in GroupBox2.
        BarColor[i] = radio(GroupBox4, "BarColor", 289, 37 + 26 * i, 20, 20, "", 0);
        BarColor[i]->setProperty("Index", i);
    }
    FloatCheck = check(this, "FloatCheck", 398, 223, 116, 20, "Always on top", 12);
    PeakHoldText = check(this, "PeakHoldText", 280, 245, 224, 20, "Peak-Hold Textual Readouts", 12);

    const QList<QWidget*> tabOrder = {SerialPortMenu, NetworkCheck, serverButton, clientButton, IPField,
                                      NetPortField, CloseBut, ApplyBut, PollMenu, ToolTipsCheck, HF200text,
                                      HF2Ktext, VHF200text, BarColor[0], BarColor[1], BarColor[2],
                                      FloatCheck, PeakHoldText};
    // Each neighbouring pair is chained, so Tab runs through the list in order; Qt passes over the
    // hidden and disabled ones.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void SetupWindow::hookEvents()
{
    using Self = SetupWindow;
    // A radio button's Action runs when it becomes selected, by a click or by code.
    auto whenSelected = [this](QRadioButton* button, void (Self::*handler)()) {
        // toggled fires for both radios of a pair; only the one turning on runs its Action.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    auto onToggle = [this](QCheckBox* box, void (Self::*handler)()) {
        // toggled fires for setChecked from code as well as for clicks, so handlers that must
        // ignore Event_Open check mStartup.
        connect(box, &QCheckBox::toggled, this, [this, handler] { (this->*handler)(); });
    };
    auto onText = [this](QLineEdit* field, void (Self::*handler)()) {
        // textChanged fires for setText too, not only for typing.
        connect(field, &QLineEdit::textChanged, this, [this, handler] { (this->*handler)(); });
    };
    auto onClick = [this](QPushButton* button, void (Self::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };

    // currentIndexChanged also fires for changes made by code: Event_Open's first addItem and its
    // setCurrentIndex, which mStartup absorbs, and RefreshPortsButton_Action, which blocks the
    // signal.
    connect(SerialPortMenu, &QComboBox::currentIndexChanged, this, [this] { SerialPortMenu_Change(); });
    onClick(RefreshPortsButton, &Self::RefreshPortsButton_Action);
    // clicked, not toggled: setChecked in Event_Open runs nothing here.
    connect(PortCheck, &QCheckBox::clicked, this, [this] { PortCheck_Action(); });
    onText(PortField, &Self::PortField_TextChange);
    // editingFinished comes on Return or when the field loses focus.
    connect(PortField, &QLineEdit::editingFinished, this, [this] { PortField_LostFocus(); });
    onClick(uHsetupbutton, &Self::uHsetupbutton_Action);
    onToggle(NetworkCheck, &Self::NetworkCheck_Action);
    whenSelected(serverButton, &Self::serverButton_Action);
    whenSelected(clientButton, &Self::clientButton_Action);
    onText(IPField, &Self::IPField_TextChange);
    onText(NetPortField, &Self::NetPortField_TextChange);
    onClick(CloseBut, &Self::CloseBut_Action);
    onClick(ApplyBut, &Self::ApplyBut_Action);
    onToggle(ToolTipsCheck, &Self::ToolTipsCheck_Action);
    onText(HF200text, &Self::HF200text_TextChange);
    onText(HF2Ktext, &Self::HF2Ktext_TextChange);
    onText(VHF200text, &Self::VHF200text_TextChange);
    onToggle(PeakHoldText, &Self::PeakHoldText_Action);
}

// ---- opening and closing ----

void SetupWindow::Event_Open()
{
    globals::mOpen = true;
    mStartup = true;

    // The start-up list, never read past its end.
    const int rows = int(std::min<Integer>(std::max<Integer>(globals::m_PortCount, 0), globals::m_PortNames.size()));
    for (int i = 0; i < rows; ++i)
        SerialPortMenu->addItem(globals::m_PortNames[i]);
    // A stored port outside these rows leaves the menu without a selection.
    SerialPortMenu->setCurrentIndex(rowOf(globals::m_Port, rows));
    PortField->setText(globals::m_PortField);
    PortCheck->setChecked(globals::m_PortCheck);

    if (MeterWindow* meter = activeMeter()) {
        // The meter's status line, colour and text, is copied as it stands.
        ui::setTextColor(VexloStatus, ui::textColor(meter->StatusText));
        VexloStatus->setText(meter->StatusText->text());
    }
    // Checking it runs NetworkCheck_Action at once; stand-alone leaves the box unchecked and runs
    // nothing.
    if (globals::networkStatus != globals::StandAlone)
        NetworkCheck->setChecked(true);
    PollMenu->setCurrentIndex(rowOf(globals::m_pollRate, PollMenu->count()));
    ToolTipsCheck->setChecked(globals::m_ShowToolTips);
    FloatCheck->setChecked(globals::m_isFloat);
    HF200text->setText(globals::m_HF200text);
    HF2Ktext->setText(globals::m_HF2Ktext);
    VHF200text->setText(globals::m_VHF200text);
    const int colour = rowOf(globals::m_BarColor, int(BarColor.size()));
    if (colour >= 0)
        BarColor[colour]->setChecked(true);
    PeakHoldText->setChecked(globals::m_PeakHoldText);
    mStartup = false;

    // Any coordinate from 0 up counts as stored, however far off the screen.
    moveToStored(globals::m_setupLeft, globals::m_setupTop, [](std::int64_t coordinate) { return coordinate >= 0; });
    setFocus();
}

void SetupWindow::Event_Close()
{
    globals::mOpen = false;
    // The position is kept for the next opening.
    globals::m_setupLeft = x();
    globals::m_setupTop = y();
}

void SetupWindow::windowClosing()
{
    // The menu choice is stored before Event_Close clears mOpen.
    SerialPortMenu_Close();
    Event_Close();
}

// ---- serial port choice ----

void SetupWindow::SerialPortMenu_Change()
{
    if (mStartup)
        return;
    // The row is stored before the meter check, so it is kept even with no meter window.
    globals::m_Port = SerialPortMenu->currentIndex();
    MeterWindow* meter = activeMeter();
    if (!meter)
        return;
    // closeSerialLink runs before the name is looked up, so it also runs when the port turns out
    // missing.
    meter->closeSerialLink();

    // The index is looked up in the system's list as it is now.
    const std::optional<QString> name = globals::chosenPortName(platform::serialPortNames());
    if (!name) {
        platform::alertAndMessage(QStringLiteral("Port does not exist"));
        return;
    }
    // A failed open shows a modal message; the steps below run whether or not the link opened.
    openSerialLinkOrReport(meter, *name);
    if (isClosed())
        return; // closed while the message waited
    // After every attempt, both status lines read not found and m_Connected is cleared; then ";"
    // goes out through globals::Send.
    showNotFound(VexloStatus, *name);
    showNotFound(meter->StatusText, *name);
    globals::m_Connected = false;
    globals::Send(";");
}

void SetupWindow::SerialPortMenu_Close()
{
    // A menu without a selection keeps the chosen port.
    if (SerialPortMenu->currentIndex() >= 0)
        globals::m_Port = SerialPortMenu->currentIndex();
}

void SetupWindow::RefreshPortsButton_Action()
{
    // Filling the menu runs nothing; the selection at the end runs the port change once,
    // also when it lands on the row that was selected already.
    const QStringList ports = platform::serialPortNames();
    // The blocker holds back currentIndexChanged until the function ends, so clear and addItems
    // fire no change on an empty or partial list.
    const QSignalBlocker quiet(SerialPortMenu);
    SerialPortMenu->clear();
    SerialPortMenu->addItems(ports);
    // Example: m_Port 2 with two ports listed gives -1: no selection and no port change.
    const int row = rowOf(globals::m_Port, SerialPortMenu->count());
    SerialPortMenu->setCurrentIndex(row);
    if (row >= 0)
        SerialPortMenu_Change();
}

void SetupWindow::PortCheck_Open() {}
void SetupWindow::PortCheck_Action() {}
void SetupWindow::PortField_Open() {}
void SetupWindow::PortField_LostFocus() {}

void SetupWindow::PortField_TextChange()
{
    // Stored at each keystroke, with no Apply.
    globals::m_PortField = PortField->text();
}

// The button is hidden: no user reaches the keyer's display setup from here.
void SetupWindow::uHsetupbutton_Action()
{
    MK2DisplaySetup::instance()->show();
}

// ---- network role controls ----

void SetupWindow::NetworkCheck_Action()
{
    if (NetworkCheck->isChecked()) {
        GroupBox2->setEnabled(true);
        // With Client chosen, the local port and poll controls are disabled, as
        // clientButton_Action does.
        if (clientButton->isChecked()) {
            SerialPortMenu->setEnabled(false);
            RefreshPortsButton->setEnabled(false);
            PollGroup->setEnabled(false);
        }
        return;
    }
    GroupBox2->setEnabled(false);
    SerialPortMenu->setEnabled(true);
    RefreshPortsButton->setEnabled(true);
    PollGroup->setEnabled(true);
    // Turning the network off reopens the local serial link at once; the stand-alone role itself
    // is stored only by Apply.
    if (MeterWindow* meter = activeMeter())
        meter->openSerialForLocalMeter();
}

void SetupWindow::serverButton_Open()
{
    // Server is chosen for every role but Client, stand-alone included.
    ui::setRadioValue(serverButton, globals::networkStatus != globals::Client);
}

void SetupWindow::serverButton_Action()
{
    IPText->setEnabled(false);
    IPField->setEnabled(false);
    SerialPortMenu->setEnabled(true);
    RefreshPortsButton->setEnabled(true);
    PortText->setEnabled(true);
    PollGroup->setEnabled(true);
}

void SetupWindow::clientButton_Open()
{
    // Otherwise Server, checked when the controls were made, stays selected.
    if (globals::networkStatus == globals::Client)
        clientButton->setChecked(true);
}

void SetupWindow::clientButton_Action()
{
    IPText->setEnabled(true);
    IPField->setEnabled(true);
    SerialPortMenu->setEnabled(false);
    RefreshPortsButton->setEnabled(false);
    PortText->setEnabled(true);
    IPField->setFocus();
    PollGroup->setEnabled(false);
}

void SetupWindow::IPField_Open()
{
    IPField->setText(globals::NetworkIP);
}

void SetupWindow::NetPortField_Open()
{
    NetPortField->setText(QString::number(globals::NetworkPort));
}

void SetupWindow::IPField_TextChange() {}
void SetupWindow::NetPortField_TextChange() {}

void SetupWindow::openSerialLinkOrReport(MeterWindow* meter, const QString& name)
{
    // A false return from openSerialLink is reported by a modal message.
    if (!meter->openSerialLink(name))
        platform::alertAndMessage(QStringLiteral("Unable to open serial port ") + name);
}

// ---- immediate options ----

void SetupWindow::PollMenu_Open()
{
    // Only one style selects here; Event_Open selects the stored row in both.
    if (differences(windowStyle()).pollMenuOpenSelects)
        PollMenu->setCurrentIndex(rowOf(globals::m_pollRate, PollMenu->count()));
}

void SetupWindow::ToolTipsCheck_Action()
{
    // Event_Open's setChecked must not reapply the stored value.
    if (mStartup)
        return;
    globals::m_ShowToolTips = ToolTipsCheck->isChecked();
    globals::SetToolTips(ToolTipsCheck->isChecked());
}

void SetupWindow::PeakHoldText_Action()
{
    if (mStartup)
        return;
    globals::m_PeakHoldText = PeakHoldText->isChecked();
}

// The descriptions reach the shared state only through Apply.
void SetupWindow::HF200text_Open() {}
void SetupWindow::HF200text_TextChange() {}
void SetupWindow::HF2Ktext_Open() {}
void SetupWindow::HF2Ktext_TextChange() {}
void SetupWindow::VHF200text_Open() {}
void SetupWindow::VHF200text_TextChange() {}

// ---- Apply and Cancel ----

void SetupWindow::CloseBut_Action()
{
    close();
}

bool SetupWindow::applyRefused()
{
    // A port or address the relay cannot use is refused before anything is applied.
    if (!NetworkCheck->isChecked())
        return false;
    // Example: "0", "abc" and "70000" read as 0, 0 and 70000. Whether each is usable is
    // RelaySocket::isValidPort's call, and the message asks for 1 to 65535.
    if (!RelaySocket::isValidPort(portNumber(NetPortField))) {
        platform::alertAndMessage(QStringLiteral("Port must be a number from 1 to 65535"));
        return true;
    }
    // A client needs a server address; one of only spaces counts as empty.
    if (!serverButton->isChecked() && IPField->text().trimmed().isEmpty()) {
        platform::alertAndMessage(QStringLiteral("Server IP must not be empty"));
        return true;
    }
    return false;
}

void SetupWindow::ApplyBut_Action()
{
    if (applyRefused())
        return;
    // Tracks this window across the modal notice: the QPointer becomes null if the window is
    // deleted.
    QPointer<SetupWindow> self(this);

    globals::m_ShowToolTips = ToolTipsCheck->isChecked();
    globals::SetToolTips(ToolTipsCheck->isChecked());

    globals::m_isFloat = FloatCheck->isChecked();
    // The notice shows only when a hook is set and the stored choice differs from the running
    // float state; m_isFloat is stored either way.
    if (globals::m_isFloat != globals::isFloat && windows::hooks().showRestartNotice) {
        windows::hooks().showRestartNotice();
        if (!self || isClosed())
            return; // the window went away while the notice waited
    }

    MeterWindow* meter = activeMeter();
    // Link settings reach the globals even without a meter window.
    applyLinkSettings(meter);
    if (meter) {
        applyPollRate(meter);
        applySensorDescriptions(meter);
    }
    // With no bar colour checked, m_BarColor keeps its value.
    for (int i = 0; i < int(BarColor.size()); ++i) {
        if (BarColor[i]->isChecked())
            globals::m_BarColor = i;
    }
    globals::m_PeakHoldText = PeakHoldText->isChecked();
    close();
}

void SetupWindow::applyLinkSettings(MeterWindow* meter)
{
    // With the network off the port field is not checked, and a port the relay could
    // not use is not kept.
    const Integer port = portNumber(NetPortField);
    // role.port below takes the unchecked value only with the network on, where applyRefused has
    // already accepted it.
    if (RelaySocket::isValidPort(port))
        globals::NetworkPort = port;
    // The address is stored for every role, stand-alone and server included.
    globals::NetworkIP = IPField->text();

    LinkRole role; // stand-alone
    if (NetworkCheck->isChecked()) {
        role.mode = serverButton->isChecked() ? globals::Server : globals::Client;
        role.port = port;
        if (role.mode == globals::Client)
            role.address = IPField->text().trimmed();
    }
    // Stored even with no meter window.
    globals::networkStatus = role.mode;
    if (!meter)
        return;
    meter->setWindowTitle(App::windowTitle(role.mode, QStringLiteral("Quillmar Vexlo")));
    meter->takeRole(role, MeterWindow::RoleTaking::Change);
}

void SetupWindow::applyPollRate(MeterWindow* meter)
{
    // Without a row the poll timer and the stored choice stay as they are. A new period
    // restarts a running timer's countdown and leaves a stopped one stopped.
    const int row = PollMenu->currentIndex();
    // The menu and pollPeriods can differ in length; a row outside the array changes nothing.
    if (row < 0 || row >= int(MeterWindow::pollPeriods.size()))
        return;
    const int period = MeterWindow::pollPeriods[row];
    // A running QTimer restarts on setInterval, so an unchanged period is left alone and its
    // countdown kept.
    if (meter->Timer1->period() != period)
        meter->Timer1->setPeriod(period);
    globals::m_pollRate = row;
}

void SetupWindow::applySensorDescriptions(MeterWindow* meter)
{
    globals::m_HF200text = HF200text->text();
    globals::m_HF2Ktext = HF2Ktext->text();
    globals::m_VHF200text = VHF200text->text();
    // m_SensorType is text: only "0", "1" and "2" pick a description, and any other value leaves
    // the meter's label as it is.
    if (globals::m_SensorType == QLatin1String("0"))
        meter->SensorTypeText->setText(globals::m_HF200text);
    else if (globals::m_SensorType == QLatin1String("1"))
        meter->SensorTypeText->setText(globals::m_HF2Ktext);
    else if (globals::m_SensorType == QLatin1String("2"))
        meter->SensorTypeText->setText(globals::m_VHF200text);
}
