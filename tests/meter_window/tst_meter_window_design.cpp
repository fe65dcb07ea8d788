// The meter window as built from its design, in both styles, headless.

#include "DesignFaces.h"
#include "OwnedMeterWindow.h"

#include "core/App.h"
#include "core/Canvas.h"
#include "meter_window/BevelButton.h"
#include "meter_window/MeterWindow.h"
#include "meter_window/RelaySocket.h"
#include "platform/ModeTimer.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using Style = MeterWindow::Style;
// Registers the style enum with Qt's meta-type system so it can be a column type in QTest data
// tables and be read back with QFETCH.
Q_DECLARE_METATYPE(MeterWindow::Style)

namespace {

// Marks an align or colour field that designedControls does not check. Labels and bevel buttons
// are always checked, so every row of those kinds carries a real value.
constexpr int kNoCheck = -1;
// Indexes the horizontal-alignment array in designedControls, so the order left, centre, right
// here must match the order of that array.
enum { AlignL = 0, AlignC = 1, AlignR = 2 };

// One designed control. Positions are from the top-left of the content area; parent
// "window" is the content area itself. px 0 is the platform's default size.
struct Designed {
    // Object name looked up by control(). The five range buttons share one name and are told apart
    // by index.
    const char* name;
    // Matched against the widget's "Index" property, not its position among same-named siblings.
    int index; // RangeButtons member, else -1
    // Compared with the exact class name from the meta-object, so a subclass of the named class
    // fails the row.
    const char* kind;
    // Object name of the expected parent widget, looked up without an index, or "window" for the
    // central widget.
    const char* parent;
    // Measured in central-widget coordinates through mapTo. For example, RangeButtons 4 sits
    // inside Canvas1 but is listed at 247,27 from the content area's corner.
    int left, top, width, height;
    // Compared with caption(): label text, button text or group-box title, and empty for any other
    // kind.
    const char* text;
    // Checked through QFontInfo, so it is the resolved pixel size, not the requested one.
    int px;
    bool bold;
    int align;  // labels only
    // Passed through QColor(QRgb), which ignores the top byte, so values are written as 0xRRGGBB.
    int colour; // text colour of labels and bevel buttons, fill of the rectangle
};

// Zero in all three channels. QColor(QRgb) treats it as opaque black, because it ignores alpha.
constexpr int Black = 0x000000;

// Each row becomes one document-style case and one floating-style case. The floating case uses the
// kFloatingChanges row that matches on both name and index. Row order here is free, because
// creationOrder checks creation order on its own.
const Designed kDesign[] = {
    // Range group and readouts.
    {"GroupBox1", -1, "QGroupBox", "window", 5, 11, 305, 40, "RANGE", 10, false, kNoCheck, kNoCheck},
    {"RangeButtons", 0, "QRadioButton", "GroupBox1", 20, 27, 46, 20, "2W", 12, false, kNoCheck, kNoCheck},
    {"RangeButtons", 1, "QRadioButton", "GroupBox1", 76, 27, 56, 20, "20W", 12, false, kNoCheck, kNoCheck},
    {"RangeButtons", 2, "QRadioButton", "GroupBox1", 134, 27, 60, 20, "200W", 12, false, kNoCheck, kNoCheck},
    {"RangeButtons", 3, "QRadioButton", "GroupBox1", 194, 27, 50, 20, "2KW", 12, false, kNoCheck, kNoCheck},
    {"Canvas1", -1, "QWidget", "GroupBox1", 241, 24, 69, 27, "", 0, false, kNoCheck, kNoCheck},
    {"RangeButtons", 4, "QRadioButton", "Canvas1", 247, 27, 55, 20, "AUTO", 12, false, kNoCheck, kNoCheck},
    {"GroupBox2", -1, "QGroupBox", "window", 5, 56, 460, 137, "", 0, false, kNoCheck, kNoCheck},
    {"StaticText1", -1, "QLabel", "GroupBox2", 10, 83, 36, 20, "FWD", 0, false, AlignL, Black},
    {"FWDwatts", -1, "QLabel", "GroupBox2", 375, 82, 67, 20, "0.000", 16, true, AlignR, Black},
    {"StaticText2", -1, "QLabel", "GroupBox2", 10, 109, 36, 20, "REFL", 0, false, AlignL, Black},
    {"REFwatts", -1, "QLabel", "GroupBox2", 375, 108, 67, 20, "0.000", 16, true, AlignR, Black},
    {"StaticText4", -1, "QLabel", "GroupBox2", 444, 108, 20, 20, "W", 16, true, AlignL, Black},
    {"StaticText5", -1, "QLabel", "GroupBox2", 10, 162, 36, 20, "SWR", 0, false, AlignL, Black},
    {"SWRtext", -1, "QLabel", "GroupBox2", 386, 161, 72, 20, "1.0:1", 16, true, AlignR, Black},
    {"StaticText6", -1, "QLabel", "GroupBox2", 63, 65, 11, 20, "1", 11, true, AlignL, Black},
    {"StaticText7", -1, "QLabel", "GroupBox2", 79, 65, 11, 20, "2", 11, true, AlignL, Black},
    {"StaticText8", -1, "QLabel", "GroupBox2", 95, 65, 11, 20, "3", 11, true, AlignL, Black},
    {"StaticText9", -1, "QLabel", "GroupBox2", 111, 65, 11, 20, "4", 11, true, AlignL, Black},
    {"StaticText10", -1, "QLabel", "GroupBox2", 127, 65, 11, 20, "5", 11, true, AlignL, Black},
    {"StaticText11", -1, "QLabel", "GroupBox2", 143, 65, 11, 20, "6", 11, true, AlignL, Black},
    {"StaticText12", -1, "QLabel", "GroupBox2", 158, 65, 11, 20, "7", 11, true, AlignL, Black},
    {"StaticText13", -1, "QLabel", "GroupBox2", 175, 65, 11, 20, "8", 11, true, AlignL, Black},
    {"StaticText14", -1, "QLabel", "GroupBox2", 191, 65, 11, 20, "9", 11, true, AlignL, Black},
    {"StaticText15", -1, "QLabel", "GroupBox2", 205, 65, 16, 20, "10", 11, true, AlignL, Black},
    {"StaticText16", -1, "QLabel", "GroupBox2", 221, 65, 16, 20, "11", 11, true, AlignL, Black},
    {"StaticText17", -1, "QLabel", "GroupBox2", 237, 65, 16, 20, "12", 11, true, AlignL, Black},
    {"StaticText18", -1, "QLabel", "GroupBox2", 253, 65, 16, 20, "13", 11, true, AlignL, Black},
    {"StaticText19", -1, "QLabel", "GroupBox2", 269, 65, 16, 20, "14", 11, true, AlignL, Black},
    {"StaticText20", -1, "QLabel", "GroupBox2", 285, 65, 16, 20, "15", 11, true, AlignL, Black},
    // Scales, bars, sensor group.
    {"StaticText21", -1, "QLabel", "GroupBox2", 301, 65, 16, 20, "16", 11, true, AlignL, Black},
    {"StaticText22", -1, "QLabel", "GroupBox2", 317, 65, 16, 20, "17", 11, true, AlignL, Black},
    {"StaticText23", -1, "QLabel", "GroupBox2", 333, 65, 16, 20, "18", 11, true, AlignL, Black},
    {"StaticText24", -1, "QLabel", "GroupBox2", 349, 65, 16, 20, "19", 11, true, AlignL, Black},
    {"StaticText25", -1, "QLabel", "GroupBox2", 365, 65, 16, 20, "20", 11, true, AlignL, Black},
    {"StaticText26", -1, "QLabel", "GroupBox2", 63, 142, 11, 20, "1", 11, true, AlignL, Black},
    {"StaticText27", -1, "QLabel", "GroupBox2", 79, 142, 20, 20, "1.1", 11, true, AlignL, Black},
    {"StaticText28", -1, "QLabel", "GroupBox2", 99, 142, 20, 20, "1.2", 11, true, AlignL, Black},
    {"StaticText29", -1, "QLabel", "GroupBox2", 119, 142, 20, 20, "1.3", 11, true, AlignL, Black},
    {"StaticText30", -1, "QLabel", "GroupBox2", 139, 142, 20, 20, "1.4", 11, true, AlignL, Black},
    {"StaticText31", -1, "QLabel", "GroupBox2", 159, 142, 20, 20, "1.5", 11, true, AlignL, Black},
    {"StaticText32", -1, "QLabel", "GroupBox2", 179, 142, 20, 20, "1.6", 11, true, AlignL, Black},
    {"StaticText33", -1, "QLabel", "GroupBox2", 199, 142, 20, 20, "1.7", 11, true, AlignL, Black},
    {"StaticText34", -1, "QLabel", "GroupBox2", 219, 142, 20, 20, "1.8", 11, true, AlignL, Black},
    {"StaticText35", -1, "QLabel", "GroupBox2", 239, 142, 20, 20, "1.9", 11, true, AlignL, Black},
    {"StaticText36", -1, "QLabel", "GroupBox2", 265, 142, 20, 20, "2", 11, true, AlignL, Black},
    {"StaticText37", -1, "QLabel", "GroupBox2", 281, 142, 20, 20, "2.5", 11, true, AlignL, Black},
    {"StaticText38", -1, "QLabel", "GroupBox2", 307, 142, 20, 20, "3", 11, true, AlignL, Black},
    {"StaticText39", -1, "QLabel", "GroupBox2", 321, 142, 20, 20, "3.5", 11, true, AlignL, Black},
    {"StaticText40", -1, "QLabel", "GroupBox2", 347, 142, 20, 20, "4", 11, true, AlignL, Black},
    {"StaticText41", -1, "QLabel", "GroupBox2", 367, 142, 20, 20, "5", 11, true, AlignL, Black},
    {"myFWDprogress", -1, "Canvas", "GroupBox2", 50, 85, 324, 18, "", 0, false, kNoCheck, kNoCheck},
    {"myREFprogress", -1, "Canvas", "GroupBox2", 50, 111, 324, 18, "", 0, false, kNoCheck, kNoCheck},
    {"mySWRprogress", -1, "Canvas", "GroupBox2", 50, 164, 324, 18, "", 0, false, kNoCheck, kNoCheck},
    {"GroupBox4", -1, "QGroupBox", "window", 317, 11, 84, 40, "SENSOR", 10, false, kNoCheck, kNoCheck},
    {"S1Button", -1, "QRadioButton", "GroupBox4", 321, 27, 36, 20, "S1", 0, false, kNoCheck, kNoCheck},
    {"S2Button", -1, "QRadioButton", "GroupBox4", 360, 27, 40, 20, "S2", 0, false, kNoCheck, kNoCheck},
    {"StaticText3", -1, "QLabel", "window", 444, 82, 25, 20, "W", 16, true, AlignL, Black},
    // Command row, status line, sensor description, SETUP.
    {"GroupBox3", -1, "QGroupBox", "window", 5, 199, 460, 50, "", 0, false, kNoCheck, kNoCheck},
    {"DROPbutton", -1, "QPushButton", "GroupBox3", 12, 220, 50, 20, "", 11, false, kNoCheck, kNoCheck},
    {"PWRbutton", -1, "QPushButton", "GroupBox3", 124, 220, 50, 20, "", 11, false, kNoCheck, kNoCheck},
    {"PEAKbutton", -1, "QPushButton", "GroupBox3", 180, 220, 50, 20, "", 11, false, kNoCheck, kNoCheck},
    {"DECAYbutton", -1, "QPushButton", "GroupBox3", 236, 220, 50, 20, "", 11, false, kNoCheck, kNoCheck},
    {"LEDbutton", -1, "QPushButton", "GroupBox3", 293, 220, 50, 20, "", 11, false, kNoCheck, kNoCheck},
    {"ALARMbutton", -1, "QPushButton", "GroupBox3", 349, 220, 51, 20, "", 11, false, kNoCheck, kNoCheck},
    {"CalDownButton", -1, "BevelButton", "GroupBox3", 408, 205, 15, 20, "-", 12, true, kNoCheck, Black},
    {"CALtext", -1, "QLabel", "GroupBox3", 423, 205, 25, 20, "CAL", 9, true, AlignC, Black},
    {"CalUpButton", -1, "BevelButton", "GroupBox3", 447, 205, 15, 20, "+", 12, true, kNoCheck, Black},
    {"ALARMstate", -1, "QLabel", "GroupBox3", 350, 202, 50, 17, "ALARM", 12, false, AlignC, Black},
    {"LEDstate", -1, "QLabel", "GroupBox3", 294, 202, 50, 17, "LED", 12, false, AlignC, Black},
    {"DECAYstate", -1, "QLabel", "GroupBox3", 238, 202, 50, 17, "DECAY", 12, false, AlignC, Black},
    {"PEAKstate", -1, "QLabel", "GroupBox3", 182, 202, 50, 17, "PEAK", 12, false, AlignC, Black},
    {"PWRstate", -1, "QLabel", "GroupBox3", 120, 202, 60, 17, "PWR(led)", 12, false, AlignC, Black},
    {"DROPstate", -1, "QLabel", "GroupBox3", 12, 202, 50, 17, "DROP", 12, false, AlignC, Black},
    {"PWRSbutton", -1, "QPushButton", "GroupBox3", 68, 220, 50, 20, "", 11, false, kNoCheck, kNoCheck},
    {"CALstatetext", -1, "QLabel", "GroupBox3", 421, 227, 28, 15, "", 12, false, AlignC, Black},
    {"PWRSstate", -1, "QLabel", "GroupBox3", 65, 202, 60, 17, "PWR(ser)", 12, false, AlignC, Black},
    {"StatusText", -1, "QLabel", "window", 5, 253, 216, 13, "Looking for a Vexlo...", 11, false, AlignL, 0xFF0000},
    {"PeakMarker", -1, "QWidget", "window", -100, 85, 3, 16, "", 0, false, kNoCheck, 0x76B1EC},
    {"SensorTypeText", -1, "QLabel", "window", 65, 9, 245, 15, "", 10, true, AlignR, Black},
    {"SETUPbutton", -1, "QPushButton", "window", 409, 26, 56, 20, "SETUP", 10, false, kNoCheck, kNoCheck},
};

// The document style's own controls and values.
const Designed kDocumentOnly[] = {
    {"Canvas2", -1, "QWidget", "window", 314, 14, 87, 39, "", 0, false, kNoCheck, kNoCheck},
};

// Where the floating style differs.
const Designed kFloatingChanges[] = {
    {"RangeButtons", 1, "QRadioButton", "GroupBox1", 76, 27, 54, 20, "20W", 12, false, kNoCheck, kNoCheck},
    {"CALstatetext", -1, "QLabel", "GroupBox3", 421, 224, 28, 15, "", 12, false, AlignC, Black},
    {"StatusText", -1, "QLabel", "window", 5, 253, 232, 13, "Looking for a Vexlo...", 11, false, AlignL, 0xFF0000},
};

// Searches recursively under the central widget by object name, so a control nested in a group box
// or canvas is found by name alone. It returns the first match whose "Index" equals index, the
// first match of any kind when index is negative, or nullptr when none matches.
QWidget* control(MeterWindow& w, const QString& name, int index = -1)
{
    const QList<QWidget*> found = w.centralWidget()->findChildren<QWidget*>(name);
    for (QWidget* widget : found) {
        // A negative index accepts the first widget with the name, which is how single controls
        // and parents are found.
        if (index < 0 || widget->property("Index").toInt() == index)
            return widget;
    }
    // Null tells callers the control is missing; designedControls reports it with the name it
    // searched for.
    return nullptr;
}

// Text a control shows, taken from whichever of three Qt types it is. Canvases and plain widgets
// fall through to an empty string, which matches their empty design text.
QString caption(const QWidget* widget)
{
    // QLabel is tried first, so a label answers with its text.
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    // QAbstractButton covers push buttons, radio buttons and bevel buttons alike.
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

// Keeps the order of the given list, so two results compare equal only when the sequences match.
QStringList names(const QList<QObject*>& objects)
{
    QStringList result;
    for (QObject* object : objects)
        result << object->objectName();
    return result;
}

// The widgets that Tab visits, in order, starting at the window's first one.
QStringList focusCycle(MeterWindow& w)
{
    // Names in Tab order. Range buttons get their index appended, so each of the five is distinct.
    QStringList order;
    // The focus chain is circular: walking nextInFocusChain from the central widget ends when it
    // comes back round.
    QWidget* start = w.centralWidget();
    for (QWidget* next = start->nextInFocusChain(); next != start; next = next->nextInFocusChain()) {
        // Skips widgets that refuse Tab focus and widgets outside the content area, such as the
        // menu bar, so only designed controls are listed.
        if ((next->focusPolicy() & Qt::TabFocus) && w.centralWidget()->isAncestorOf(next)) {
            QString name = next->objectName();
            // Without the index all five range buttons would read "RangeButtons" and the order
            // among them would go unchecked.
            if (name == QLatin1String("RangeButtons"))
                name += next->property("Index").toString();
            order << name;
        }
    }
    return order;
}

} // namespace

// Each slot builds its own window through makeWindow, so no state carries from one slot or data
// row to the next.
class TestMeterWindowDesign : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot; each later slot relies on its check having passed.
    void initTestCase() { requireDesignFaces(); }
    // Each _data slot fills the table for the slot of the same name, and QtTest runs that slot
    // once per row.
    void designedControls_data();
    void designedControls();
    void windowFrame_data();
    void windowFrame();
    void creationOrder_data();
    void creationOrder();
    void focusOrder_data();
    void focusOrder();
    void radioGroups();
    void helpTagsAndPlainText();
    void canvasesAndMarker();
    void timers();
    void lineSettings();
    void bevelButtonPress_data();
    void bevelButtonPress();
    void pictures();
};

