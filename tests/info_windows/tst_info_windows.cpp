// The About box and the help window, opened through the application's menu handlers.

#include "Artefact.h"
#include "InfoWindowsFixture.h"

#include "core/App.h"
#include "core/globals.h"
#include "info_windows/AboutWin.h"
#include "info_windows/HelpWin.h"
#include "info_windows/HelpText.h"
#include "platform/AppInfo.h"
#include "window_base/WindowSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

namespace {

QLabel* label(QWidget* window, const char* name)
{
    return window->findChild<QLabel*>(QLatin1String(name));
}

// A control's rectangle in its window's coordinates.
QRect inWindow(QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// How much larger than its content this platform frames a window, seen on a shown one.
QSize frameMargins()
{
    QWidget probe;
    probe.setFixedSize(100, 100);
    probe.show();
    return probe.frameGeometry().size() - probe.size();
}

QWidget* openAbout()
{
    App::instance()._HelpAbout_Action();
    return globals::isFloat ? static_cast<QWidget*>(AboutWinFloat::openInstance())
                            : static_cast<QWidget*>(AboutWin::openInstance());
}

QWidget* openHelp()
{
    App::instance()._HelpVexloHelp_Action();
    return globals::isFloat ? static_cast<QWidget*>(HelpWinFloat::openInstance())
                            : static_cast<QWidget*>(HelpWin::openInstance());
}

} // namespace

class TestInfoWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture::reset(); }
    void cleanupTestCase() { fixture::reset(); }

    void aboutOpensFromMenu_data();
    void aboutOpensFromMenu();
    void aboutPosition_data();
    void aboutPosition();
    void placeOnDesktop_data();
    void placeOnDesktop();
    void aboutReopensWhereClosed();
    void helpOpensFromMenu_data();
    void helpOpensFromMenu();
    void floatingWindowsTakeFocusOnPress_data();
    void floatingWindowsTakeFocusOnPress();
};

void TestInfoWindows::aboutOpensFromMenu_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("versionLabel");
    QTest::addColumn<QString>("versionText");
    QTest::newRow("normal") << false << "AboutWin" << "VersionText" << QStringLiteral("Revision ") + platform::shortVersion();
    QTest::newRow("floating") << true << "AboutWinFloat" << "StaticText1" << QStringLiteral("Version ") + platform::shortVersion();
}

