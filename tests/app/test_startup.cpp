// Start-up: the window style and title from the stored settings, the menus, the help
// tags and the bar painter, on the real meter window.

#include "DesignFaces.h"

#include "core/App.h"
#include "core/BarPictures.h"
#include "core/Canvas.h"
#include "core/EasyPrefs.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/InfoWindows.h"
#include "meter_window/MeterWindow.h"
#include "meter_window/MeterWindows.h"
#include "platform/AppInfo.h"
#include "platform/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/SerialPortList.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Yields null both when windows::meterWindow() returns null and when the window it returns is not
// a MeterWindow, because dynamic_cast on a pointer gives null for a wrong type.
MeterWindow* openMeterWindow()
{
    return dynamic_cast<MeterWindow*>(windows::meterWindow());
}

// True once no meter window is left (closing it saves the preferences and ends its links).
bool closeMeterWindow()
{
    // A QPointer turns null once the window object is destroyed, so the wait below checks for
    // deletion, not just hiding, without touching a dangling pointer.
    QPointer<MeterWindow> w = openMeterWindow();
    if (w)
        w->close();
    // Spins the event loop for up to 2000 ms and is false if the window still exists by then; with
    // no window open it is true at once.
    return QTest::qWaitFor([&] { return w.isNull(); }, 2000);
}

} // namespace

// Each test function starts the application afresh through start(), and cleanup() closes the meter
// window after every function and data row, so no window or stored setting carries from one row
// into the next.
class StartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Collects the text of every message routed through the testing handler installed in
    // initTestCase(); start() empties it.
    QStringList messages_;

    // Starts the application as its Open event does, on a preferences file.
    MeterWindow* start(const QString& commandLine, const QByteArray& prefs, const QString& prefsName = "VexloPrefs")
    {
        // Globals, the preferences store and the config folder are all reset, so a row sees only
        // its own preferences bytes and none left over by the previous row's save.
        globals::resetToStartValues();
        EasyPrefs::reset();
        messages_.clear();
        // Removing the folder drops any preferences file an earlier save wrote; mkpath then
        // recreates the empty folder.
        QDir(config_.path()).removeRecursively();
        QDir().mkpath(config_.path());
        // A null array (QByteArray()) means no preferences file at all, as on a first start; an
        // empty but non-null array would still write an empty file.
        if (!prefs.isNull()) {
            // The file sits directly in config_ under prefsName, which is the path
            // titleByLinkModeAndStyle expects EasyPrefs::prefFilePath() to report.
            QFile file(config_.filePath(prefsName));
            file.open(QIODevice::WriteOnly);
            file.write(prefs);
        }
        // The command line sets the name of the run, so a copy started from "Vexlo 2.app" reads
        // "Vexlo 2Prefs" rather than "VexloPrefs".
        App::instance().setCommandLine(commandLine);
        App::instance().Event_Open();
        // Null when the open event made no meter window; callers check it with QVERIFY before use.
        return openMeterWindow();
    }