// The column types and order here must match the QFETCH types in designedControls, or the fetch
// fails at run time.
void TestMeterWindowDesign::designedControls_data()
{
    QTest::addColumn<Style>("style");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("px");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("colour");

    // Appends one row whose tag is the style, then the name, then the index if there is one, for
    // example "floating/RangeButtons1" or "document/GroupBox1".
    auto add = [](Style style, const Designed& d) {
        const char* tag = style == Style::Document ? "document" : "floating";
        QTest::addRow("%s/%s%s", tag, d.name, d.index >= 0 ? qPrintable(QString::number(d.index)) : "")
            << style << QString::fromUtf8(d.name) << d.index << QString::fromUtf8(d.kind)
            << QString::fromUtf8(d.parent) << QRect(d.left, d.top, d.width, d.height)
            << QString::fromUtf8(d.text) << d.px << d.bold << d.align << d.colour;
    };
    // Linear search of the floating overrides on both name and index. It returns a pointer into
    // the static array, or null when the floating style keeps the document value.
    auto change = [](const Designed& d) -> const Designed* {
        for (const Designed& f : kFloatingChanges) {
            if (qstrcmp(f.name, d.name) == 0 && f.index == d.index)
                return &f;
        }
        return nullptr;
    };
    for (const Designed& d : kDesign) {
        add(Style::Document, d);
        const Designed* floating = change(d);
        // For example, RangeButtons 1 is 54 wide in the floating style instead of 56. Every other
        // field of an override row is repeated in full.
        add(Style::Floating, floating ? *floating : d);
    }
    // Document-only controls get no floating row; their absence from the floating window is
    // checked in canvasesAndMarker.
    for (const Designed& d : kDocumentOnly)
        add(Style::Document, d);
}

