/*
 * Builds and runs the keyer's LCD setup window: two exclusive columns of line functions, a UTC
 * clock line choice, contrast and brightness sliders, two welcome text fields and buttons to store
 * or factory-reset the keyer's settings. open() must come first: it builds the controls at their
 * designed values, binds the handlers only after that, registers the window as uH's display
 * settings source and fills the controls from what was last sent. Each user change calls
 * uH::setSettings, which takes no values but reads the controls back through contrast, brightness,
 * lineFunction and clockLine. Welcome texts reach uH's line messages only when a field loses focus
 * or just before the EEPROM update.
 */
#include "keyer_window/MK2DisplaySetup.h"

#include "keyer/KeyerWindowHost.h"
#include "keyer/uH.h"
#include "platform/ModeTimer.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

constexpr int textPx = 11;
// Row 1 of each column is the welcome message, the same LcdLineFunction that uH uses for it.
constexpr int welcomeMessageRow = uH::welcomeMessageLineFunction;
constexpr int welcomeTextLimit = 16;

struct Row {
    const char* name;
    int labelWidth;
};

// The LcdLineFunctions in code order, with their label widths.
constexpr Row rows[MK2DisplaySetup::lineFunctions] = {
    {"Empty line", 69}, {"Welcome message", 106}, {"Decoded RX data", 96}, {"TX data", 69},
    {"Record Monitor", 89}, {"WPM or Speed pot", 106}, {"RX Frequency", 89}, {"TX Frequency", 83},
    {"RX/TX per PTT", 89}, {"Supply voltage", 89}, {"Serial number (CW Mode)", 140}, {"WPM and SN", 83},
    {"Operating Frequency", 128}, {"VFO A frequency", 96}, {"VFO B frequency", 96},
};

int rowTop(int row)
{
    // Row 0 tops at 56 and row 14 at 336, so its 20-pixel button ends at 356, inside a 308-pixel
    // canvas placed at 53.
    return 56 + 20 * row;
}

// The index of the first button that is on; 0 when none is.
template <std::size_t N>
int firstOn(const std::array<QRadioButton*, N>& buttons)
{
    // Used for the 15-button columns and the 3 clock buttons alike, where the 0 for none means
    // Empty line or no clock.
    for (std::size_t i = 0; i < N; ++i) {
        if (buttons[i]->isChecked())
            return int(i);
    }
    return 0;
}

} // namespace

// The only window without a floating twin: the setup window of either style opens it.
MK2DisplaySetup::MK2DisplaySetup()
    : SecondaryWindow(window_base::Style::Document,
          {.size = QSize(501, 463), .title = QStringLiteral("micro KEYER II Setup"), .minimiseButton = true})
{
    setObjectName(QStringLiteral("MK2DisplaySetup"));
}

// Once the window is unregistered, uH::setSettings reads the designed values again.
MK2DisplaySetup::~MK2DisplaySetup()
{
    // A window opened after this one closed has registered itself already.
    if (&uH::displaySettings() == this)
        uH::setDisplaySettings(nullptr);
}

void MK2DisplaySetup::open()
{
    makeControls();
    bindHandlers();
    // Registered after the controls exist, because uH::setSettings reads them through this object.
    uH::setDisplaySettings(this);
    Event_Open();
}