void TestInfoWindows::aboutOpensFromMenu()
{
    QFETCH(bool, floating);
    QFETCH(QString, name);
    QFETCH(QString, versionLabel);
    QFETCH(QString, versionText);
    globals::isFloat = floating;
    globals::m_aboutLeft = -1;
    globals::m_aboutTop = -1;

    QWidget* box = openAbout();
    QVERIFY(box);
    QCOMPARE(box->objectName(), name);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("About Vexlo"));
    QCOMPARE(box->size(), QSize(316, 165));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QCOMPARE(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), floating);
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));

    QLabel* version = label(box, versionLabel.toLatin1());
    QVERIFY(version);
    QCOMPARE(version->text(), versionText);
    QCOMPARE(label(box, "StaticText4")->text(), QStringLiteral("Quillmar Vexlo Interface"));
    QVERIFY(label(box, "StaticText4")->font().bold());
    QCOMPARE(label(box, "StaticText3")->font().pixelSize(), 12);
    // The texts of our own: they name this project, not anyone else.
    for (const char* own : {"StaticText3", "StaticText5"})
        QVERIFY2(label(box, own)->text().contains(QLatin1String("Vexlo project team")), own);
    QVERIFY(!label(box, "StaticText2")->text().isEmpty());

    // Designed places (window coordinates), every label and the button centred on x = 158.
    struct Place { const char* name; QRect rect; };
    const Place places[] = {
        {"GroupBox1", {20, 7, 276, 126}},
        {versionLabel == QLatin1String("VersionText") ? "VersionText" : "StaticText1", {82, 40, 153, 20}},
        {"StaticText2", {51, 83, 214, 20}},  {"StaticText3", {28, 63, 261, 20}},
        {"StaticText4", {86, 21, 144, 20}},  {"StaticText5", {61, 102, 194, 20}},
        {"Canvas1", {28, 18, 51, 51}},       {"BevelButton1", {128, 138, 60, 22}},
    };
    for (const Place& place : places) {
        QWidget* control = box->findChild<QWidget*>(QLatin1String(place.name));
        QVERIFY2(control, place.name);
        auto* text = qobject_cast<QLabel*>(control);
        if (!text) {
            QCOMPARE(inWindow(control), place.rect);
            continue;
        }
        // A label keeps its designed place, or grows on both sides where this system's
        // font needs more room; either way its whole text shows, centred on the window.
        const QRect rect = inWindow(control);
        QVERIFY2(rect.contains(place.rect), place.name);
        QVERIFY2(qAbs((2 * rect.x() + rect.width()) - (2 * place.rect.x() + place.rect.width())) <= 1, place.name);
        QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) <= rect.width(), place.name);
        QVERIFY(rect.right() < 20 + 276);
        QCOMPARE(control->parentWidget()->objectName(), QStringLiteral("GroupBox1"));
        QCOMPARE(text->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(box->findChild<QPushButton*>(QStringLiteral("BevelButton1"))->text(), QStringLiteral("Close"));
    saveArtefact(box, name);

    // A second choice shows the same box, where it stands; no second box.
    box->move(40, 60);
    QCOMPARE(openAbout(), box);
    QCOMPARE(box->pos(), QPoint(40, 60));
    QCOMPARE(fixture::visibleWindows(name).size(), 1);
    QCOMPARE(version->text(), versionText);
}

void TestInfoWindows::aboutPosition_data()
{
    const QPoint first = window_base::firstPlacement(QSize(316, 165));
    // The offscreen platform has one screen, the main one, and frames its windows: a box
    // brought onto the screen comes whole, frame included.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize frame = QSize(316, 165) + frameMargins();
    const int farLeft = screen.right() + 1 - frame.width();
    const int farTop = screen.bottom() + 1 - frame.height();
    constexpr qint64 most = std::numeric_limits<int>::max();
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("none stored") << qint64(-1) << qint64(-1) << first;
    QTest::newRow("zero is a position") << qint64(0) << qint64(0) << QPoint(0, 0);
    QTest::newRow("negative left") << qint64(-300) << qint64(45) << QPoint(first.x(), 45);
    QTest::newRow("negative top") << qint64(70) << qint64(-2) << QPoint(70, first.y());
    QTest::newRow("beyond a window position") << qint64(1) << (qint64(1) << 40) << QPoint(1, first.y());
    // A place on no screen (a monitor since removed) is brought onto the screen.
    QTest::newRow("off every screen") << qint64(9000) << qint64(7000) << QPoint(farLeft, farTop);
    QTest::newRow("off to the right only") << qint64(9000) << qint64(40) << QPoint(farLeft, 40);
    // A box reaching past the screen from a place on it comes up whole, across kept.
    QTest::newRow("partly below the screen") << qint64(40) << qint64(screen.bottom() - 100) << QPoint(40, farTop);
    QTest::newRow("whole on the screen, in its corner") << qint64(farLeft) << qint64(farTop) << QPoint(farLeft, farTop);
    QTest::newRow("left off, top not stored") << qint64(9000) << qint64(-1) << QPoint(farLeft, first.y());
    QTest::newRow("at the largest window position") << most << most << QPoint(farLeft, farTop);
}

void TestInfoWindows::aboutPosition()
{
    QFETCH(qint64, left);
    QFETCH(qint64, top);
    QFETCH(QPoint, expected);
    // Both styles share the stored position.
    for (bool floating : {false, true}) {
        fixture::reset();
        globals::isFloat = floating;
        globals::m_aboutLeft = left;
        globals::m_aboutTop = top;
        QWidget* box = openAbout();
        QVERIFY(box);
        QCOMPARE(box->pos(), expected);
        // Opening reads the position but does not write it.
        QCOMPARE(globals::m_aboutLeft, left);
        QCOMPARE(globals::m_aboutTop, top);
    }
}