void TestMeterWindowDesign::designedControls()
{
    QFETCH(Style, style);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, px);
    QFETCH(bool, bold);
    QFETCH(int, align);
    QFETCH(int, colour);

    // The window is never shown. Designed geometry, fonts and palettes are checked as set at
    // construction.
    auto window = makeWindow(style);
    QWidget* central = window->centralWidget();
    QWidget* widget = control(*window, name, index);
    QVERIFY2(widget, qPrintable(name));

    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    // The expected parent is looked up without an index, so a parent name must be unique.
    QWidget* expectedParent = parent == QLatin1String("window") ? central : control(*window, parent);
    QVERIFY(expectedParent);
    QCOMPARE(widget->parentWidget(), expectedParent);
    // The origin mapped into the central widget, paired with the widget's own size, gives the
    // designed rectangle in content coordinates.
    QCOMPARE(QRect(widget->mapTo(central, QPoint()), widget->size()), geometry);
    QCOMPARE(caption(widget), text);

    const QFontInfo font(widget->font());
    if (px > 0)
        QCOMPARE(font.pixelSize(), px);
    else // the platform's size, also inside a group box of another size
        QCOMPARE(font.pixelSize(), QFontInfo(QApplication::font(widget)).pixelSize());
    QCOMPARE(font.bold(), bold);
    // Every control keeps the application's font family; only size and weight come from the
    // design.
    QCOMPARE(widget->font().family(), QApplication::font().family());

    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // Vertical alignment bits are masked off, so only left, centre or right is compared.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, horizontal[align]);
        // Labels carry their colour as WindowText, while bevel buttons carry it as ButtonText.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(QRgb(colour)));
    } else if (qobject_cast<BevelButton*>(widget)) {
        QCOMPARE(widget->palette().color(QPalette::ButtonText), QColor(QRgb(colour)));
    } else if (colour != kNoCheck) {
        // A plain widget with a colour, such as PeakMarker, shows it only if it fills its
        // background. A palette colour alone would not be painted.
        QVERIFY(widget->autoFillBackground());
        QCOMPARE(widget->palette().color(QPalette::Window), QColor(QRgb(colour)));
    }
}