void MK2DisplaySetup::makeControls()
{
    // Positions are window coordinates, also for controls inside a group box or canvas.
    auto place = [this](QWidget* w, const QString& name, int x, int y, int width, int height) {
        w->setObjectName(name);
        window_base::placeAt(w, this, x, y, width, height);
    };
    // The StaticText slot is the label number less one, and the numbers used run from 1 to 21.
    auto label = [&](QWidget* parent, int number, int x, int y, int w, int h, const char* text, bool bold) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        window_base::setFont(l, textPx, bold);
        window_base::setTextColour(l, Qt::black);
        place(l, QStringLiteral("StaticText%1").arg(number), x, y, w, h);
        StaticText[std::size_t(number - 1)] = l;
    };
    auto radio = [&](QWidget* parent, const QString& name, int x, int y, int w, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
        if (*caption)
            window_base::setFont(r, textPx, false);
        place(r, name, x, y, w, 20);
        return r;
    };
    auto canvas = [&](QWidget* parent, const char* name, int x, int y) {
        auto* c = new QWidget(parent);
        c->setFocusPolicy(Qt::NoFocus);
        place(c, QLatin1String(name), x, y, 22, 308);
        return c;
    };
    auto group = [&](const char* name, int x, int y, int w, int h, const char* title) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        window_base::setFont(box, textPx, true);
        place(box, QLatin1String(name), x, y, w, h);
        return box;
    };
    auto bevel = [&](const char* name, int x, int y, int w, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        window_base::setFont(b, textPx, false);
        place(b, QLatin1String(name), x, y, w, 22);
        return b;
    };
    auto slider = [&](QWidget* parent, const char* name, int y, int minimum, int maximum, int value) {
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setRange(minimum, maximum);
        s->setSingleStep(1);
        // A click on the groove moves the slider by one step and so sends one settings update.
        s->setPageStep(1);
        s->setTickPosition(QSlider::NoTicks);
        s->setTracking(true); // a value change at every position while dragged
        s->setValue(value);
        place(s, QLatin1String(name), 300, y, 175, 16);
        return s;
    };
    auto welcomeField = [&](int index, int x, int y, const char* text) {
        auto* f = new QLineEdit(QString::fromUtf8(text), GroupBox4);
        // The designed first text is longer than the limit: the field keeps its first 16
        // characters, which are all that reach the LCD.
        f->setMaxLength(welcomeTextLimit);
        f->setCursorPosition(0);
        window_base::setBold(f, false);
        place(f, QStringLiteral("WelcomeMessage%1").arg(index), x, y, 172, 22);
        WelcomeMessage[std::size_t(index)] = f;
    };

    // Created in the window's layout order: a later control lies above an earlier one.
    BevelButton8 = bevel("BevelButton8", 423, 421, 60, "Close");
    for (int k = 1; k <= 12; ++k)
        RadioButton[std::size_t(k - 1)] = radio(this, QStringLiteral("RadioButton%1").arg(k), 41, 116 + 20 * (k - 1), 20, "");
    Canvas1 = canvas(this, "Canvas1", 93, 53);
    for (int k = 13; k <= 27; ++k)
        RadioButton[std::size_t(k - 1)] = radio(Canvas1, QStringLiteral("RadioButton%1").arg(k), 94, rowTop(k - 13), 20, "");
    RadioButton[13]->setChecked(true); // RadioButton14
    GroupBox1 = group("GroupBox1", 20, 14, 260, 355, "Display Lines");

    label(GroupBox1, 1, 34, 35, 39, 20, "Line 1", true);
    label(GroupBox1, 2, 85, 35, 43, 20, "Line 2", true);
    // Each column lives on its own canvas because radio buttons are exclusive only among siblings.
    // That way a column holds one choice and the two columns do not clear each other.
    Canvas2 = canvas(GroupBox1, "Canvas2", 40, 53);
    for (int i = 0; i < lineFunctions; ++i)
        Line1Button[std::size_t(i)] = radio(Canvas2, QStringLiteral("Line1Button%1").arg(i), 41, rowTop(i), 20, "");
    Canvas3 = canvas(GroupBox1, "Canvas3", 93, 53);
    for (int i = 0; i < lineFunctions; ++i)
        Line2Button[std::size_t(i)] = radio(Canvas3, QStringLiteral("Line2Button%1").arg(i), 94, rowTop(i), 20, "");
    // Row 1 on in both columns matches the designed welcome message on both lines.
    Line1Button[welcomeMessageRow]->setChecked(true);
    Line2Button[welcomeMessageRow]->setChecked(true);

    for (int r = 0; r < lineFunctions; ++r)
        label(GroupBox1, r + 3, 126, rowTop(r), rows[r].labelWidth, 20, rows[r].name, false);
    GroupBox2 = group("GroupBox2", 292, 14, 191, 50, "UTC Clock");
    UTCclockLine[0] = radio(GroupBox2, QStringLiteral("UTCclockLine0"), 300, 35, 52, "None");
    UTCclockLine[1] = radio(GroupBox2, QStringLiteral("UTCclockLine1"), 360, 35, 55, "Line 1");
    UTCclockLine[2] = radio(GroupBox2, QStringLiteral("UTCclockLine2"), 420, 35, 55, "Line 2");
    // designedClockLine 0 turns on None.
    UTCclockLine[uH::designedClockLine]->setChecked(true);
    GroupBox3 = group("GroupBox3", 292, 75, 191, 152, "LCD");
    // The ranges 1 to 12 and 15 to 25, starting at 5 and 22, are the ones KeyerDisplaySettings
    // describes.
    microKeyer2Contrast = slider(GroupBox3, "microKeyer2Contrast", 131, 1, 12, uH::designedContrast);
    microKeyer2Brightness = slider(GroupBox3, "microKeyer2Brightness", 179, 15, 25, uH::designedBrightness);
    label(GroupBox3, 18, 360, 107, 55, 18, "Contrast", true);
    label(GroupBox3, 19, 322, 155, 145, 18, "Backlight brightness", true);
    GroupBox4 = group("GroupBox4", 292, 235, 189, 134, "Welcome Messages");
    label(GroupBox4, 20, 300, 256, 39, 20, "Line 1", true);

    welcomeField(0, 302, 279, "connected to Vexlo");
    label(GroupBox4, 21, 300, 304, 39, 20, "Line 2", true);
    welcomeField(1, 300, 328, "");
    BevelButton1 = bevel("BevelButton1", 20, 381, 202, "Reset EEPROM to Factory settings");
    BevelButton2 = bevel("BevelButton2", 279, 381, 202, "Update EEPROM to current settings");
}

