#include "meter_window/MeterWindow.h"

#include "core/App.h"
#include "core/BarPictures.h"
#include "core/Canvas.h"
#include "core/Ui.h"
#include "keyer/DiddleThread.h"
#include "meter_window/BevelButton.h"
#include "meter_window/CachedGroupBox.h"
#include "meter_window/RelaySocket.h"
#include "platform/ModeTimer.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QUdpSocket>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The window's design is data: one row per control, in creation order, built by one
// loop. Each control is made, named, given its values and bound to its handlers before
// the next one is begun, so a parent always exists before the controls inside it.
//
// Positions in the rows are from the top-left of the content area, also for controls
// inside a group box or canvas; the builder makes them relative to the parent.

namespace {

using Handler = void (MeterWindow::*)();
using MouseDownHandler = bool (MeterWindow::*)(int, int, bool);

enum class Kind { Label, GroupBox, Radio, PushButton, BevelButton, Canvas, Bar, Rectangle };

// A member of the RangeButtons array.
struct RangeMember {
    int index;
};

// Where the window keeps the control, if it keeps it at all.
using Slot = std::variant<std::monostate, QLabel* MeterWindow::*, QGroupBox* MeterWindow::*,
    QRadioButton* MeterWindow::*, QPushButton* MeterWindow::*, QAbstractButton* MeterWindow::*,
    Canvas* MeterWindow::*, QWidget* MeterWindow::*, RangeMember>;

enum Align { Left = 0, Centre = 1, Right = 2 };
constexpr bool Bold = true;
constexpr bool Plain = false;
constexpr QRgb Black = 0x000000;

struct Control {
    const char* name;
    Kind kind;
    const char* parent; // nullptr: the window itself
    int left, top, width, height;
    const char* text;
    int px; // font size in pixels; 0 keeps the platform's size for the kind of control
    bool bold;
    Align align; // labels only
    int tab;     // tab index within the parent
    QRgb colour = Black; // text of a label or bevel button; fill of a rectangle
    Slot slot = {};
    // Action of a button, Paint of a bar, Open of a label or group box.
    Handler handler = nullptr;
    // Bevel buttons: MouseDown, and whether it is bound before the Action.
    MouseDownHandler mouseDown = nullptr;
    bool mouseDownFirst = false;
    const char* helpTag = nullptr;
};

struct Timer {
    const char* name;
    platform::ModeTimer* MeterWindow::*slot;
    int period;
    int mode;
    Handler handler; // nullptr: left unbound
    bool ticksOnDemand = false;
};

// Non-visual controls whose settings are not a timer's.
using Builder = void (*)(MeterWindow&);

using Step = std::variant<Control, Timer, Builder>;

// ---- Non-visual controls ----

// A serial port at `baud`, 8 data bits, no parity, 1 stop bit, no handshake.
QSerialPort* makeSerialPort(MeterWindow& w, const char* name, qint32 baud)
{
    auto* port = new QSerialPort(&w);
    port->setObjectName(QLatin1String(name));
    port->setBaudRate(baud);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    return port;
}

void buildSerial1(MeterWindow& w)
{
    QSerialPort* port = makeSerialPort(w, "Serial1", QSerialPort::Baud9600);
    w.Serial1 = port;
    // Queued: the parser lets the event loop run, and readyRead is not raised again while
    // a slot on it is still running.
    QObject::connect(port, &QSerialPort::readyRead, &w, &MeterWindow::Serial1_DataAvailable,
        Qt::QueuedConnection);
}

void buildSocket1(MeterWindow& w)
{
    auto* socket = new RelaySocket(&w);
    socket->setObjectName(QStringLiteral("Socket1"));
    socket->setPort(RelaySocket::defaultPort);
    socket->setAddress(QString());
    w.Socket1 = socket;
    QObject::connect(socket, &RelaySocket::DataAvailable, &w, &MeterWindow::Socket1_DataAvailable,
        Qt::QueuedConnection);
    QObject::connect(socket, &RelaySocket::Connected, &w, &MeterWindow::Socket1_Connected);
    QObject::connect(socket, &RelaySocket::Error, &w, &MeterWindow::Socket1_Error);
}

void buildUHSerial(MeterWindow& w)
{
    QSerialPort* port = makeSerialPort(w, "uHSerial", 230400);
    w.uHSerial = port;
    // Queued, as Serial1: a radio batch runs the parser, which lets the event loop run.
    QObject::connect(port, &QSerialPort::readyRead, &w, &MeterWindow::uHSerial_DataAvailable,
        Qt::QueuedConnection);
    // A keyer that went away makes the port report errors without end.
    QObject::connect(port, &QSerialPort::errorOccurred, port, [port](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
            port->close();
    });
}

void buildUDPClient(MeterWindow& w)
{
    auto* socket = new QUdpSocket(&w);
    socket->setObjectName(QStringLiteral("UDPClient"));
    // An unbound socket keeps no options, so the designed values wait as properties for
    // the keyer link, which binds the socket.
    socket->setProperty("Port", 60400);
    socket->setProperty("RouterHops", 32);
    socket->setProperty("SendToSelf", false);
    w.UDPClient = socket;
    QObject::connect(socket, &QUdpSocket::readyRead, &w, &MeterWindow::UDPClient_DataAvailable,
        Qt::QueuedConnection);
}

void buildDiddleThread(MeterWindow& w)
{
    w.DiddleThread1 = new DiddleThread(&w);
    w.DiddleThread1->setObjectName(QStringLiteral("DiddleThread1"));
}

// ---- The rows ----

constexpr const char* G1 = "GroupBox1";
constexpr const char* G2 = "GroupBox2";
constexpr const char* G3 = "GroupBox3";
constexpr const char* G4 = "GroupBox4";
constexpr const char* C1 = "Canvas1";
constexpr Kind L = Kind::Label;

std::vector<Step> step0()
{
    using W = MeterWindow;
    return {
        Control{"GroupBox1", Kind::GroupBox, nullptr, 5, 11, 305, 40, "RANGE", 10, Plain, Left, 0, Black, &W::GroupBox1},
        Control{"RangeButtons", Kind::Radio, G1, 20, 27, 46, 20, "2W", 12, Plain, Left, 0, Black, RangeMember{0}},
        Control{"RangeButtons", Kind::Radio, G1, 76, 27, 56, 20, "20W", 12, Plain, Left, 1, Black, RangeMember{1}},
        Control{"RangeButtons", Kind::Radio, G1, 134, 27, 60, 20, "200W", 12, Plain, Left, 2, Black, RangeMember{2}},
        Control{"RangeButtons", Kind::Radio, G1, 194, 27, 50, 20, "2KW", 12, Plain, Left, 3, Black, RangeMember{3}},
        Control{"Canvas1", Kind::Canvas, G1, 241, 24, 69, 27, "", 0, Plain, Left, 4, Black, &W::Canvas1},
        // "AUTO" lies on Canvas1, so it is a radio group of its own beside the ranges.
        Control{"RangeButtons", Kind::Radio, C1, 247, 27, 55, 20, "AUTO", 12, Plain, Left, 0, Black, RangeMember{4}},
        Control{"GroupBox2", Kind::GroupBox, nullptr, 5, 56, 460, 137, "", 0, Plain, Left, 1, Black, &W::GroupBox2},
        Control{"StaticText1", L, G2, 10, 83, 36, 20, "FWD", 0, Plain, Left, 0},
        Control{"FWDwatts", L, G2, 375, 82, 67, 20, "0.000", 16, Bold, Right, 1, Black, &W::FWDwatts},
        Control{"StaticText2", L, G2, 10, 109, 36, 20, "REFL", 0, Plain, Left, 2},
        Control{"REFwatts", L, G2, 375, 108, 67, 20, "0.000", 16, Bold, Right, 3, Black, &W::REFwatts},
        Control{"StaticText4", L, G2, 444, 108, 20, 20, "W", 16, Bold, Left, 4},
        Control{"StaticText5", L, G2, 10, 162, 36, 20, "SWR", 0, Plain, Left, 5},
        Control{"SWRtext", L, G2, 386, 161, 72, 20, "1.0:1", 16, Bold, Right, 6, Black, &W::SWRtext},
        // Power scale, one label per tenth of full scale over the forward bar.
        Control{"StaticText6", L, G2, 63, 65, 11, 20, "1", 11, Bold, Left, 7},
        Control{"StaticText7", L, G2, 79, 65, 11, 20, "2", 11, Bold, Left, 8},
        Control{"StaticText8", L, G2, 95, 65, 11, 20, "3", 11, Bold, Left, 9},
        Control{"StaticText9", L, G2, 111, 65, 11, 20, "4", 11, Bold, Left, 10},
        Control{"StaticText10", L, G2, 127, 65, 11, 20, "5", 11, Bold, Left, 11},
        Control{"StaticText11", L, G2, 143, 65, 11, 20, "6", 11, Bold, Left, 12},
        Control{"StaticText12", L, G2, 158, 65, 11, 20, "7", 11, Bold, Left, 13},
        Control{"StaticText13", L, G2, 175, 65, 11, 20, "8", 11, Bold, Left, 14},
        Control{"StaticText14", L, G2, 191, 65, 11, 20, "9", 11, Bold, Left, 15},
        Control{"StaticText15", L, G2, 205, 65, 16, 20, "10", 11, Bold, Left, 16},
        Control{"StaticText16", L, G2, 221, 65, 16, 20, "11", 11, Bold, Left, 17},
        Control{"StaticText17", L, G2, 237, 65, 16, 20, "12", 11, Bold, Left, 18},
        Control{"StaticText18", L, G2, 253, 65, 16, 20, "13", 11, Bold, Left, 19},
        Control{"StaticText19", L, G2, 269, 65, 16, 20, "14", 11, Bold, Left, 20},
        Control{"StaticText20", L, G2, 285, 65, 16, 20, "15", 11, Bold, Left, 21},
    };
}

std::vector<Step> step1()
{
    using W = MeterWindow;
    return {
        Control{"StaticText21", L, G2, 301, 65, 16, 20, "16", 11, Bold, Left, 22},
        Control{"StaticText22", L, G2, 317, 65, 16, 20, "17", 11, Bold, Left, 23},
        Control{"StaticText23", L, G2, 333, 65, 16, 20, "18", 11, Bold, Left, 24},
        Control{"StaticText24", L, G2, 349, 65, 16, 20, "19", 11, Bold, Left, 25},
        Control{"StaticText25", L, G2, 365, 65, 16, 20, "20", 11, Bold, Left, 26},
        // SWR scale: one label per step of the SWR bar, unevenly spaced.
        Control{"StaticText26", L, G2, 63, 142, 11, 20, "1", 11, Bold, Left, 27},
        Control{"StaticText27", L, G2, 79, 142, 20, 20, "1.1", 11, Bold, Left, 28},
        Control{"StaticText28", L, G2, 99, 142, 20, 20, "1.2", 11, Bold, Left, 29},
        Control{"StaticText29", L, G2, 119, 142, 20, 20, "1.3", 11, Bold, Left, 30},
        Control{"StaticText30", L, G2, 139, 142, 20, 20, "1.4", 11, Bold, Left, 31},
        Control{"StaticText31", L, G2, 159, 142, 20, 20, "1.5", 11, Bold, Left, 32},
        Control{"StaticText32", L, G2, 179, 142, 20, 20, "1.6", 11, Bold, Left, 33},
        Control{"StaticText33", L, G2, 199, 142, 20, 20, "1.7", 11, Bold, Left, 34},
        Control{"StaticText34", L, G2, 219, 142, 20, 20, "1.8", 11, Bold, Left, 35},
        Control{"StaticText35", L, G2, 239, 142, 20, 20, "1.9", 11, Bold, Left, 36},
        Control{"StaticText36", L, G2, 265, 142, 20, 20, "2", 11, Bold, Left, 37},
        Control{"StaticText37", L, G2, 281, 142, 20, 20, "2.5", 11, Bold, Left, 38},
        Control{"StaticText38", L, G2, 307, 142, 20, 20, "3", 11, Bold, Left, 39},
        Control{"StaticText39", L, G2, 321, 142, 20, 20, "3.5", 11, Bold, Left, 40},
        Control{"StaticText40", L, G2, 347, 142, 20, 20, "4", 11, Bold, Left, 41},
        Control{"StaticText41", L, G2, 367, 142, 20, 20, "5", 11, Bold, Left, 42},
        Control{"myFWDprogress", Kind::Bar, G2, 50, 85, 324, 18, "", 0, Plain, Left, 43, Black, &W::myFWDprogress, &W::myFWDprogress_Paint},
        Control{"myREFprogress", Kind::Bar, G2, 50, 111, 324, 18, "", 0, Plain, Left, 44, Black, &W::myREFprogress, &W::myREFprogress_Paint},
        Control{"mySWRprogress", Kind::Bar, G2, 50, 164, 324, 18, "", 0, Plain, Left, 45, Black, &W::mySWRprogress, &W::mySWRprogress_Paint},
        Control{"GroupBox4", Kind::GroupBox, nullptr, 317, 11, 84, 40, "SENSOR", 10, Plain, Left, 2, Black, &W::GroupBox4},
        Control{"S1Button", Kind::Radio, G4, 321, 27, 36, 20, "S1", 0, Plain, Left, 0, Black, &W::S1Button, &W::S1Button_Action},
        Control{"S2Button", Kind::Radio, G4, 360, 27, 40, 20, "S2", 0, Plain, Left, 1, Black, &W::S2Button, &W::S2Button_Action},
        &buildSerial1,
        Timer{"Timer1", &W::Timer1, 10, 0, &W::Timer1_Action},
        Control{"StaticText3", L, nullptr, 444, 82, 25, 20, "W", 16, Bold, Left, 3},
    };
}

// Document style; the floating style's differences are applied by forStyle().
std::vector<Step> step2()
{
    using W = MeterWindow;
    constexpr Kind Push = Kind::PushButton;
    constexpr Kind Bevel = Kind::BevelButton;
    return {
        Control{"GroupBox3", Kind::GroupBox, nullptr, 5, 199, 460, 50, "", 0, Plain, Left, 4, Black, &W::GroupBox3, &W::GroupBox3_Open},
        // The command buttons show the meter's settings; they are blank until it reports.
        Control{"DROPbutton", Push, G3, 12, 220, 50, 20, "", 11, Plain, Left, 0, Black, &W::DROPbutton, &W::DROPbutton_Action},
        Control{"PWRbutton", Push, G3, 124, 220, 50, 20, "", 11, Plain, Left, 1, Black, &W::PWRbutton, &W::PWRbutton_Action},
        Control{"PEAKbutton", Push, G3, 180, 220, 50, 20, "", 11, Plain, Left, 2, Black, &W::PEAKbutton, &W::PEAKbutton_Action},
        Control{"DECAYbutton", Push, G3, 236, 220, 50, 20, "", 11, Plain, Left, 3, Black, &W::DECAYbutton, &W::DECAYbutton_Action},
        Control{"LEDbutton", Push, G3, 293, 220, 50, 20, "", 11, Plain, Left, 4, Black, &W::LEDbutton, &W::LEDbutton_Action,
            nullptr, false, "Toggles Vexlo LED's On/Off"},
        Control{"ALARMbutton", Push, G3, 349, 220, 51, 20, "", 11, Plain, Left, 5, Black, &W::ALARMbutton, &W::ALARMbutton_Action,
            nullptr, false, "Toggle locking SWR Alarm On/Off."},
        Control{"CalDownButton", Bevel, G3, 408, 205, 15, 20, "-", 12, Bold, Left, 6, Black, &W::CalDownButton,
            &W::CalDownButton_Action, &W::CalDownButton_MouseDown, true},
        Control{"CALtext", L, G3, 423, 205, 25, 20, "CAL", 9, Bold, Centre, 7, Black, &W::CALtext},
        Control{"CalUpButton", Bevel, G3, 447, 205, 15, 20, "+", 12, Bold, Left, 8, Black, &W::CalUpButton,
            &W::CalUpButton_Action, &W::CalUpButton_MouseDown, false, "Adjust calibration of active sensor."},
        // The fixed captions over the buttons.
        Control{"ALARMstate", L, G3, 350, 202, 50, 17, "ALARM", 12, Plain, Centre, 10, Black, &W::ALARMstate},
        Control{"LEDstate", L, G3, 294, 202, 50, 17, "LED", 12, Plain, Centre, 11, Black, &W::LEDstate},
        Control{"DECAYstate", L, G3, 238, 202, 50, 17, "DECAY", 12, Plain, Centre, 12, Black, &W::DECAYstate},
        Control{"PEAKstate", L, G3, 182, 202, 50, 17, "PEAK", 12, Plain, Centre, 13, Black, &W::PEAKstate},
        Control{"PWRstate", L, G3, 120, 202, 60, 17, "PWR(led)", 12, Plain, Centre, 14, Black, &W::PWRstate},
        Control{"DROPstate", L, G3, 12, 202, 50, 17, "DROP", 12, Plain, Centre, 15, Black, &W::DROPstate},
        Control{"PWRSbutton", Push, G3, 68, 220, 50, 20, "", 11, Plain, Left, 16, Black, &W::PWRSbutton, &W::PWRSbutton_Action},
        Control{"CALstatetext", L, G3, 421, 227, 28, 15, "", 12, Plain, Centre, 9, Black, &W::CALstatetext},
        Control{"PWRSstate", L, G3, 65, 202, 60, 17, "PWR(ser)", 12, Plain, Centre, 17, Black, &W::PWRSstate},
        Control{"StatusText", L, nullptr, 5, 253, 216, 13, "Looking for a Vexlo...", 11, Plain, Left, 5, 0xFF0000,
            &W::StatusText, &W::StatusText_Open, nullptr, false, "Vexlo connection status"},
        // Never on screen: it lies left of the content area.
        Control{"PeakMarker", Kind::Rectangle, nullptr, -100, 85, 3, 16, "", 0, Plain, Left, 6, 0x76B1EC, &W::PeakMarker},
        Timer{"PeakTimer", &W::PeakTimer, 400, 2, &W::PeakTimer_Action},
        Control{"SensorTypeText", L, nullptr, 65, 9, 245, 15, "", 10, Bold, Right, 7, Black, &W::SensorTypeText,
            &W::SensorTypeText_Open},
        Control{"SETUPbutton", Push, nullptr, 409, 26, 56, 20, "SETUP", 10, Plain, Left, 8, Black, &W::SETUPbutton,
            &W::SETUPbutton_Action},
        &buildSocket1,
        // The keyer link's controls, with its design values.
        &buildUHSerial,
        Timer{"HeartBeat", &W::HeartBeat, 5000, 0, &W::HeartBeat_Action},
        &buildUDPClient,
        Timer{"radioDataTimer", &W::radioDataTimer, 1000, 0, &W::radioDataTimer_Action},
        Timer{"uHutcTimer", &W::uHutcTimer, 1000, 0, &W::uHutcTimer_Action},
        &buildDiddleThread,
    };
}

std::vector<Step> step3()
{
    using W = MeterWindow;
    return {
        // Its ticks show only through the bars: the readers catch it up, so it does not
        // wake the program fifty times a second.
        Timer{"decayTimer", &W::decayTimer, 20, 2, &W::decayTimer_Action, true},
        Control{"Canvas2", Kind::Canvas, nullptr, 314, 14, 87, 39, "", 0, Plain, Left, 9, Black, &W::Canvas2},
        Timer{"ALARMtimer", &W::ALARMtimer, 1000, 0, &W::ALARMtimer_Action},
    };
}

// ---- The floating style: everything in which its controls differ (its window stays on
// top, set by Layout()) ----

struct Difference {
    const char* name;
    int index; // RangeButtons member, else -1
    int Control::*field;
    int value;
};

const Difference kFloatingDifferences[] = {
    {"RangeButtons", 1, &Control::width, 54}, // "20W"
    // The panel's focus runs left to right.
    {"PWRSbutton", -1, &Control::tab, 1},
    {"PWRbutton", -1, &Control::tab, 2},
    {"PEAKbutton", -1, &Control::tab, 3},
    {"DECAYbutton", -1, &Control::tab, 4},
    {"LEDbutton", -1, &Control::tab, 5},
    {"ALARMbutton", -1, &Control::tab, 6},
    {"CALstatetext", -1, &Control::top, 224},
    {"StatusText", -1, &Control::width, 232},
};

int memberIndex(const Control& control)
{
    const auto* member = std::get_if<RangeMember>(&control.slot);
    return member ? member->index : -1;
}

bool named(const Step& step, const char* name)
{
    const auto* control = std::get_if<Control>(&step);
    return control && std::strcmp(control->name, name) == 0;
}

std::vector<Step> forStyle(std::vector<Step> steps, MeterWindow::Style style)
{
    if (style == MeterWindow::Style::Document)
        return steps;
    std::erase_if(steps, [](const Step& s) { return named(s, "Canvas2"); });
    for (Step& step : steps) {
        auto* control = std::get_if<Control>(&step);
        if (!control)
            continue;
        for (const Difference& d : kFloatingDifferences) {
            if (std::strcmp(control->name, d.name) == 0 && memberIndex(*control) == d.index)
                control->*d.field = d.value;
        }
        // Its Action is bound before its MouseDown, as CalUpButton's is.
        if (std::strcmp(control->name, "CalDownButton") == 0)
            control->mouseDownFirst = false;
    }
    // CALstatetext is made right after CalUpButton.
    auto label = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return named(s, "CALstatetext"); });
    auto up = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return named(s, "CalUpButton"); });
    if (label != steps.end() && up != steps.end() && up < label)
        std::rotate(up + 1, label, label + 1);
    return steps;
}

