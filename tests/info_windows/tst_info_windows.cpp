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
    void keptOnScreen_data();
    void keptOnScreen();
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
    // The offscreen platform has one screen, the main one.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int farLeft = screen.right() + 1 - 316;
    const int farTop = screen.bottom() + 1 - 165;
    constexpr qint64 most = std::numeric_limits<int>::max();
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("none stored") << qint64(-1) << qint64(-1) << first;
    QTest::newRow("zero is a position") << qint64(0) << qint64(0) << QPoint(0, 0);
    QTest::newRow("negative left") << qint64(-300) << qint64(45) << QPoint(first.x(), 45);
    QTest::newRow("negative top") << qint64(70) << qint64(-2) << QPoint(70, first.y());
    QTest::newRow("beyond a window position") << qint64(1) << (qint64(1) << 40) << QPoint(1, first.y());
    // A place off the main screen (a monitor since removed) is brought onto it.
    QTest::newRow("off every screen") << qint64(9000) << qint64(7000) << QPoint(farLeft, farTop);
    QTest::newRow("off to the right only") << qint64(9000) << qint64(40) << QPoint(farLeft, 40);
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

void TestInfoWindows::keptOnScreen_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("screenStart");
    QTest::addColumn<int>("screenSize");
    QTest::addColumn<int>("ownSize");
    QTest::addColumn<int>("expected");
    QTest::newRow("on the screen") << qint64(100) << 0 << 800 << 316 << 100;
    QTest::newRow("at the far edge") << qint64(484) << 0 << 800 << 316 << 484;
    QTest::newRow("beyond the far edge") << qint64(9000) << 0 << 800 << 316 << 484;
    QTest::newRow("before a screen that starts later") << qint64(50) << 100 << 800 << 316 << 100;
    QTest::newRow("far beyond a window position") << (qint64(1) << 40) << 0 << 800 << 316 << 484;
    QTest::newRow("window larger than the screen") << qint64(50) << 0 << 800 << 1000 << 0;
}

void TestInfoWindows::keptOnScreen()
{
    QFETCH(qint64, value);
    QFETCH(int, screenStart);
    QFETCH(int, screenSize);
    QFETCH(int, ownSize);
    QFETCH(int, expected);
    QCOMPARE(window_base::keptOnScreen(value, screenStart, screenSize, ownSize), expected);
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