private slots:
    void initTestCase()
    {
        requireDesignFaces();
        // Set before any store opens, so every preferences path resolves inside the temporary
        // folder and no real user settings are read or overwritten.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // An empty override list, so the start sees no serial ports on the test machine.
        platform::setSerialPortNamesOverride(QStringList{});
        // Message texts are appended to messages_ instead of being shown.
        platform::setMessageHandlerForTesting([this](const QString& text) { messages_ << text; });
        meter_window::install();
        info_windows::install();
    }

    // Runs after every test function and every data row; a window still open would be picked up by
    // the next start().
    void cleanup() { QVERIFY2(closeMeterWindow(), "the meter window was still there 2 s after it was closed"); }

    // Per the rows, NetStat 1 adds " - Client", 2 adds " - Server", and 3 or no entry adds
    // nothing; OnTop true makes the window floating, and a renamed bundle adds its name in
    // brackets.
    void titleByLinkModeAndStyle_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<QString>("prefsName");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QString>("title");
        // Built once, since every expected title ends with the same revision text.
        const QString revision = QStringLiteral(" Revision ") + platform::shortVersion();
        QTest::newRow("no preferences file") << "/usr/bin/Vexlo" << QByteArray() << "VexloPrefs" << false
                                             << "Quillmar Vexlo" + revision;
        QTest::newRow("client, floating") << "/usr/bin/Vexlo" << QByteArray("OnTop\ntrue\nNetStat\n1\n") << "VexloPrefs"
                                          << true << "Quillmar Vexlo - Client" + revision;
        QTest::newRow("server") << "/usr/bin/Vexlo" << QByteArray("NetStat\n2\n") << "VexloPrefs" << false
                                << "Quillmar Vexlo - Server" + revision;
        QTest::newRow("mode 3 is stand-alone") << "/usr/bin/Vexlo" << QByteArray("NetStat\n3\n") << "VexloPrefs" << false
                                               << "Quillmar Vexlo" + revision;
        // The bundle name "Vexlo 2" is both shown in the title and used for the file name "Vexlo
        // 2Prefs".
        QTest::newRow("a renamed copy keeps its own settings")
            << "/Applications/Vexlo 2.app/Contents/MacOS/Vexlo" << QByteArray("OnTop\ntrue\nNetStat\n2\n")
            << "Vexlo 2Prefs" << true << "Quillmar Vexlo - Server ( Vexlo 2 )" + revision;
        QTest::newRow("installed bundle") << "/Applications/Vexlo.app/Contents/MacOS/Vexlo" << QByteArray("NetStat\n1\n")
                                          << "VexloPrefs" << false << "Quillmar Vexlo - Client" + revision;
    }

    // Floating is checked four ways that must agree: isFloating(), the FloatingWindow class, the
    // stays-on-top flag and globals::isFloat.
    void titleByLinkModeAndStyle()
    {
        QFETCH(QString, commandLine);
        QFETCH(QByteArray, prefs);
        QFETCH(QString, prefsName);
        QFETCH(bool, floating);
        QFETCH(QString, title);
        MeterWindow* w = start(commandLine, prefs, prefsName);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->isFloating(), floating);
        QCOMPARE(bool(qobject_cast<FloatingWindow*>(w)), floating);
        QCOMPARE(bool(w->windowFlags() & Qt::WindowStaysOnTopHint), floating);
        QCOMPARE(globals::isFloat, floating);
        // The path follows the bundle name taken from the command line.
        QCOMPARE(EasyPrefs::prefFilePath(), config_.filePath(prefsName));
    }

    void menusAndExit()
    {
        MeterWindow* w = start("/usr/bin/Vexlo", "NetStat\n1\n");
        auto* bar = qobject_cast<MenuBar1*>(w->menuBar());
        QVERIFY(bar);
        QCOMPARE(bar->FileMenu->title(), QStringLiteral("File"));
        QCOMPARE(bar->FileExit->text(), QStringLiteral("Exit"));
        QCOMPARE(bar->HelpMenu->title(), QStringLiteral("Help"));
        QCOMPARE(bar->HelpAbout->text(), QStringLiteral("About Vexlo"));
        QCOMPARE(bar->HelpVexloHelp->text(), QStringLiteral("Vexlo Help"));
        // None of the three menu items carries a keyboard shortcut.
        for (QAction* item : {bar->FileExit, bar->HelpAbout, bar->HelpVexloHelp})
            QVERIFY(item->shortcut().isEmpty());

        // Exit closes the windows first, so the meter window saves the settings.
        QPointer<MeterWindow> window = w;
        bar->FileExit->trigger();
        // Waits up to the QTRY default timeout for the window to be destroyed, which is when it
        // saves.
        QTRY_VERIFY(window.isNull());
        QFile prefs(config_.filePath("VexloPrefs"));
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        const QByteArray saved = prefs.readAll();
        // The stored NetStat entry keeps its place at the head of the file, and the window's
        // winLEFT entry follows it.
        QVERIFY(saved.startsWith("NetStat\n1\nwinLEFT\n"));
        QVERIFY(saved.contains("setupLEFT\n-1\n"));
    }

    // atOpening is whether help tags are on right after the start: only a stored false turns them
    // off, and OnTop does not change that.
    void helpTags_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<bool>("atOpening");
        QTest::newRow("switched off: the designed tags") << QByteArray("ShowToolTips\nfalse\nNetStat\n1\n") << false;
        QTest::newRow("switched on") << QByteArray("ShowToolTips\ntrue\nNetStat\n1\n") << true;
        QTest::newRow("nothing stored: on") << QByteArray("NetStat\n1\n") << true;
        QTest::newRow("floating, switched on") << QByteArray("OnTop\ntrue\nNetStat\n1\n") << true;
        QTest::newRow("floating, switched off") << QByteArray("OnTop\ntrue\nShowToolTips\nfalse\nNetStat\n1\n") << false;
    }

    void helpTags()
    {
        QFETCH(QByteArray, prefs);
        QFETCH(bool, atOpening);
        MeterWindow* w = start("/usr/bin/Vexlo", prefs);
        // The texts each control shows while tags are on; ALARM and CalUp differ from their
        // designed tags only by the final period, which lets the test tell the two states apart.
        const QList<QPair<QWidget*, QString>> shown = {
            {w->DROPbutton, "Set Range Drop Rate"},
            {w->PWRSbutton, "Toggles between Average or PEP value of Power serial data"},
            {w->PWRbutton, "Toggles between Average or PEP display of Forward Power LED's"},
            {w->PEAKbutton, "Toggles Peak-Hold LED On/Off"},
            {w->LEDbutton, "Toggles Vexlo LED's On/Off"},
            {w->ALARMbutton, "Toggle locking SWR Alarm On/Off"},
            {w->DECAYbutton, "Sets LED Decay Rate"},
            {w->SETUPbutton, "Open SETUP Window"},
            {w->SensorTypeText, "Sensor Description"},
            {w->StatusText, "Vexlo connection status"},
            {w->CalUpButton, "Adjust calibration of active sensor"},
            {w->CalDownButton, "Adjust calibration of active sensor"},
            {w->GroupBox4, "Toggle between two Sensors"},
            {w->RangeButtons[0], "Sets active sensor to 2W range"},
            {w->RangeButtons[1], "Sets active sensor to 20W range"},
            {w->RangeButtons[2], "Sets active sensor to 200W range"},
            {w->RangeButtons[3], "Sets active sensor to 2KW range"},
            {w->RangeButtons[4], "Sets active sensor to Autorange"},
        };
        // With tags off, the designed tags remain, and DROP has none; switching on then leads into
        // the same checks as the other rows.
        if (!atOpening) {
            // The designed tags stay.
            QCOMPARE(w->ALARMbutton->toolTip(), QStringLiteral("Toggle locking SWR Alarm On/Off."));
            QCOMPARE(w->CalUpButton->toolTip(), QStringLiteral("Adjust calibration of active sensor."));
            QCOMPARE(w->DROPbutton->toolTip(), QString());
            globals::SetToolTips(true);
        }
        for (const auto& [control, text] : shown)
            QCOMPARE(control->toolTip(), text);
        // These two controls carry no tag whether tags are on or off.
        QCOMPARE(w->S1Button->toolTip(), QString());
        QCOMPARE(w->FWDwatts->toolTip(), QString());

        // Switching off clears every listed tag, the designed ones included.
        globals::SetToolTips(false);
        for (const auto& [control, text] : shown)
            QCOMPARE(control->toolTip(), QString());
    }

    // With nothing stored the window manager places the window; a stored place is kept,
    // one off the screen is brought onto it (several screens: test_window_placement).
    void placement_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QPoint>("at"); // -1: as far right or down as the screen allows
        // No stored place: nothing moves the window, so WA_Moved stays false.
        QTest::newRow("first start") << QByteArray() << false << false << QPoint();
        QTest::newRow("first start, floating") << QByteArray() << true << false << QPoint();
        QTest::newRow("stored place") << QByteArray("winLEFT\n20\nwinTOP\n30\n") << false << true << QPoint(20, 30);
        QTest::newRow("stored place, floating") << QByteArray("winLEFT\n20\nwinTOP\n30\n") << true << true << QPoint(20, 30);
        // Negative coordinates are brought up to the screen's top-left corner.
        QTest::newRow("left of and above the screen") << QByteArray("winLEFT\n-30\nwinTOP\n-5\n") << false << true << QPoint(0, 0);
        // 99999 is far past any screen, so the window is pushed against the right and bottom
        // edges.
        QTest::newRow("beyond the screen") << QByteArray("winLEFT\n99999\nwinTOP\n99999\n") << false << true << QPoint(-1, -1);
        // A missing winTOP counts as 0.
        QTest::newRow("only the left stored") << QByteArray("winLEFT\n20\n") << false << true << QPoint(20, 0);
    }

    void placement()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, floating);
        QFETCH(bool, moved);
        QFETCH(QPoint, at);
        // The stored place, an optional OnTop entry and NetStat 1 are joined into one preferences
        // file.
        MeterWindow* w = start("/usr/bin/Vexlo", stored + (floating ? "OnTop\ntrue\n" : "") + "NetStat\n1\n");
        QVERIFY(w);
        QCOMPARE(w->isFloating(), floating);
        // Moving a window, even to (0,0), marks its place as chosen by the program.
        QCOMPARE(w->testAttribute(Qt::WA_Moved), moved);
        // Without a move the window manager places the window, so there is no position to compare.
        if (!moved)
            return;
        // The expected place is measured against the primary screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Brought onto the screen whole, frame included.
        const QSize frame = w->frameGeometry().size();
        // For example, a 1920×1080 screen with a 500×300 frame turns (-1, -1) into (1420, 780),
        // keeping the whole frame visible.
        const QPoint expected(at.x() < 0 ? screen.width() - frame.width() : at.x(),
                              at.y() < 0 ? screen.height() - frame.height() : at.y());
        // For a top-level widget pos() is the frame's top-left corner, matching the frame-based
        // expectation.
        QCOMPARE(w->pos(), expected);
    }

    void barPainter_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("colorSet");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("heldPosition"); // 0: no hold
        QTest::addColumn<int>("fillWidth");
        QTest::addColumn<int>("markerX");
        // The rows map positions to fill widths: FWD 2 → 1, 10 → 14, 50 → 79, 200 → 324 (the whole
        // bar), REF 100 → 161; positions of 1 or below fill nothing.
        QTest::newRow("empty") << "FWD" << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("position 1 fills nothing") << "FWD" << 0 << 1 << 0 << 0 << 0;
        QTest::newRow("position 2") << "FWD" << 0 << 2 << 0 << 1 << 0;
        QTest::newRow("half") << "REF" << 1 << 100 << 0 << 161 << 0;
        QTest::newRow("full") << "FWD" << 2 << 200 << 0 << 324 << 0;
        QTest::newRow("decayed below 0") << "FWD" << 0 << -5 << 0 << 0 << 0;
        // Holds draw a 5-column marker: hold 100 at column 156, 200 at 319, 2 at -3.
        QTest::newRow("held at 100") << "FWD" << 0 << 50 << 100 << 79 << 156;
        QTest::newRow("held at 4") << "REF" << 1 << 2 << 4 << 1 << 0;
        QTest::newRow("held at 2, half outside") << "FWD" << 2 << 0 << 2 << 0 << -3;
        QTest::newRow("held at 200") << "FWD" << 0 << 10 << 200 << 14 << 319;
        // SWR fills 21 columns a step: 3 → 63, 6 → 126, 16 → 336, which runs past the 324-column
        // bar and is cut at its edge.
        QTest::newRow("SWR step 6") << "SWR" << 0 << 6 << 0 << 126 << 0;
        QTest::newRow("SWR step 16, clipped") << "SWR" << 1 << 16 << 0 << 336 << 0;
        QTest::newRow("SWR gray") << "SWR" << 2 << 3 << 0 << 63 << 0;
        // Colour set 3 has no pictures, so neither fill nor marker is drawn, even with a hold.
        QTest::newRow("unknown colour set: empty bar only") << "FWD" << 3 << 150 << 100 << 0 << 0;
    }

    void barPainter()
    {
        QFETCH(QString, bar);
        QFETCH(int, colorSet);
        QFETCH(int, position);
        QFETCH(int, heldPosition);
        QFETCH(int, fillWidth);
        QFETCH(int, markerX);
        MeterWindow* w = start("/usr/bin/Vexlo", "NetStat\n1\n");
        // The painter first runs the decay ticks due by the clock: on a busy machine one
        // falls due between the opening and the paint, and lowers the bar by a step.
        w->decayTimer->setMode(platform::ModeTimer::Off);
        // The colour index 0, 1 or 2 picks a column of the picture table below; any other value
        // leaves only the empty bar.
        globals::m_BarColor = colorSet;
        Canvas* canvas = nullptr;
        const bool swr = bar == QLatin1String("SWR");
        // FWD and REF each keep their own position and hold globals; SWR has no hold, so its
        // marker column stays unused.
        if (bar == QLatin1String("FWD")) {
            canvas = w->myFWDprogress;
            globals::m_FWDprogress = position;
            globals::m_PeakHoldDisplay = heldPosition > 0;
            globals::m_peakHoldPos = heldPosition;
        } else if (bar == QLatin1String("REF")) {
            canvas = w->myREFprogress;
            globals::m_REFprogress = position;
            globals::m_REFPeakHoldDisplay = heldPosition > 0;
            globals::m_REFpeakHoldPos = heldPosition;
        } else {
            canvas = w->mySWRprogress;
            globals::m_SWRprogress = position;
        }
        globals::PaintBar(bar);

        // Both images are converted to ARGB32 so pixel() values compare directly, whatever the
        // pixmaps' native formats are.
        const QImage drawn = canvas->graphics().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage empty = pictures::progressbar().toImage().convertToFormat(QImage::Format_ARGB32);
        // Row 0 holds the FWD/REF fill pictures and row 1 the SWR ones, indexed by colour; the
        // bool swr selects the row.
        const QPixmap* sets[2][3] = {
            {&pictures::progressbar2(), &pictures::progressbar2grn(), &pictures::progressbar2gray()},
            {&pictures::progressbarSWRbl(), &pictures::progressbarSWRgrn(), &pictures::progressbarSWRgray()}};
        const QImage fill = colorSet <= 2 ? sets[swr][colorSet]->toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
        // The hold marker always comes from row 0, even when an SWR bar is being checked.
        const QImage marker = colorSet <= 2 ? sets[0][colorSet]->toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
        QCOMPARE(drawn.size(), QSize(324, 18));

        // Row 8 crosses the fill and the marker; rows 0 and 17 stay the empty bar's frame.
        for (int x = 0; x < 324; ++x) {
            // Each column starts as the empty bar; column 0 stays that way because the fill begins
            // at column 1.
            QRgb expected = empty.pixel(x, 8);
            // Fill column x is taken from the fill picture's column x-1, row 7, so with fillWidth
            // 1 only column 1 changes.
            if (x >= 1 && x <= fillWidth)
                expected = fill.pixel(x - 1, 7);
            // The marker covers columns markerX to markerX+4; at markerX -3 only columns 0 and 1
            // fall inside, taken from marker columns 3 and 4.
            if (heldPosition > 0 && colorSet <= 2 && x >= markerX && x < markerX + 5)
                expected = marker.pixel(x - markerX, 7);
            QVERIFY2(drawn.pixel(x, 8) == expected, qPrintable(QString("column %1").arg(x)));
            // The top and bottom rows must match the empty bar's frame in every column.
            QCOMPARE(drawn.pixel(x, 0), empty.pixel(x, 0));
            QCOMPARE(drawn.pixel(x, 17), empty.pixel(x, 17));
        }
    }

    void aClickBringsTheFloatingWindowForward_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("floating window") << true;
        QTest::newRow("document window") << false;
    }

    void aClickBringsTheFloatingWindowForward()
    {
        QFETCH(bool, floating);
        MeterWindow* w = start("/usr/bin/Vexlo", floating ? "OnTop\ntrue\nNetStat\n1\n" : "NetStat\n1\n");
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        // The other window must be active first, so that activation by the click below can be
        // observed.
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        // A press on the window itself, beside the controls.
        QTest::mouseClick(w->centralWidget(), Qt::LeftButton, {}, QPoint(460, 200));
        // Only the floating window brings itself forward on a press; with a document window the
        // other window keeps focus.
        if (floating)
            QTRY_COMPARE(QApplication::activeWindow(), w);
        else
            QCOMPARE(QApplication::activeWindow(), &other);
    }

    // All seven bar pictures must load, and the empty bar must match the 324×18 canvas that
    // barPainter checks.
    void barPicturesLoad()
    {
        for (const QPixmap* picture : {&pictures::progressbar(), &pictures::progressbar2(), &pictures::progressbar2grn(),
                                       &pictures::progressbar2gray(), &pictures::progressbarSWRbl(),
                                       &pictures::progressbarSWRgrn(), &pictures::progressbarSWRgray()})
            QVERIFY(!picture->isNull());
        QCOMPARE(pictures::progressbar().size(), QSize(324, 18));
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets and windows need.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"