// One row per style; windowFrame checks what differs between them.
void TestMeterWindowDesign::windowFrame_data()
{
    QTest::addColumn<Style>("style");
    QTest::newRow("document") << Style::Document;
    QTest::newRow("floating") << Style::Floating;
}

void TestMeterWindowDesign::windowFrame()
{
    QFETCH(Style, style);
    auto window = makeWindow(style);
    // Shown and exposed first, so the frame, flags and size limits are those of a real top-level
    // window.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QCOMPARE(window->windowTitle(), QStringLiteral("Quillmar Vexlo"));
    // The content area is 471 by 270 in both styles, whatever frame the platform adds around it.
    QCOMPARE(window->centralWidget()->size(), QSize(471, 270));
    // Both styles share the application's menu bar rather than owning one.
    QCOMPARE(window->menuBar(), App::instance().menuBar());

    // Not resizable: its minimum size is its size, and so is its maximum.
    QCOMPARE(window->minimumSize(), window->size());
    QCOMPARE(window->maximumSize(), window->size());
    // A resize attempt 50 pixels larger each way must leave the content area unchanged.
    window->resize(window->width() + 50, window->height() + 50);
    QCOMPARE(window->centralWidget()->size(), QSize(471, 270));

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // Only the floating style stays above other windows.
    QCOMPARE(flags.testFlag(Qt::WindowStaysOnTopHint), style == Style::Floating);
    QCOMPARE(window->windowType(), Qt::Window);

    // A window built as the program builds it goes away when closed.
    auto* own = style == Style::Document ? static_cast<MeterWindow*>(new DefaultWindow)
                                         : static_cast<MeterWindow*>(new FloatingWindow);
    // makeWindow clears WA_DeleteOnClose for the windows the test owns; a window built directly
    // keeps it set.
    QVERIFY(own->testAttribute(Qt::WA_DeleteOnClose));
    // The QPointer turns null once the window is destroyed, without holding it alive.
    QPointer<MeterWindow> watch(own);
    own->show();
    own->close();
    // Closing with WA_DeleteOnClose defers the delete to the event loop, so the check retries
    // while events run.
    QTRY_VERIFY(watch.isNull());
}

