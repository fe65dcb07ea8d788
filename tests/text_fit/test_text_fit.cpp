// Every text of the windows, in the faces the application brings, fits the box it is drawn
// in and stands apart from its neighbours: both meter-window styles with every text the
// meter can write into them, and the information windows.

#include "DesignFaces.h"
#include "TextFit.h"

#include "core/globals.h"
#include "info_windows/AboutWin.h"
#include "info_windows/HelpWin.h"
#include "info_windows/InfoWindows.h"
#include "info_windows/MessageWin.h"
#include "meter_window/MeterWindow.h"
#include "platform/Fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// What the meter writes into the meter window at run time, each control with the texts
// it can show (the readouts at their widest of every format the parser uses).
const std::pair<const char*, QStringList> kRunTimeTexts[] = {
    {"DROPbutton", {"SLOW", "MED", "FAST"}},
    {"DECAYbutton", {"SLOW", "MED", "FAST"}},
    {"PWRbutton", {"PEP", "AVG"}},
    {"PWRSbutton", {"PEP", "AVG"}},
    {"PEAKbutton", {"ON", "OFF"}},
    {"LEDbutton", {"ON", "OFF"}},
    {"ALARMbutton", {"ON", "OFF"}},
    {"FWDwatts", {"0.000", "99.999", "999.99", "9999.9"}},
    {"REFwatts", {"0.000", "99.999", "999.99", "9999.9"}},
    {"SWRtext", {"1.0:1", "99.99:1"}},
    {"CALstatetext", {"1000", "9999"}},
    {"SensorTypeText", {"Sensor1 = HF 200W", "Sensor2 = HF 2KW", "Sensor1 = VHF 200W"}},
    {"StatusText", {"Looking for a Vexlo...", "Looking for a Vexlo on network..", "Connected to Vexlo v1.03"}},
};

// Only labels and buttons take a text here; a control of any other class keeps the text it had, so
// its run-time texts go unchecked.
void setText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

// Offenders of the meter window in each of its run-time states: state k shows text k of
// every control (a control with fewer texts starts again from its first).
QStringList meterWindowOffenders(QWidget* window)
{
    // The number of states is the length of the longest text list: with the table above that is
    // four, from the watts readouts.
    qsizetype states = 0;
    for (const auto& [name, texts] : kRunTimeTexts)
        states = std::max(states, texts.size());
    QStringList found;
    for (qsizetype state = 0; state < states; ++state) {
        for (const auto& [name, texts] : kRunTimeTexts) {
            QWidget* control = window->findChild<QWidget*>(QLatin1String(name));
            // A missing control is listed as an offender rather than failing at once, so the other
            // controls are still set and checked; it is listed again in each state.
            if (!control) {
                found << QStringLiteral("%1: no such control").arg(QLatin1String(name));
                continue;
            }
            // Example: in state 3, DROPbutton, with three texts, shows text 3 % 3 = 0, "SLOW",
            // while FWDwatts shows "9999.9".
            setText(control, texts.at(state % texts.size()));
        }
        // The same offence often recurs in later states; it is kept once, in the order it was
        // first seen.
        for (const QString& offender : textfit::offenders(window)) {
            if (!found.contains(offender))
                found << offender;
        }
    }
    return found;
}

