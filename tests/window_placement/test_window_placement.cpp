// Where the meter window, the setup window and the About box come back from their stored
// positions, on a desktop of two screens side by side: main screen A and, to its right,
// the smaller screen B, below which lies a strip of no screen. Each window is opened
// through the real preferences file of a run against the fake meter.

#include "PlacedWindows.h"

#include "core/EasyPrefs.h"
#include "core/globals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <limits>
#include <memory>

namespace {

const QRect screenA(0, 0, 1280, 900);
const QRect screenB(1280, 0, 1024, 768);

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkSession> session;

    // Opens the window of `kind` from a stored position (the meter window in the floating
    // style for the setup window, so both styles are seen).
    QWidget* open(Kind kind, qint64 left, qint64 top) { return openPlaced(session, kind, left, top, kind == Kind::Setup); }

    // Closes the window and returns the position it left for the next opening.
    QPoint closeAndStored(Kind kind, QWidget* window)
    {
        QPointer<QWidget> closing(window);
        closing->close();
        if (!QTest::qWaitFor([&] { return closing.isNull(); }, bounds::windowCloseMs))
            return {-1, -1};
        switch (kind) {
        case Kind::Meter:
            return {int(EasyPrefs::GetPrefNumber(QStringLiteral("winLEFT"), -1)),
                    int(EasyPrefs::GetPrefNumber(QStringLiteral("winTOP"), -1))};
        case Kind::Setup:
            return {int(globals::m_setupLeft), int(globals::m_setupTop)};
        case Kind::About:
            return {int(globals::m_aboutLeft), int(globals::m_aboutTop)};
        }
        return {};
    }

private slots:
    void twoScreens()
    {
        const auto screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0]->geometry(), screenA);
        QCOMPARE(screens[1]->geometry(), screenB);
        QCOMPARE(QGuiApplication::primaryScreen(), screens[0]);
    }

    // A stored position whose frame lies whole on the desktop, on either screen or across
    // both, is kept, and the window writes it back so; one whose frame does not is brought
    // onto the screen holding most of it (the nearest when none does), whole with its
    // frame. Numbers of any size are bounded before they become coordinates (a wrapped
    // number would land on a screen; an int at its limit overflows the window's rectangle).
    void storedPosition_data()
    {
        constexpr qint64 intMax = std::numeric_limits<int>::max();
        constexpr qint64 intMin = std::numeric_limits<int>::min();
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("screen");
        struct Case {
            const char* name;
            qint64 left;
            qint64 top;
            QPoint at;
            const char* screen;
            bool secondaryToo; // the setup window and the About box count a negative number as none stored
        };
        const Case cases[] = {
            {"on the second screen", 1500, 100, {1500, 100}, "B", true},
            {"0 is a stored position", 0, 0, {0, 0}, "A", true},
            {"top 0 on the second screen", 1700, 0, {1700, 0}, "B", true},
            {"whole across both screens", 1000, 100, {1000, 100}, "A", true},
            {"reaching past the second screen's right edge", 2000, 0, {farEdge, 0}, "B", true},
            {"low on the main screen, reaching below it", 0, 850, {0, farEdge}, "A", true},
            {"corner on the main screen's last pixel", 1279, 899, {farEdge, farEdge}, "A", true},
            {"off every screen", 5000, 4000, {farEdge, farEdge}, "B", true},
            {"in the strip below the second screen", 1500, 800, {1500, farEdge}, "B", true},
            {"the largest int", intMax, intMax, {farEdge, farEdge}, "B", true},
            {"left of the main screen", -300, 50, {0, 50}, "A", false},
            {"above the main screen", 100, -50, {100, 0}, "A", false},
            {"the smallest ints", intMin, intMin + 1, {0, 0}, "A", false},
            {"far below int", -(qint64(1) << 40), 5, {0, 5}, "A", false},
        };
        for (Kind kind : {Kind::Meter, Kind::Setup, Kind::About})
            for (const Case& c : cases)
                if (kind == Kind::Meter || c.secondaryToo)
                    QTest::addRow("%s: %s", kindName(kind), c.name)
                        << kind << c.left << c.top << c.at << QString::fromLatin1(c.screen);
        // The About box takes a number past int for no stored position; the others bound it.
        for (Kind kind : {Kind::Meter, Kind::Setup}) {
            QTest::addRow("%s: just past int", kindName(kind))
                << kind << intMax + 1 << qint64(10) << QPoint(farEdge, 10) << QStringLiteral("B");
            QTest::addRow("%s: a number whose low bits lie on the main screen", kindName(kind))
                << kind << (qint64(1) << 32) + 100 << qint64(50) << QPoint(farEdge, 50) << QStringLiteral("B");
        }
    }

    void storedPosition()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, left);
        QFETCH(qint64, top);
        QFETCH(QPoint, at);
        QFETCH(QString, screen);

        QWidget* window = open(kind, left, top);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        const QRect frame = window->frameGeometry();
        // This platform frames its windows, so the bound below sees a frame.
        QVERIFY(frame.width() > window->width() && frame.height() > window->height());

        const QRect on = screen == QLatin1String("A") ? screenA : screenB;
        const QPoint expected = expectedPlace(at, on, frame.size());
        QCOMPARE(window->pos(), expected);
        QCOMPARE(QGuiApplication::screenAt(window->pos())->name(), screen);
        const bool kept = left == expected.x() && top == expected.y();
        if (!kept)
            QVERIFY2(on.contains(frame), qPrintable(QStringLiteral("frame ") + describe(frame)));

        QCOMPARE(closeAndStored(kind, window), expected);
    }

    void cleanup() { QVERIFY(closePlacedWindows(session)); }
};

int main(int argc, char** argv)
{
    // Before the application exists, whatever the environment chose.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VEXLO_TWO_SCREENS_CONFIG);
    QApplication application(argc, argv);
    WindowPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_placement.moc"