// QObject::children() keeps the order children were added, so each list records the order of
// creation.
void TestMeterWindowDesign::creationOrder_data()
{
    QTest::addColumn<Style>("style");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");

    const QStringList panelStart {"DROPbutton", "PWRbutton", "PEAKbutton", "DECAYbutton", "LEDbutton",
        "ALARMbutton", "CalDownButton", "CALtext", "CalUpButton"};
    const QStringList states {"ALARMstate", "LEDstate", "DECAYstate", "PEAKstate", "PWRstate", "DROPstate",
        "PWRSbutton"};
    // The document style creates CALstatetext after PWRSbutton, while the floating style creates
    // it right after CalUpButton.
    QTest::newRow("document panel") << Style::Document << "GroupBox3"
                                    << panelStart + states + QStringList {"CALstatetext", "PWRSstate"};
    QTest::newRow("floating panel") << Style::Floating << "GroupBox3"
                                    << panelStart + QStringList {"CALstatetext"} + states + QStringList {"PWRSstate"};

    // Direct children of the content area only; controls inside group boxes are checked in the
    // panel rows.
    const QStringList topLevel {"GroupBox1", "GroupBox2", "GroupBox4", "StaticText3", "GroupBox3", "StatusText",
        "PeakMarker", "SensorTypeText", "SETUPbutton"};
    QTest::newRow("document window") << Style::Document << "window" << topLevel + QStringList {"Canvas2"};
    QTest::newRow("floating window") << Style::Floating << "window" << topLevel;

    // Non-widget objects owned directly by the window, in the same order in both styles.
    const QStringList nonVisual {"Serial1", "Timer1", "PeakTimer", "Socket1", "uHSerial", "HeartBeat",
        "UDPClient", "radioDataTimer", "uHutcTimer", "DiddleThread1", "decayTimer", "ALARMtimer"};
    QTest::newRow("document non-visual") << Style::Document << "non-visual" << nonVisual;
    QTest::newRow("floating non-visual") << Style::Floating << "non-visual" << nonVisual;
}