// The placement rule on desktops of several screens, with a frame as a window manager
// draws it: a title bar of 30 and borders of 2 around the About box's 316 x 165.
void TestInfoWindows::placeOnDesktop_data()
{
    const QRect main(0, 0, 1280, 900);
    const QRect right(1280, 0, 1024, 768); // a smaller screen right of the main one
    const QSize frame(320, 197);
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<QRect>("broughtOnto");
    QTest::newRow("on the main screen") << QList{main} << qint64(100) << qint64(200) << frame << QPoint(100, 200) << QRect();
    QTest::newRow("on a screen left of and above the main one")
        << QList{main, QRect(-1920, -300, 1920, 1080)} << qint64(-1000) << qint64(-100) << frame << QPoint(-1000, -100)
        << QRect();
    QTest::newRow("corner on the screen's last pixel: whole on it")
        << QList{main} << qint64(1279) << qint64(899) << frame << QPoint(960, 703) << main;
    QTest::newRow("reaching past the bottom: up onto the screen, across kept")
        << QList{main} << qint64(100) << qint64(800) << frame << QPoint(100, 703) << main;
    QTest::newRow("off the desktop: whole, frame included")
        << QList{main} << qint64(5000) << qint64(4000) << frame << QPoint(960, 703) << main;
    QTest::newRow("whole across two screens: kept")
        << QList{main, right} << qint64(1100) << qint64(100) << frame << QPoint(1100, 100) << QRect();
    QTest::newRow("across two screens and off both: onto the one holding most")
        << QList{main, right} << qint64(1250) << qint64(650) << frame << QPoint(1280, 571) << right;
    QTest::newRow("below both screens, nearer the main one")
        << QList{main, right} << qint64(1400) << qint64(1000) << frame << QPoint(960, 703) << main;
    QTest::newRow("onto the nearest of two: the one above")
        << QList{main, QRect(0, -1080, 1920, 1080)} << qint64(1950) << qint64(-50) << frame << QPoint(1600, -197)
        << QRect(0, -1080, 1920, 1080);
    QTest::newRow("frame larger than the screen: its top left corner on it")
        << QList{QRect(0, 0, 800, 600)} << qint64(5000) << qint64(5000) << QSize(1000, 700) << QPoint(0, 0)
        << QRect(0, 0, 800, 600);
    QTest::newRow("numbers past int, bounded first") << QList{main} << most << least << frame << QPoint(960, 0) << main;
    QTest::newRow("no screen: the bounded position")
        << QList<QRect>{} << (qint64(1) << 40) << qint64(-5) << frame << QPoint(QWIDGETSIZE_MAX, -5) << QRect();
}

void TestInfoWindows::placeOnDesktop()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(qint64, left);
    QFETCH(qint64, top);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);
    QFETCH(QRect, broughtOnto);
    const window_base::DesktopPlace place = window_base::placeOnDesktop(left, top, frame, screens);
    QCOMPARE(place.at, expected);
    QCOMPARE(place.broughtOnto, broughtOnto);
    if (!broughtOnto.isEmpty())
        QVERIFY(broughtOnto.contains(QRect(place.at, frame)) || frame.width() > broughtOnto.width());
}