// close() on a window that deletes itself on close only posts its deletion. Sending the posted
// DeferredDelete events runs that deletion, the guard then reads null, and delete is given null
// and does nothing. Any other window is deleted here.
void closeAndDelete(QWidget* window)
{
    QPointer<QWidget> guard(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete guard.data();
}

// A notice comes from each class's own factory. An alarm reuses the box from instance(), given the
// alarm's caption and the widest wording. The casts give both branches of each conditional one
// type.
QWidget* showMessageBox(bool floating, bool alarm)
{
    if (!alarm) {
        return floating ? static_cast<QWidget*>(MessageWinFloat::createRestartNotice())
                        : static_cast<QWidget*>(MessageWin::createRestartNotice());
    }
    MessageWindow* box = floating ? static_cast<MessageWindow*>(MessageWinFloat::instance())
                                  : static_cast<MessageWindow*>(MessageWin::instance());
    // The widest SWR the readout can show, as the parser words the alarm.
    box->setButtonCaption(QStringLiteral("Clear"));
    box->setMessageText(QStringLiteral("The Vexlo has detected a SWR of 99.99:1 !!\n\nClick the 'Clear' button "
                                       "to reset the Vexlo."));
    return box;
}

// One row of everyTextFits: how to get the window, and which check runs on it.
struct WindowUnderTest {
    const char* name;
    std::function<QWidget*()> make;
    std::function<QStringList(QWidget*)> offenders;
    qreal pointSize = 0; // of the system font, where it is not the platform's
};

// The meter windows are built anew and checked in every run-time state. The information windows
// come from their instance() accessors and are checked as built.
const WindowUnderTest kWindows[] = {
    {"DefaultWindow", [] { return static_cast<QWidget*>(new DefaultWindow); },
     meterWindowOffenders},
    {"FloatingWindow", [] { return static_cast<QWidget*>(new FloatingWindow); },
     meterWindowOffenders},
    {"AboutWin", [] { return static_cast<QWidget*>(AboutWin::instance()); }, textfit::offenders},
    {"AboutWinFloat", [] { return static_cast<QWidget*>(AboutWinFloat::instance()); }, textfit::offenders},
    // A desktop whose standard size is larger: the labels grow to their texts.
    {"AboutWin, system font at 11 pt", [] { return static_cast<QWidget*>(AboutWin::instance()); }, textfit::offenders,
     11},
    {"HelpWin", [] { return static_cast<QWidget*>(HelpWin::instance()); }, textfit::offenders},
    {"HelpWinFloat", [] { return static_cast<QWidget*>(HelpWinFloat::instance()); }, textfit::offenders},
    {"MessageWin notice", [] { return showMessageBox(false, false); }, textfit::offenders},
    {"MessageWin alarm", [] { return showMessageBox(false, true); }, textfit::offenders},
    {"MessageWinFloat notice", [] { return showMessageBox(true, false); }, textfit::offenders},
    {"MessageWinFloat alarm", [] { return showMessageBox(true, true); }, textfit::offenders},
};

// Small windows, each with one fault the check must name, or none.
struct Fixture {
    const char* row;
    // Places the controls on a 300 by 200 window before it is shown.
    std::function<void(QWidget&)> build;
    const char* offender; // the objectName that must be listed; nullptr: none may be
};

// Each fixture control gets a 12 px font, a size in pixels that does not follow the platform's
// standard size, so the fixtures' pixel geometries keep their meaning.
template <class W>
W* add(QWidget& window, const char* name, const QRect& geometry)
{
    auto* w = new W(&window);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    QFont font = w->font();
    font.setPixelSize(12);
    w->setFont(font);
    return w;
}

// Aligned left and centred vertically unless the fixture asks otherwise.
QLabel* label(QWidget& window, const char* name, const QRect& geometry, const QString& text,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = add<QLabel>(window, name, geometry);
    l->setText(text);
    l->setAlignment(align);
    return l;
}

const Fixture kFixtures[] = {
    {"labels with room", [](QWidget& w) {
         // Both texts start at their boxes' left edges, 40 px apart, much further than two digits
         // of a 12 px face reach, so nothing is listed.
         label(w, "a", {10, 10, 40, 20}, "10");
         label(w, "b", {50, 10, 40, 20}, "11");
     }, nullptr},
    {"label too narrow", [](QWidget& w) { label(w, "narrow", {10, 10, 20, 20}, "WWWWW"); }, "narrow"},
    {"label too low", [](QWidget& w) { label(w, "low", {10, 10, 60, 6}, "Text"); }, "low"},
    {"right-aligned text meets its neighbour", [](QWidget& w) {
         // "left" ends at its box's right edge, x 39, and "right" starts at x 40, so the gap
         // between the inks is no wider than between the digits of "88". Only the earlier text of
         // a pair is listed, so the offender is "left".
         label(w, "left", {10, 10, 30, 20}, "88", Qt::AlignRight | Qt::AlignVCenter);
         label(w, "right", {40, 10, 30, 20}, "88");
     }, "left"},
    {"overlapping boxes, centred texts meet", [](QWidget& w) {
         // The boxes share the strip from x 62 to 69. Centred texts that reach into that strip
         // meet, and "first", the earlier of the pair, is the one listed.
         label(w, "first", {10, 10, 60, 20}, "WWWWW", Qt::AlignCenter);
         label(w, "second", {62, 10, 60, 20}, "WWWWW", Qt::AlignCenter);
     }, "first"},
    {"wrapped text needs more lines than the box holds", [](QWidget& w) {
         // Seven words wrap onto several lines at 80 px wide, more than a 20 px high box holds, so
         // the height check fires.
         label(w, "wrapped", {10, 10, 80, 20}, "one two three four five six seven")->setWordWrap(true);
     }, "wrapped"},
    {"wrapped text with room", [](QWidget& w) {
         // The same text in a 120 px high box has room for its lines.
         label(w, "wrapped", {10, 10, 80, 120}, "one two three four five six seven")->setWordWrap(true);
     }, nullptr},
    {"radio caption under its indicator's share", [](QWidget& w) {
         // The radio's 30 px must also hold its indicator, and SE_RadioButtonContents leaves too
         // little of it for "AUTO".
         add<QRadioButton>(w, "radio", {10, 10, 30, 20})->setText("AUTO");
     }, "radio"},
    {"push button caption", [](QWidget& w) { add<QPushButton>(w, "push", {10, 10, 30, 20})->setText("SETUP"); },
     "push"},
    {"group box title", [](QWidget& w) { add<QGroupBox>(w, "group", {10, 10, 30, 40})->setTitle("SENSOR"); },
     "group"},
    {"combo box item", [](QWidget& w) {
         // Only the long item is listed: an item that fits adds nothing, and items are never
         // compared with neighbours.
         auto* combo = add<QComboBox>(w, "combo", {10, 10, 60, 22});
         combo->addItems({"A", "a very long item indeed"});
     }, "combo"},
    {"row of a table in a fixed-pitch face wraps", [](QWidget& w) {
         auto* edit = add<QTextEdit>(w, "edit", {10, 10, 120, 80});
         // Monaco resolves to the monospace design face (see designFaces), which makes the row
         // fixed-pitch. The row is too long for 120 px, so it wraps. Merging the family over the
         // whole document after the text is set puts it on every fragment that addTextEdit reads.
         edit->setCurrentFont(QFont(QStringLiteral("Monaco")));
         edit->setPlainText("\"A\"  =   ALARM AND MORE COLUMNS");
         QTextCursor all(edit->document());
         all.select(QTextCursor::Document);
         QTextCharFormat mono;
         mono.setFontFamilies({QStringLiteral("Monaco")});
         all.mergeCharFormat(mono);
     }, "edit"},
};

} // namespace