void TestMeterWindowDesign::creationOrder()
{
    QFETCH(Style, style);
    QFETCH(QString, parent);
    QFETCH(QStringList, children);

    auto window = makeWindow(style);
    QList<QObject*> objects;
    if (parent == QLatin1String("non-visual")) {
        for (QObject* child : window->children()) {
            // A layout is a non-widget child as well, so it is excluded to leave only the designed
            // objects.
            if (!child->isWidgetType() && !child->inherits("QLayout"))
                objects << child;
        }
    } else {
        QWidget* holder = parent == QLatin1String("window") ? window->centralWidget() : control(*window, parent);
        QVERIFY(holder);
        // Only direct widget children are taken, so grandchildren inside group boxes stay out of
        // the window rows.
        for (QObject* child : holder->children()) {
            if (child->isWidgetType())
                objects << child;
        }
    }
    // Compares whole ordered lists, so one missing, extra or swapped name fails the row.
    QCOMPARE(names(objects), children);
}

void TestMeterWindowDesign::focusOrder_data()
{
    QTest::addColumn<Style>("style");
    QTest::addColumn<QStringList>("order");

    const QStringList range {"RangeButtons0", "RangeButtons1", "RangeButtons2", "RangeButtons3", "RangeButtons4",
        "S1Button", "S2Button"};
    // The calibration buttons, labels and canvases never take the focus.
    QTest::newRow("document") << Style::Document
                              << range + QStringList {"DROPbutton", "PWRbutton", "PEAKbutton", "DECAYbutton",
                                     "LEDbutton", "ALARMbutton", "PWRSbutton", "SETUPbutton"};
    // The floating style tabs from DROPbutton straight to PWRSbutton; the document style reaches
    // PWRSbutton only after ALARMbutton.
    QTest::newRow("floating") << Style::Floating
                              << range + QStringList {"DROPbutton", "PWRSbutton", "PWRbutton", "PEAKbutton",
                                     "DECAYbutton", "LEDbutton", "ALARMbutton", "SETUPbutton"};
}

void TestMeterWindowDesign::focusOrder()
{
    QFETCH(Style, style);
    QFETCH(QStringList, order);
    auto window = makeWindow(style);
    // The whole cycle is compared, so a control that wrongly accepts Tab shows up as an extra
    // name.
    QCOMPARE(focusCycle(*window), order);
}

void TestMeterWindowDesign::radioGroups()
{
    auto window = makeWindow(Style::Document);
    auto& range = window->RangeButtons;
    // All five range buttons exist and start unchecked, as do both sensor buttons.
    for (QRadioButton* button : range)
        QVERIFY(button && !button->isChecked());
    QVERIFY(!window->S1Button->isChecked() && !window->S2Button->isChecked());

    // Each button's "Index" property matches its array slot, which control() and focusCycle rely
    // on to tell the buttons apart.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(range[std::size_t(i)]->property("Index").toInt(), i);

    range[0]->setChecked(true);
    // AUTO is expected to be exclusive apart from the four fixed ranges: checking it must leave 2W
    // on.
    range[4]->setChecked(true); // AUTO on: the range stays
    QVERIFY(range[0]->isChecked());
    range[1]->setChecked(true); // 20W on: 2W off, AUTO stays
    QVERIFY(!range[0]->isChecked());
    QVERIFY(range[1]->isChecked());
    QVERIFY(range[4]->isChecked());
    QVERIFY(!range[2]->isChecked() && !range[3]->isChecked());

    // A real mouse click at 2KW must behave like setChecked: 20W goes off and AUTO stays on.
    QTest::mouseClick(range[3], Qt::LeftButton); // a click behaves the same
    QVERIFY(range[3]->isChecked() && !range[1]->isChecked() && range[4]->isChecked());

    window->S1Button->setChecked(true);
    // S1 and S2 exclude each other only: switching sensors leaves the range and AUTO as they were.
    window->S2Button->setChecked(true);
    QVERIFY(!window->S1Button->isChecked());
    QVERIFY(range[3]->isChecked() && range[4]->isChecked());
}