void TestInfoWindows::aboutReopensWhereClosed()
{
    for (bool floating : {false, true}) {
        fixture::reset();
        globals::isFloat = floating;
        globals::m_aboutLeft = -1;
        globals::m_aboutTop = -1;

        QPointer<QWidget> box = openAbout();
        box->move(-120, 33); // on a screen left of the main one
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("BevelButton1")), Qt::LeftButton);
        QTRY_VERIFY(!box);
        QCOMPARE(globals::m_aboutLeft, -120);
        QCOMPARE(globals::m_aboutTop, 33);

        // The negative left falls back to the first placement; the top is applied.
        box = openAbout();
        QCOMPARE(box->pos(), QPoint(window_base::firstPlacement(box->size()).x(), 33));

        // Closed from the title bar: stored as well, and the next box comes back there.
        box->move(210, 140);
        box->close();
        QTRY_VERIFY(!box);
        QCOMPARE(globals::m_aboutLeft, 210);
        QCOMPARE(globals::m_aboutTop, 140);
        box = openAbout();
        QCOMPARE(box->pos(), QPoint(210, 140));
    }
}

void TestInfoWindows::helpOpensFromMenu_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<QString>("name");
    QTest::newRow("normal") << false << "HelpWin";
    QTest::newRow("floating") << true << "HelpWinFloat";
}

void TestInfoWindows::helpOpensFromMenu()
{
    QFETCH(bool, floating);
    QFETCH(QString, name);
    globals::isFloat = floating;

    QPointer<QWidget> window = openHelp();
    QVERIFY(window);
    QCOMPARE(window->objectName(), name);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(window->size(), QSize(546, 321));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), floating);
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->pos(), window_base::firstPlacement(window->size()));

    auto* text = window->findChild<QTextEdit*>(QStringLiteral("EditField1"));
    auto* close = window->findChild<QPushButton*>(QStringLiteral("PushButton1"));
    QVERIFY(text && close);
    QCOMPARE(inWindow(text), QRect(20, 14, 506, 266));
    QCOMPARE(inWindow(close), QRect(233, 292, 80, 20));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(text->isReadOnly());
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(text->verticalScrollBar()->maximum() > 0); // the text is longer than the area
    QCOMPARE(text->verticalScrollBar()->value(), 0);   // and shows from its beginning
    QCOMPARE(text->textCursor().position(), 0);
    const QString expected = info_windows::helpText(!floating);
    QCOMPARE(text->toPlainText(), expected);
    saveArtefact(window, name);

    // Typing does not change the text.
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("xyz"));
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(text->toPlainText(), expected);

    // A second choice shows the same window with its text built once.
    QCOMPARE(openHelp(), window.data());
    QCOMPARE(fixture::visibleWindows(name).size(), 1);
    QCOMPARE(text->toPlainText(), expected);

    // Close, then choose again: a new window with the same, not doubled, text.
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!window);
    QWidget* again = openHelp();
    QVERIFY(again);
    QCOMPARE(again->findChild<QTextEdit*>(QStringLiteral("EditField1"))->toPlainText(), expected);
}

void TestInfoWindows::floatingWindowsTakeFocusOnPress_data()
{
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<QString>("pressed"); // a control, or empty for the window itself
    QTest::newRow("about, floating, on a label") << false << true << "StaticText2";
    QTest::newRow("about, floating, on the window") << false << true << "";
    QTest::newRow("about, normal") << false << false << "StaticText2";
    QTest::newRow("help, floating, in the text") << true << true << "qt_scrollarea_viewport";
    QTest::newRow("help, normal") << true << false << "qt_scrollarea_viewport";
}

void TestInfoWindows::floatingWindowsTakeFocusOnPress()
{
    QFETCH(bool, help);
    QFETCH(bool, floating);
    QFETCH(QString, pressed);
    globals::isFloat = floating;

    // Another window of the application is the active one.
    FakeMeterWindow meter;
    meter.show();
    QWidget* window = help ? openHelp() : openAbout();
    QVERIFY(window);
    meter.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &meter);

    QWidget* target = pressed.isEmpty() ? window : window->findChild<QWidget*>(pressed);
    QVERIFY(target);
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(3, 3));
    if (floating) {
        QTRY_COMPARE(QApplication::activeWindow(), window);
    } else {
        // The normal windows have no press handling of their own.
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), &meter);
    }
    QVERIFY(window->isVisible()); // the press went on to the control as usual
}

int runWindowTests(int argc, char** argv)
{
    TestInfoWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_info_windows.moc"
