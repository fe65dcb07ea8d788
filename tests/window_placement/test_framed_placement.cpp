// A window brought back onto the screen under a real window manager, whose frame is known
// only after the window is mapped: the whole frame ends on the screen, title bar and
// borders included. Run by run-under-window-manager on one 1280 x 900 screen.

#include "LinkSession.h"

#include "core/App.h"
#include "core/globals.h"
#include "info_windows/AboutWin.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// The window's frame as the window system has it.
QRect frameOf(QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameGeometry() : QRect();
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class FramedPlacementTest : public QObject {
    Q_OBJECT

    // Waits until the window manager has framed `window` and the frame lies whole on the
    // screen; fails naming what it saw.
    void expectWholeWithFrame(QWidget* window)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const bool framed = QTest::qWaitFor(
            [&] { return window->windowHandle() && !window->windowHandle()->frameMargins().isNull(); }, 10000);
        QVERIFY2(framed, "the window manager did not frame the window within 10 s");
        const bool whole = QTest::qWaitFor([&] { return screen.contains(frameOf(window)); }, 3000);
        QVERIFY2(whole, qPrintable(QStringLiteral("frame %1 on screen %2").arg(describe(frameOf(window)), describe(screen))));
        // Pressed against the screen's far corner, not just somewhere on it.
        QCOMPARE(frameOf(window).bottomRight(), screen.bottomRight());
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void aboutBoxOffTheScreen()
    {
        requireDesignFaces();
        info_windows::install();
        globals::isFloat = false;
        globals::m_aboutLeft = 5000;
        globals::m_aboutTop = 4000;
        App::instance()._HelpAbout_Action();
        QPointer<QWidget> box = AboutWin::openInstance();
        QVERIFY(box);
        expectWholeWithFrame(box);
        box->close();
        QVERIFY(QTest::qWaitFor([&] { return box.isNull(); }, 2000));
    }

    void meterWindowOffTheScreen()
    {
        LinkSession session(SessionOptions{.prefs = "winLEFT\n5000\nwinTOP\n4000\n"});
        QVERIFY(session.window);
        expectWholeWithFrame(session.window);
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Closing a test window must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    FramedPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_framed_placement.moc"