void MK2DisplaySetup::bindHandlers()
{
    // Bound once every control holds its designed value, so building runs no handler.
    // Buttons act on the user's choice (clicked); a selection made from code runs none.
    connect(BevelButton8, &QPushButton::clicked, this, [this] { BevelButton8_Action(); });
    for (int i = 0; i < lineFunctions; ++i) {
        connect(Line1Button[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Line1Button_Action(i); });
        connect(Line2Button[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Line2Button_Action(i); });
    }
    for (int i = 0; i < 3; ++i)
        connect(UTCclockLine[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { UTCclockLine_Action(i); });
    // valueChanged also fires on setValue from code, which is why Event_Open blocks these signals.
    // With tracking on, a drag from 5 to 9 sends four settings updates.
    connect(microKeyer2Contrast, &QSlider::valueChanged, this, [this] { microKeyer2Contrast_ValueChanged(); });
    connect(microKeyer2Brightness, &QSlider::valueChanged, this, [this] { microKeyer2Brightness_ValueChanged(); });
    for (std::size_t i = 0; i < WelcomeMessage.size(); ++i) {
        // The filter sees the field's focus-out so it can commit the field's text.
        WelcomeMessage[i]->installEventFilter(this);
        // textEdited comes only from typing, not from setText, so the flag marks user edits not
        // yet committed.
        connect(WelcomeMessage[i], &QLineEdit::textEdited, this, [this, i] { welcomeTyped_[i] = true; });
    }
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
}

bool MK2DisplaySetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (std::size_t i = 0; i < WelcomeMessage.size(); ++i) {
            // A focus-out of either welcome field commits that field's text.
            if (watched == WelcomeMessage[i])
                WelcomeMessage_LostFocus(int(i));
        }
    }
    // The event is passed on, so the field still handles its own focus-out.
    return QWidget::eventFilter(watched, event);
}

// ---- handlers ----

void MK2DisplaySetup::Event_Open()
{
    // The window shows what this run last sent to the keyer; until anything was sent it
    // keeps its designed values. No slider records a contrast of 0: nothing sent yet.
    // Filling the controls runs no handler and sends nothing.
    if (uH::kMicroKeyerIILCDContrast >= microKeyer2Contrast->minimum()) {
        // Recorded line functions are clamped to rows 0 to 14, and setChecked emits no clicked, so
        // nothing is sent.
        Line1Button[std::size_t(std::clamp<uH::Integer>(uH::kMicroKeyerIILCDLine1, 0, lineFunctions - 1))]->setChecked(true);
        Line2Button[std::size_t(std::clamp<uH::Integer>(uH::kMicroKeyerIILCDLine2, 0, lineFunctions - 1))]->setChecked(true);
        const QSignalBlocker contrastQuiet(microKeyer2Contrast);
        const QSignalBlocker brightnessQuiet(microKeyer2Brightness);
        // Out-of-range records are clamped: a recorded brightness of 30 shows as 25, and one of 10
        // as 15.
        auto fill = [](QSlider* slider, double value) {
            slider->setValue(int(std::clamp(value, double(slider->minimum()), double(slider->maximum()))));
        };
        fill(microKeyer2Contrast, uH::kMicroKeyerIILCDContrast);
        fill(microKeyer2Brightness, uH::kMicroKeyerIILCDBrightness);
        // setText raises no textEdited, so the typed flags stay clear.
        WelcomeMessage[0]->setText(uH::microKeyer2Line1Message);
        WelcomeMessage[1]->setText(uH::microKeyer2Line2Message);
    }
    // With uH::M2 set, the fields' texts become uH's welcome texts even before any send; the
    // designed first text is then "connected to Vex", cut to 16 characters.
    if (uH::M2) {
        uH::microKeyer2Line1Message = WelcomeMessage[0]->text();
        uH::microKeyer2Line2Message = WelcomeMessage[1]->text();
    }
    UTCclockLine[std::size_t(std::clamp<uH::Integer>(uH::utcSelection, 0, 2))]->setChecked(true);
}