// initTestCase must run first: it takes the platform font, applies the design faces and installs
// the information windows before any window is built.
class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void designFaces();
    void everyTextFits_data();
    void everyTextFits();
    void checkNamesTheFault_data();
    void checkNamesTheFault();

private:
    // The application font before the design faces are applied. designFaces checks that they
    // change the family but not the size.
    QFont platformFont_;
};

void TextFitTest::initTestCase()
{
    // Closing the last tested window must not quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Taken before requireDesignFaces, so it holds the platform's own size.
    platformFont_ = QApplication::font();
    requireDesignFaces();
    // Each row of everyTextFits starts from these start values and restores them afterwards.
    globals::resetToStartValues();
    info_windows::install();
}

// The faces are the application's own, not what the desktop falls back on.
void TextFitTest::designFaces()
{
    QCOMPARE(platform::sansFamily(), QStringLiteral("Liberation Sans"));
    QCOMPARE(platform::monospaceFamily(), QStringLiteral("Liberation Mono"));
    QCOMPARE(QFontInfo(QApplication::font()).family(), platform::sansFamily());
    // Helvetica and Monaco, asked for by name, resolve to the design faces, so windows that name
    // them draw in the faces being measured.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Helvetica"))).family(), platform::sansFamily());
    const QFontInfo monaco{QFont(QStringLiteral("Monaco"))};
    QCOMPARE(monaco.family(), platform::monospaceFamily());
    QVERIFY(monaco.fixedPitch());
    // "System" keeps the platform's standard size; every control starts from it.
    QCOMPARE(QApplication::font().pointSizeF(), platformFont_.pointSizeF());
    QCOMPARE(QApplication::font().pixelSize(), platformFont_.pixelSize());
    // A new widget inherits the application font, so every control built later measures in the
    // sans face.
    QPushButton button;
    QCOMPARE(QFontInfo(button.font()).family(), platform::sansFamily());
}