void TestMeterWindowDesign::helpTagsAndPlainText()
{
    const QMap<QString, QString> designed {
        {"LEDbutton", "Toggles Vexlo LED's On/Off"},
        {"ALARMbutton", "Toggle locking SWR Alarm On/Off."},
        {"CalUpButton", "Adjust calibration of active sensor."},
        {"StatusText", "Vexlo connection status"},
    };
    for (Style style : {Style::Document, Style::Floating}) {
        auto window = makeWindow(style);
        for (QWidget* widget : window->centralWidget()->findChildren<QWidget*>()) {
            // QMap::value gives an empty string for any other name, so exactly these four controls
            // may carry a tooltip.
            QCOMPARE(widget->toolTip(), designed.value(widget->objectName()));
            // Every label shows plain text, so text set on it is never read as rich text.
            if (auto* label = qobject_cast<QLabel*>(widget))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
}

void TestMeterWindowDesign::canvasesAndMarker()
{
    for (Style style : {Style::Document, Style::Floating}) {
        auto window = makeWindow(style);
        QWidget* central = window->centralWidget();
        // Canvas2 is present only in the document style.
        QCOMPARE(window->Canvas2 != nullptr, style == Style::Document);

        // The sensor buttons stay clickable under Canvas2, and AUTO on Canvas1.
        for (QWidget* button : {static_cast<QWidget*>(window->S1Button), static_cast<QWidget*>(window->S2Button),
                 static_cast<QWidget*>(window->RangeButtons[4])}) {
            // Canvas2 spans 314 to 401 across and covers S1 (321 to 357) and S2 (360 to 400).
            // Canvas1 spans 241 to 310 and holds AUTO (247 to 302). childAt at each centre must
            // still hit the button.
            const QPoint centre = button->mapTo(central, button->rect().center());
            QCOMPARE(central->childAt(centre), button);
        }
        QCOMPARE(window->Canvas1->focusPolicy(), Qt::NoFocus);

        for (Canvas* bar : {window->myFWDprogress, window->myREFprogress, window->mySWRprogress}) {
            // Each bar's backdrop is exactly its size, the case in which a Canvas is marked as
            // painting opaquely.
            QVERIFY(!bar->backdrop().isNull());
            QCOMPARE(bar->backdrop().size(), bar->size());
            QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
        }

        QVERIFY(window->PeakMarker);
        // PeakMarker starts at x -100 and is 3 wide, so it lies wholly outside the content area
        // until something moves it.
        QVERIFY(!central->rect().intersects(window->PeakMarker->geometry()));
    }
}

void TestMeterWindowDesign::timers()
{
    struct Expected {
        const char* name;
        int period;
        bool running;
    };
    // Period in milliseconds, and whether the timer repeats from construction or starts in the Off
    // mode.
    const Expected expected[] = {
        {"Timer1", 10, false},
        {"PeakTimer", 400, true},
        {"decayTimer", 20, true},
        {"ALARMtimer", 1000, false},
        {"HeartBeat", 5000, false},
        {"radioDataTimer", 1000, false},
        {"uHutcTimer", 1000, false},
    };
    auto window = makeWindow(Style::Floating);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const Expected& e : expected) {
        // findChild searches the whole object tree below the window by object name.
        auto* timer = window->findChild<platform::ModeTimer*>(QLatin1String(e.name));
        QVERIFY2(timer, e.name);
        QCOMPARE(timer->period(), e.period);
        QCOMPARE(timer->mode(), e.running ? int(platform::ModeTimer::Multiple) : int(platform::ModeTimer::Off));
        // The spies are pushed in the same order as expected, so index i pairs each spy with its
        // entry.
        spies.push_back(std::make_unique<QSignalSpy>(timer, &platform::ModeTimer::action));
    }
    // The Timer1 member points to the same object that is found by name.
    QCOMPARE(window->Timer1, window->findChild<platform::ModeTimer*>("Timer1"));

    // Only the designed repeating timers tick before anything starts the others.
    QTest::qWait(1000);
    for (std::size_t i = 0; i < spies.size(); ++i) {
        if (expected[i].running)
            QVERIFY2(spies[i]->count() >= 1, expected[i].name);
        else
            QVERIFY2(spies[i]->count() == 0, expected[i].name);
    }
}

void TestMeterWindowDesign::lineSettings()
{
    auto window = makeWindow(Style::Document);

    QSerialPort* meter = window->Serial1;
    QVERIFY(meter);
    QCOMPARE(meter, window->findChild<QSerialPort*>("Serial1"));
    QCOMPARE(meter->baudRate(), 9600);
    QCOMPARE(meter->dataBits(), QSerialPort::Data8);
    QCOMPARE(meter->parity(), QSerialPort::NoParity);
    QCOMPARE(meter->stopBits(), QSerialPort::OneStop);
    QCOMPARE(meter->flowControl(), QSerialPort::NoFlowControl);
    // No port name is chosen at construction, so the meter line stays closed until one is set.
    QVERIFY(meter->portName().isEmpty());
    QVERIFY(!meter->isOpen());

    QSerialPort* keyer = window->uHSerial;
    QVERIFY(keyer);
    // The second serial line runs at 230400 baud, but its other framing settings match the first.
    QCOMPARE(keyer->baudRate(), 230400);
    QCOMPARE(keyer->dataBits(), QSerialPort::Data8);
    QCOMPARE(keyer->parity(), QSerialPort::NoParity);
    QCOMPARE(keyer->stopBits(), QSerialPort::OneStop);
    QCOMPARE(keyer->flowControl(), QSerialPort::NoFlowControl);
    QVERIFY(!keyer->isOpen());

    RelaySocket* relay = window->Socket1;
    QVERIFY(relay);
    QCOMPARE(relay->objectName(), QStringLiteral("Socket1"));
    // The relay socket has port 2001 and no address, and is not connected.
    QCOMPARE(relay->port(), 2001);
    QVERIFY(relay->address().isEmpty());
    QVERIFY(!relay->IsConnected());

    QUdpSocket* router = window->UDPClient;
    QVERIFY(router);
    QCOMPARE(router->state(), QAbstractSocket::UnconnectedState);
    // These are read as dynamic properties on the UDP socket rather than through QUdpSocket's own
    // API.
    QCOMPARE(router->property("Port").toInt(), 60400);
    QCOMPARE(router->property("RouterHops").toInt(), 32);
    QCOMPARE(router->property("SendToSelf").toBool(), false);
}

void TestMeterWindowDesign::bevelButtonPress_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("contextual");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << false << 1;
    // Control with the left button counts as contextual yet still produces a normal click.
    QTest::newRow("control-left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 1;
    // A right press is contextual and gives no click, because QAbstractButton clicks only on the
    // left button by default.
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << true << 0;
    // Shift does not make a press contextual.
    QTest::newRow("shift-left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 1;
}

void TestMeterWindowDesign::bevelButtonPress()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, contextual);
    QFETCH(int, clicks);

    QWidget host;
    // The host owns the button, so the button is deleted with the host at the end of the slot.
    auto* bevel = new BevelButton(&host);
    bevel->setGeometry(10, 10, 15, 20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QSignalSpy down(bevel, &BevelButton::mouseDown);
    QSignalSpy clicked(bevel, &QAbstractButton::clicked);
    // Pressed at local point 4,7, which mouseDown must report as its first two arguments.
    QTest::mouseClick(bevel, button, modifiers, QPoint(4, 7));

    // mouseDown fires once per press, whatever the button or modifiers, and its third argument
    // carries the contextual flag.
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 4);
    QCOMPARE(down.at(0).at(1).toInt(), 7);
    QCOMPARE(down.at(0).at(2).toBool(), contextual);
    QCOMPARE(clicked.count(), clicks);
    // Bevel buttons never take focus, which keeps them out of the window's Tab order.
    QCOMPARE(bevel->focusPolicy(), Qt::NoFocus);
}

// Pictures of both styles, to look at after a layout change.
void TestMeterWindowDesign::pictures()
{
    // The folder comes from VEXLO_TEST_ARTIFACTS when it is set, and from the system temp folder
    // otherwise.
    const QString folder = qEnvironmentVariable("VEXLO_TEST_ARTIFACTS", QDir::tempPath());
    // mkpath creates any missing folders and also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(folder));
    const std::pair<Style, const char*> shots[] = {
        {Style::Document, "meter-window-default.png"},
        {Style::Floating, "meter-window-floating.png"},
    };
    for (const auto& [style, file] : shots) {
        auto window = makeWindow(style);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // grab renders the widget's own contents, without the platform frame around them.
        const QPixmap shot = window->grab();
        QVERIFY(!shot.isNull());
        // The image format is chosen from the ".png" suffix, and a failed write fails the slot.
        QVERIFY(shot.save(QDir(folder).filePath(QLatin1String(file))));
    }
}

// Creates the QApplication and runs every private slot in turn, each data-driven slot once per
// row.
QTEST_MAIN(TestMeterWindowDesign)
#include "tst_meter_window_design.moc"