void MK2DisplaySetup::BevelButton8_Action()
{
    close();
}

void MK2DisplaySetup::Line1Button_Action(int)
{
    // clicked follows the check change, so lineFunction already reads the new row and the index is
    // not needed.
    uH::setSettings(false, false);
}

void MK2DisplaySetup::Line2Button_Action(int)
{
    uH::setSettings(false, false);
}

void MK2DisplaySetup::UTCclockLine_Action(int index)
{
    // Set first because microKeyerIIClock reads utcSelection, while setSettings ends by reading
    // clockLine from the buttons.
    uH::utcSelection = std::clamp(index, 0, 2);
    // The clock timer of the meter window in use keeps its period; a running one goes on.
    if (platform::ModeTimer* timer = uH::keyerControls().uHutcTimer)
        timer->setMode(uH::utcSelection == 0 ? platform::ModeTimer::Off : platform::ModeTimer::Multiple);
    uH::setSettings(false, false);
}

void MK2DisplaySetup::microKeyer2Contrast_ValueChanged()
{
    uH::setSettings(false, false);
}

void MK2DisplaySetup::microKeyer2Brightness_ValueChanged()
{
    uH::setSettings(false, false);
}

void MK2DisplaySetup::WelcomeMessage_LostFocus(int index)
{
    if (index < 0 || index > 1)
        return;
    // Cleared even when nothing changed, so a later EEPROM update does not commit this field
    // again.
    welcomeTyped_[std::size_t(index)] = false;
    QString& stored = index == 0 ? uH::microKeyer2Line1Message : uH::microKeyer2Line2Message;
    // Exact: a change of letter case alone is a change on the LCD.
    const QString text = WelcomeMessage[std::size_t(index)]->text();
    if (text == stored)
        return;
    // Written through the reference before sending, since setSettings builds the line texts from
    // these globals.
    stored = text;
    uH::setSettings(false, false);
}

void MK2DisplaySetup::BevelButton1_Action()
{
    // setSettings turns this window's columns to the welcome row through selectWelcomeMessageRows
    // and sends the factory block and texts.
    uH::setSettings(true, true);
}

void MK2DisplaySetup::BevelButton2_Action()
{
    // The bevel buttons take no focus, so clicking one leaves the cursor in a welcome field and no
    // focus-out arrives. Typed text is committed here first, or the stored texts would miss it.
    commitTypedWelcomeTexts();
    uH::setSettings(true, false);
}

void MK2DisplaySetup::commitTypedWelcomeTexts()
{
    // Only fields typed in since their last focus-out are committed.
    for (std::size_t i = 0; i < WelcomeMessage.size(); ++i) {
        if (welcomeTyped_[i])
            WelcomeMessage_LostFocus(int(i));
    }
}

// ---- what uH::setSettings reads ----

int MK2DisplaySetup::contrast() const
{
    // Returns the live slider value, not the inverted byte that settingsBlock stores.
    return microKeyer2Contrast->value();
}

int MK2DisplaySetup::brightness() const
{
    return microKeyer2Brightness->value();
}

int MK2DisplaySetup::lineFunction(int line) const
{
    // Any line other than 1 reads the second column.
    return firstOn(line == 1 ? Line1Button : Line2Button);
}

int MK2DisplaySetup::clockLine() const
{
    return firstOn(UTCclockLine);
}

void MK2DisplaySetup::selectWelcomeMessageRows()
{
    // setChecked clears the other buttons of each column and emits no clicked, so this does not
    // call setSettings again.
    Line1Button[welcomeMessageRow]->setChecked(true);
    Line2Button[welcomeMessageRow]->setChecked(true);
}
