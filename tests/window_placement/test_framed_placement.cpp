// Windows placed from their stored positions under a real window manager, on one
// 1280 x 900 screen of an X server of the test's own (run-under-window-manager starts it
// and names the window manager in VEXLO_WINDOW_MANAGER). The frames are measured on the X
// server itself, not taken from Qt: a frame that reaches off the screen is brought whole
// onto it, and one that lies whole on it stays exactly where it was stored. Window managers
// report a frame at different moments (twm as it maps the window, openbox before), and one
// that starts after the window is shown frames it later still; each row runs with the
// window manager already running, and some also with it started after the window is up.

#include "PlacedWindows.h"

#include "window_base/WindowSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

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

    bool viewable(xcb_window_t window) const
    {
        auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return mapped;
    }

    // Whether a window manager frames windows that are mapped from now on, within
    // `timeoutMs`: a window of the test's own is mapped and must be framed. A window
    // manager takes the display before it is ready for windows, and openbox can leave one
    // mapped in between unframed until some other event reaches it: a change of a property
    // of the root window, which it watches, is sent every so often until the window is
    // framed. The window is destroyed only once framed: twm, managing a window destroyed
    // under it, can keep the display grabbed for good.
    bool framesNewWindows(int timeoutMs) const
    {
        constexpr int nudgeEveryMs = 250;
        const xcb_window_t probe = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 10, 10, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // A place of the user's choosing: twm would otherwise hold the display until
        // someone places the window by hand.
        constexpr std::uint32_t userPosition = 1, userSize = 2;
        const std::uint32_t sizeHints[18] = {userPosition | userSize, 10, 10, 100, 100};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        xcb_map_window(connection_, probe);
        xcb_flush(connection_);
        QDeadlineTimer deadline(timeoutMs);
        std::uint32_t nudges = 0;
        bool framed = false;
        while (!(framed = QTest::qWaitFor([&] { return frameOf(probe).framed; }, nudgeEveryMs)) && !deadline.hasExpired()) {
            ++nudges;
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, nudgeAtom(), XCB_ATOM_CARDINAL, 32, 1, &nudges);
            xcb_flush(connection_);
        }
        if (framed)
            xcb_destroy_window(connection_, probe);
        xcb_flush(connection_);
        return framed;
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
    xcb_atom_t nudgeAtom() const
    {
        static constexpr char name[] = "_VEXLO_TEST_NUDGE";
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, false, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

} // namespace

class FramedPlacementTest : public QObject {
    Q_OBJECT

    XServer x;
    QTemporaryDir logFolder;
    QProcess windowManager;
    std::unique_ptr<LinkSession> session;

    QString windowManagerCommand() const { return qEnvironmentVariable("VEXLO_WINDOW_MANAGER"); }
    QString windowManagerLog() const { return logFolder.filePath(QStringLiteral("window-manager.log")); }

    // What a failure report says of the window manager: whether it still runs, and what
    // it printed.
    QString windowManagerState()
    {
        QFile log(windowManagerLog());
        const QString printed = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
        const QString running = windowManager.state() == QProcess::Running
                                    ? QStringLiteral("running")
                                    : QStringLiteral("ended with %1").arg(windowManager.exitCode());
        return QStringLiteral("%1 %2, managing the display: %3; it printed: %4")
            .arg(windowManagerCommand(), running, x.managed() ? QStringLiteral("yes") : QStringLiteral("no"),
                 printed.isEmpty() ? QStringLiteral("nothing") : printed);
    }

    bool startWindowManager()
    {
        if (windowManager.state() != QProcess::NotRunning)
            return true;
        // Its messages go to a log of their own, shown when a case fails. twm finds no fonts
        // for a UTF-8 locale's font set and gives up, so it runs in the C locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        windowManager.setProcessEnvironment(environment);
        windowManager.setProcessChannelMode(QProcess::MergedChannels);
        windowManager.setStandardOutputFile(windowManagerLog());
        windowManager.start(windowManagerCommand(), QStringList());
        return windowManager.waitForStarted(bounds::windowManagerMs)
               && QTest::qWaitFor([this] { return x.managed() || windowManager.state() == QProcess::NotRunning; },
                                  bounds::windowManagerMs)
               && x.framesNewWindows(bounds::windowManagerMs);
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

    // Opens the window of `kind` from `stored`. The meter window has a stored place in every
    // run: twm would otherwise wait for the user to place it.
    QWidget* open(Kind kind, QPoint stored)
    {
        const QByteArray meterPlace = kind == Kind::Meter ? QByteArray() : QByteArray("winLEFT\n0\nwinTOP\n0\n");
        return openPlaced(session, kind, stored.x(), stored.y(), false, meterPlace);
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
        for (Kind kind : {Kind::Meter, Kind::Setup, Kind::About}) {
            for (const Case& c : cases) {
                QTest::addRow("%s, %s", kindName(kind), c.name) << kind << c.stored << c.expected << false;
                if (c.framedLater)
                    QTest::addRow("%s, %s, framed later", kindName(kind), c.name)
                        << kind << c.stored << c.expected << true;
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
            QVERIFY2(stopWindowManager(), qPrintable(QStringLiteral("the window manager did not let the display go: ") + windowManagerState()));
        else
            QVERIFY2(startWindowManager(), qPrintable(QStringLiteral("no window manager took the display: ") + windowManagerState()));
        QPointer<QWidget> window = open(kind, stored);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        const xcb_window_t id = xcb_window_t(window->winId());
        if (framedLater) {
            // Up on the display before the window manager starts, or it would be mapped
            // while the window manager starts up.
            QVERIFY2(QTest::qWaitFor([&] { return x.viewable(id); }, bounds::windowManagerMs),
                     "the window did not come up on the display");
            QVERIFY2(startWindowManager(), qPrintable(QStringLiteral("no window manager took the display: ") + windowManagerState()));
        }

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        XServer::Frame frame;
        QPoint want;
        // Placed once framed and once the application has stopped watching the window, so
        // a later move of its own would be seen too.
        const bool placed = QTest::qWaitFor(
            [&] {
                frame = x.frameOf(id);
                want = expectedPlace(expected, screen, frame.rect.size());
                return frame.framed && frame.rect.topLeft() == want
                       && !window->findChild<QObject*>(QLatin1String(window_base::placementWatchName));
            },
            bounds::windowManagerMs);
        QVERIFY2(placed, qPrintable(QStringLiteral("frame %1 (%2), expected at %3,%4; %5")
                                        .arg(describe(frame.rect),
                                             frame.framed ? QStringLiteral("framed") : QStringLiteral("not framed"))
                                        .arg(want.x())
                                        .arg(want.y())
                                        .arg(windowManagerState())));
        QVERIFY2(screen.contains(frame.rect), qPrintable(describe(frame.rect)));
    }

    void cleanup() { QVERIFY(closePlacedWindows(session)); }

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