void TextFitTest::everyTextFits_data()
{
    // The row carries only an index into kWindows, so the column needs no registered type for the
    // functions.
    QTest::addColumn<int>("window");
    for (int i = 0; i < int(std::size(kWindows)); ++i)
        QTest::newRow(kWindows[i].name) << i;
}

void TextFitTest::everyTextFits()
{
    QFETCH(int, window);
    const WindowUnderTest& under = kWindows[window];
    // Kept so that a row's point size can be undone once its window is gone, and later rows start
    // from the platform size.
    const QFont platformSize = QApplication::font();
    if (under.pointSize > 0) {
        QFont font = platformSize;
        font.setPointSizeF(under.pointSize);
        QApplication::setFont(font);
    }
    QWidget* w = under.make();
    QVERIFY(w);
    w->show();
    // Measuring waits until the window is exposed, so its layouts and geometries are settled.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QStringList offenders = under.offenders(w);
    // The window is deleted, and the font and globals restored, before the verdict: a failing
    // QVERIFY2 returns at once and would skip this cleanup.
    closeAndDelete(w);
    QApplication::setFont(platformSize);
    globals::resetToStartValues();
    // Each offender goes to the log on its own line, because the failure message only points to
    // them.
    for (const QString& offender : offenders)
        qWarning().noquote() << offender;
    QVERIFY2(offenders.isEmpty(), "texts that do not fit, or meet a neighbour, are listed above");
}

void TextFitTest::checkNamesTheFault_data()
{
    QTest::addColumn<int>("fixture");
    for (int i = 0; i < int(std::size(kFixtures)); ++i)
        QTest::newRow(kFixtures[i].row) << i;
}

void TextFitTest::checkNamesTheFault()
{
    QFETCH(int, fixture);
    const Fixture& f = kFixtures[fixture];
    QWidget window;
    // 300 by 200 holds the controls of every fixture, none of which reaches past x 130 or y 130.
    window.resize(300, 200);
    f.build(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList offenders = textfit::offenders(&window);
    const QString list = offenders.join(QLatin1Char('\n'));
    if (!f.offender) {
        QVERIFY2(offenders.isEmpty(), qPrintable(list));
        return;
    }
    // A fault must be named exactly once, and by the control that has it. For example, the
    // right-aligned pair yields only "left".
    QCOMPARE(offenders.size(), 1);
    // The space after the name stops a longer objectName that starts with the same letters from
    // matching.
    QVERIFY2(offenders.first().startsWith(QLatin1String(f.offender) + QLatin1Char(' ')), qPrintable(list));
}

// The plain QTest main, as this program has no whole-run skip.
QTEST_MAIN(TextFitTest)
#include "test_text_fit.moc"
