// Windows placed from their stored positions under a real window manager, on one
// 1280 x 900 screen of an X server of the test's own (run-under-window-manager starts it
// and names the window manager in VEXLO_WINDOW_MANAGER). The frames are measured on the X
// server itself, not taken from Qt: a frame that reaches off the screen is brought whole
// onto it, and one that lies whole on it stays exactly where it was stored. Window managers
// report a frame at different moments (twm as it maps the window, openbox before), and one
// that starts after the window is shown frames it later still; each row runs with the
// window manager already running, and some also with it started after the window is up.

#include "Bounds.h"
#include "LinkSession.h"

#include "core/App.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/AboutWin.h"
#include "setup_window/SetupWindows.h"
#include "window_base/WindowSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// In an expected place: the frame against the screen's right or bottom edge.
constexpr int farEdge = std::numeric_limits<int>::max();

enum class Kind { Meter, Setup, About };

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The test's own connection to the X server, to see windows as the server has them.
class XServer {
public:
    XServer()
        : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) == 0)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XServer() { xcb_disconnect(connection_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool isOpen() const { return root_ != 0; }

    // Whether a window manager runs: it alone may redirect the root window's children.
    bool managed() const
    {
        auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), nullptr);
        const bool redirected = reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        std::free(reply);
        return redirected;
    }

    // The outer rectangle, border included, of the window's ancestor just below the root:
    // the window manager's frame around it, or the window itself when it has none.
    struct Frame {
        bool framed = false;
        QRect rect;
    };
    Frame frameOf(xcb_window_t window) const
    {
        Frame frame;
        xcb_window_t top = window;
        for (;;) {
            auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, top), nullptr);
            if (!tree)
                return {};
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root_ || parent == XCB_WINDOW_NONE)
                break;
            top = parent;
        }
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, top), nullptr);
        if (!geometry)
            return {};
        frame.framed = top != window;
        frame.rect = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width);
        std::free(geometry);
        return frame;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class FramedPlacementTest : public QObject {
    Q_OBJECT

    XServer x;
    QProcess windowManager;
    std::unique_ptr<LinkSession> session;

    QString windowManagerCommand() const { return qEnvironmentVariable("VEXLO_WINDOW_MANAGER"); }

    bool startWindowManager()
    {
        if (windowManager.state() != QProcess::NotRunning)
            return true;
        // Its messages would only clutter the test's log; twm finds no fonts for a UTF-8
        // locale's font set and gives up, so it runs in the C locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        windowManager.setProcessEnvironment(environment);
        windowManager.setStandardOutputFile(QProcess::nullDevice());
        windowManager.setStandardErrorFile(QProcess::nullDevice());
        windowManager.start(windowManagerCommand(), QStringList());
        return windowManager.waitForStarted(bounds::windowManagerMs)
               && QTest::qWaitFor([this] { return x.managed() || windowManager.state() == QProcess::NotRunning; },
                                  bounds::windowManagerMs)
               && x.managed();
    }

    bool stopWindowManager()
    {
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            if (!windowManager.waitForFinished(bounds::windowManagerMs))
                windowManager.kill();
            windowManager.waitForFinished(bounds::windowManagerMs);
        }
        return QTest::qWaitFor([this] { return !x.managed(); }, bounds::windowManagerMs);
    }

    // Starts a run whose preferences store `stored` for the window of `kind`, and opens
    // that window. The meter window has a stored place in every run: twm would otherwise
    // wait for the user to place it.
    QWidget* open(Kind kind, QPoint stored)
    {
        const QByteArray keys[] = {"winLEFT", "winTOP", "setupLEFT", "setupTOP", "aboutLEFT", "aboutTOP"};
        const int index = kind == Kind::Meter ? 0 : kind == Kind::Setup ? 2 : 4;
        QByteArray prefs = kind == Kind::Meter ? QByteArray() : QByteArray("winLEFT\n0\nwinTOP\n0\n");
        prefs += keys[index] + '\n' + QByteArray::number(stored.x()) + '\n' + keys[index + 1] + '\n'
                 + QByteArray::number(stored.y()) + '\n';
        session = std::make_unique<LinkSession>(SessionOptions{.prefs = prefs});
        switch (kind) {
        case Kind::Meter:
            return session->window;
        case Kind::Setup:
            setup_window::install();
            windows::hooks().showSetup(nullptr);
            return windows::hooks().setupWindow();
        case Kind::About:
            App::instance()._HelpAbout_Action();
            return AboutWin::openInstance();
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(x.isOpen(), "no connection to the X server");
        QVERIFY2(!windowManagerCommand().isEmpty(), "VEXLO_WINDOW_MANAGER names no window manager");
        QVERIFY2(!x.managed(), "a window manager already runs on this display");
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 900));
    }

    void storedPosition_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<bool>("framedLater");
        struct Case {
            const char* name;
            QPoint stored;
            QPoint expected;
            bool framedLater; // also with the window manager started after the window is up
        };
        const Case cases[] = {
            {"off the screen", {5000, 4000}, {farEdge, farEdge}, true},
            {"corner on the screen's last pixel", {1279, 899}, {farEdge, farEdge}, false},
            {"reaching below the screen", {300, 880}, {300, farEdge}, true},
            {"whole on the screen", {300, 200}, {300, 200}, true},
        };
        const std::pair<Kind, const char*> kinds[] = {
            {Kind::Meter, "meter window"}, {Kind::Setup, "setup window"}, {Kind::About, "About box"}};
        for (const auto& [kind, kindName] : kinds) {
            for (const Case& c : cases) {
                QTest::addRow("%s, %s", kindName, c.name) << kind << c.stored << c.expected << false;
                if (c.framedLater)
                    QTest::addRow("%s, %s, framed later", kindName, c.name) << kind << c.stored << c.expected << true;
            }
        }
    }

    void storedPosition()
    {
        QFETCH(Kind, kind);
        QFETCH(QPoint, stored);
        QFETCH(QPoint, expected);
        QFETCH(bool, framedLater);

        if (framedLater)
            QVERIFY2(stopWindowManager(), "the window manager did not stop");
        else
            QVERIFY2(startWindowManager(), qPrintable(windowManagerCommand() + QStringLiteral(" did not start")));
        QPointer<QWidget> window = open(kind, stored);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        const xcb_window_t id = xcb_window_t(window->winId());
        if (framedLater)
            QVERIFY2(startWindowManager(), qPrintable(windowManagerCommand() + QStringLiteral(" did not start")));

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        XServer::Frame frame;
        QPoint want;
        // Placed once framed and once the application has stopped watching the window, so
        // a later move of its own would be seen too.
        const bool placed = QTest::qWaitFor(
            [&] {
                frame = x.frameOf(id);
                want = QPoint(expected.x() == farEdge ? screen.right() + 1 - frame.rect.width() : expected.x(),
                              expected.y() == farEdge ? screen.bottom() + 1 - frame.rect.height() : expected.y());
                return frame.framed && frame.rect.topLeft() == want
                       && !window->findChild<QObject*>(QLatin1String(window_base::placementWatchName));
            },
            bounds::windowManagerMs);
        QVERIFY2(placed, qPrintable(QStringLiteral("%1: frame %2 (%3), expected at %4,%5")
                                        .arg(windowManagerCommand(), describe(frame.rect),
                                             frame.framed ? QStringLiteral("framed") : QStringLiteral("not framed"))
                                        .arg(want.x())
                                        .arg(want.y())));
        QVERIFY2(screen.contains(frame.rect), qPrintable(describe(frame.rect)));
    }

    // A window left open by a failed case would be the next case's window.
    void cleanup()
    {
        for (QWidget* window : {AboutWin::openInstance() ? static_cast<QWidget*>(AboutWin::openInstance()) : nullptr,
                                windows::hooks().setupWindow ? windows::hooks().setupWindow() : nullptr}) {
            QPointer<QWidget> closing(window);
            if (closing)
                closing->close();
            QVERIFY(QTest::qWaitFor([&] { return closing.isNull(); }, bounds::windowCloseMs));
        }
        session.reset();
    }

    void cleanupTestCase() { stopWindowManager(); }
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