// ---- The builder ----

// A click turns a radio button on, never off. Qt lets a click turn off a checked radio
// button that no other button of its group replaces, as "AUTO" alone on its canvas; the
// window would then show a state the meter does not have, and send nothing.
class ClickOnRadioButton : public QRadioButton {
protected:
    void nextCheckState() override { setChecked(true); }
};

// Design flags that map onto a widget attribute.
const std::pair<const char*, Qt::WidgetAttribute> kAttributes[] = {
    {"myREFprogress", Qt::WA_OpaquePaintEvent},      // not erased before it paints
    {"Canvas2", Qt::WA_TransparentForMouseEvents},   // clicks reach the sensor buttons below
};

// The power readouts end 2 px before their unit labels "W": right-aligned text flush with
// the box would meet the unit, so it keeps this much room at its right.
const std::pair<const char*, int> kRightIndents[] = {{"FWDwatts", 2}, {"REFwatts", 2}};

QWidget* makeWidget(Kind kind)
{
    switch (kind) {
    case Kind::Label: {
        auto* label = new QLabel;
        // The meter's text is never markup. No background of its own: where two label
        // boxes overlap (the captions over the panel), neither may wipe the other's text.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::GroupBox:
        return new CachedGroupBox;
    case Kind::Radio:
        return new ClickOnRadioButton;
    case Kind::PushButton:
        return new QPushButton;
    case Kind::BevelButton:
        return new BevelButton;
    case Kind::Canvas: {
        // Transparent: draws nothing of its own.
        auto* canvas = new QWidget;
        canvas->setFocusPolicy(Qt::NoFocus);
        return canvas;
    }
    case Kind::Bar:
        return new Canvas;
    case Kind::Rectangle: {
        auto* rectangle = new QWidget;
        rectangle->setAutoFillBackground(true);
        return rectangle;
    }
    }
    return nullptr;
}

void applyDesign(QWidget* central, QWidget* widget, const Control& c)
{
    QWidget* parent = c.parent ? central->findChild<QWidget*>(QLatin1String(c.parent)) : central;
    Q_ASSERT(parent);
    widget->setParent(parent);
    const QPoint origin = parent == central ? QPoint() : parent->mapTo(central, QPoint());
    widget->setGeometry(QRect(QPoint(c.left, c.top) - origin, QSize(c.width, c.height)));
    // A label of free size asks its parent for a new layout at every new text, an event
    // for nothing three times a reading: the window has no layouts, each box is placed.
    if (qobject_cast<QLabel*>(widget))
        widget->setFixedSize(c.width, c.height);
    widget->setProperty("TabIndex", c.tab);

    ui::setDesignFont(widget, c.px, c.bold);
    if (c.helpTag)
        widget->setToolTip(QString::fromUtf8(c.helpTag));

    const QString text = QString::fromUtf8(c.text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        label->setAlignment(horizontal[c.align] | Qt::AlignVCenter);
        label->setText(text);
        ui::setColor(label, QPalette::WindowText, QColor(c.colour));
        for (const auto& [name, indent] : kRightIndents) {
            if (std::strcmp(c.name, name) == 0)
                label->setIndent(indent);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
        if (c.kind == Kind::BevelButton)
            ui::setColor(button, QPalette::ButtonText, QColor(c.colour));
    } else if (auto* bar = qobject_cast<Canvas*>(widget)) {
        bar->setBackdrop(pictures::progressbar());
    } else if (c.kind == Kind::Rectangle) {
        ui::setColor(widget, QPalette::Window, QColor(c.colour));
    }
    for (const auto& [name, attribute] : kAttributes) {
        if (std::strcmp(c.name, name) == 0)
            widget->setAttribute(attribute);
    }
    widget->show();
}

template <class T>
void store(MeterWindow& w, T* MeterWindow::*slot, QWidget* widget)
{
    w.*slot = qobject_cast<T*>(widget);
    Q_ASSERT(w.*slot);
}

void bind(MeterWindow& w, QWidget* widget, const Control& c)
{
    if (const int index = memberIndex(c); index >= 0) {
        QObject::connect(static_cast<QRadioButton*>(widget), &QRadioButton::toggled, &w,
            [&w, index](bool on) {
                if (on)
                    w.RangeButtons_Action(index);
            });
        return;
    }
    if (!c.handler)
        return;
    const Handler handler = c.handler;
    switch (c.kind) {
    case Kind::Radio:
        // Turning a button on raises its Action, from a click or from code.
        QObject::connect(static_cast<QRadioButton*>(widget), &QRadioButton::toggled, &w,
            [&w, handler](bool on) {
                if (on)
                    (w.*handler)();
            });
        break;
    case Kind::PushButton:
        QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, &w, handler);
        break;
    case Kind::BevelButton: {
        auto* bevel = static_cast<BevelButton*>(widget);
        auto bindAction = [&] { QObject::connect(bevel, &QPushButton::clicked, &w, handler); };
        auto bindMouseDown = [&] { QObject::connect(bevel, &BevelButton::mouseDown, &w, c.mouseDown); };
        if (c.mouseDownFirst) {
            bindMouseDown();
            bindAction();
        } else {
            bindAction();
            bindMouseDown();
        }
        break;
    }
    case Kind::Bar:
        // Direct: the handler draws into the canvas during its paint.
        QObject::connect(static_cast<Canvas*>(widget), &Canvas::paint, &w, handler);
        break;
    case Kind::Label:
    case Kind::GroupBox:
        (w.*handler)(); // Open: the control is complete
        break;
    case Kind::Canvas:
    case Kind::Rectangle:
        break;
    }
}

void build(MeterWindow& w, const Control& c)
{
    QWidget* widget = makeWidget(c.kind);
    if (const int index = memberIndex(c); index >= 0)
        widget->setProperty("Index", index); // an array member carries its index from the start
    // "AUTO" is a radio group of its own. Qt would count it in the group of the ranges,
    // whose box it lies in, and a range turned on would turn it off.
    if (memberIndex(c) == 4)
        static_cast<QRadioButton*>(widget)->setAutoExclusive(false);
    widget->setObjectName(QString::fromUtf8(c.name));
    applyDesign(w.centralWidget(), widget, c);

    std::visit(
        [&](auto slot) {
            using S = decltype(slot);
            if constexpr (std::is_same_v<S, RangeMember>)
                w.RangeButtons[std::size_t(slot.index)] = static_cast<QRadioButton*>(widget);
            else if constexpr (!std::is_same_v<S, std::monostate>)
                store(w, slot, widget);
        },
        c.slot);

    bind(w, widget, c);
}

void build(MeterWindow& w, const Timer& t)
{
    auto* timer = new platform::ModeTimer(&w);
    timer->setObjectName(QString::fromUtf8(t.name));
    timer->setPeriod(t.period);
    timer->setTicksOnDemand(t.ticksOnDemand);
    timer->setMode(t.mode);
    w.*t.slot = timer;
    if (t.handler)
        QObject::connect(timer, &platform::ModeTimer::action, &w, t.handler);
}

void build(MeterWindow& w, Builder builder)
{
    builder(w);
}

void buildAll(MeterWindow& w, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
        std::visit([&](const auto& s) { build(w, s); }, step);
}

// Tab indexes count within a parent: the focus chain visits each parent's children by
// index (creation order among equals), depth first.
void collectTabOrder(QWidget* parent, std::vector<QWidget*>& order)
{
    QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        return a->property("TabIndex").toInt() < b->property("TabIndex").toInt();
    });
    for (QWidget* child : children) {
        if (child->focusPolicy() & Qt::TabFocus)
            order.push_back(child);
        collectTabOrder(child, order);
    }
}

} // namespace

void MeterWindow::Layout()
{
    setMenuBar(App::instance().menuBar());

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(471, 270);
    setCentralWidget(content);

    setWindowTitle(QStringLiteral("Quillmar Vexlo"));
    setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (isFloating())
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);

    // Not resizable: the window is always its content plus the menu bar, which also makes
    // that its minimum size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void MeterWindow::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();

    std::vector<QWidget*> order;
    collectTabOrder(centralWidget(), order);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MeterWindow::_CreateControls0() { buildAll(*this, forStyle(step0(), style_)); }
void MeterWindow::_CreateControls1() { buildAll(*this, forStyle(step1(), style_)); }
void MeterWindow::_CreateControls2() { buildAll(*this, forStyle(step2(), style_)); }
void MeterWindow::_CreateControls3() { buildAll(*this, forStyle(step3(), style_)); }
