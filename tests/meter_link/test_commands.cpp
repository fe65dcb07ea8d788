// Every button and key of the meter window sends its command to the meter, in both
// window styles; keys outside the key map and clicks on lit radio buttons send nothing.

#include "LinkSession.h"

#include "core/Ui.h"
#include "platform/ModeTimer.h"

#include <QPushButton>
#include <QRadioButton>

// Drives the meter window through clicks and keystrokes and checks the bytes the fake meter
// receives, along with the drop and decay counters in globals. Most cases share one LinkSession in
// s_, rebuilt only when a case needs the other window style. The data tables list every
// document-style row before every floating-style row, so a session is rebuilt about once per
// table. Each case sets globals, flushes earlier traffic with sentSinceLastLook, performs its
// action, and then flushes again to get only what that action sent. light puts the radio buttons
// into a state as the meter would, so clicks and keys start from a known check pattern. The
// Qt::Key metatype lets keys_data carry keys as a data column.
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// The radio buttons as "2W 20W 200W 2KW AUTO S1 S2", one digit each.
QString litButtons(MeterWindow* w)
{
    // Builds one character per entry of RangeButtons, in order, followed by S1 and S2. With the
    // five range buttons named in the comment above, that makes seven digits.
    QString lit;
    for (QRadioButton* b : w->RangeButtons)
        lit += b->isChecked() ? u'1' : u'0';
    lit += w->S1Button->isChecked() ? u'1' : u'0';
    lit += w->S2Button->isChecked() ? u'1' : u'0';
    return lit;
}

// Sets the radio buttons as a status record would, sending nothing.
void light(MeterWindow* w, const QString& lit)
{
    // Raised only while these buttons are being set, and lowered before returning, so a case's own
    // clicks afterwards run with the flag off.
    globals::m_SetExternal = true;
    for (std::size_t i = 0; i < w->RangeButtons.size(); ++i)
        ui::setRadioValue(w->RangeButtons[i], lit[qsizetype(i)] == u'1');
    // S1 and S2 read fixed positions 5 and 6, so lit must have at least seven characters, laid out
    // as litButtons writes them.
    ui::setRadioValue(w->S1Button, lit[5] == u'1');
    ui::setRadioValue(w->S2Button, lit[6] == u'1');
    globals::m_SetExternal = false;
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkSession> s_;

    // The session of the style a case needs; the cases of one style run together.
    MeterWindow* window(bool floating)
    {
        // The session is rebuilt when there is none or when the current one is the other style.
        // Otherwise the same window, meter and focus carry over from the previous case.
        if (!s_ || s_->window->isFloating() != floating) {
            // Resetting before make_unique destroys the old session first, so two sessions never
            // exist at once.
            s_.reset();
            s_ = std::make_unique<LinkSession>(SessionOptions{.floating = floating, .silentMeter = true});
            // With polling off, the bytes the meter receives come only from the case's action and
            // the Z markers.
            s_->window->Timer1->setMode(platform::ModeTimer::Off); // no probes in between
            s_->window->activateWindow();
        }
        // Runs even when the session is reused, because earlier cases may have moved the focus. On
        // a timeout it only warns, so the key checks that follow are the ones that fail.
        if (!QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == s_->window->windowHandle(); }, 5000))
            qWarning("the meter window did not become the focus window");
        return s_->window;
    }

    // Everything sent since the last call. A marker that no action sends, "Z", tells
    // when all of it has arrived.
    QByteArray sentSinceLastLook()
    {
        // Counts the markers already received and expects one more. For example, with no Z
        // received yet, it waits until one Z has arrived.
        const qsizetype markers = s_->meter.received().count('Z') + 1;
        // The marker goes out through the same global send as the window's commands, so its
        // arrival is taken to mean everything sent before it has arrived too.
        globals::Send("Z");
        if (!QTest::qWaitFor([&] { return s_->meter.received().count('Z') >= markers; }, 5000))
            return "(marker lost)";
        QByteArray sent = s_->meter.received();
        // Clearing is what limits the next call to bytes sent after this one.
        s_->meter.clearReceived();
        // Strips every Z, so the result is right only while no action under test itself sends Z.
        return sent.replace("Z", "");
    }

    // Performs one user action on the window: "click:NAME", "right:NAME", "range:N",
    // or "key:TEXT".
    void perform(const QString& action)
    {
        // The action splits at the first colon and arg keeps the rest, so "key:xyz" types three
        // characters and "key:+" types a plus sign.
        const QString what = action.section(u':', 0, 0);
        const QString arg = action.section(u':', 1);
        MeterWindow* w = s_->window;
        if (what == QLatin1String("click") || what == QLatin1String("right")) {
            // Looks the button up by object name, for example "DROPbutton".
            auto* button = w->findChild<QAbstractButton*>(arg);
            QVERIFY2(button, qPrintable(arg));
            QTest::mouseClick(button, what == QLatin1String("click") ? Qt::LeftButton : Qt::RightButton);
        } else if (what == QLatin1String("ctrlclick")) {
            QTest::mouseClick(w->findChild<QAbstractButton*>(arg), Qt::LeftButton, Qt::ControlModifier);
        } else if (what == QLatin1String("range")) {
            // The argument is an index into RangeButtons: 0 is 2W and 4 is AUTO.
            QRadioButton* button = w->RangeButtons[arg.toInt()];
            // Unchecked first, because a click on a button that is already lit sends nothing, as
            // radioClicks shows.
            ui::setRadioValue(button, false);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        } else if (what == QLatin1String("key")) {
            // Types each character of arg as its own key press on the window. "xyz" is three
            // presses.
            QTest::keyClicks(w, arg);
        }
    }

private slots:
    // Destroys the shared session before the application shuts down.
    void cleanupTestCase() { s_.reset(); }

    void commands_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("sensorType");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("decay");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<int>("decayAfter");

        // The row lambda captures floating by reference, so each row takes whichever style the
        // loop below has set.
        bool floating = false;
        // Defaults: sensor "0", no alarm, drop 7, decay 4. An after value of -1 means the counter
        // must come out unchanged.
        auto row = [&floating](const char* name, const char* action, QByteArray sent, const char* sensor = "0",
                      bool alarm = false, int drop = 7, int decay = 4, int dropAfter = -1, int decayAfter = -1) {
            QTest::addRow("%s, %s", floating ? "floating" : "document", name)
                << floating << QString::fromLatin1(action) << QString::fromLatin1(sensor) << alarm << drop << decay
                << sent << (dropAfter < 0 ? drop : dropAfter) << (decayAfter < 0 ? decay : decayAfter);
        };
        // Every row is added once for the document style and once for the floating style.
        for (bool style : {false, true}) {
            floating = style;
            // Traced: DROPbutton with m_DROPcnt 7 sends "8" and leaves the counter at 8. From 9 it
            // goes back to 7.
            row("DROP steps 7 to 8", "click:DROPbutton", "8", "0", false, 7, 4, 8);
            row("DROP wraps 9 to 7", "click:DROPbutton", "7", "0", false, 9, 4, 7);
            // Unlike the D key at 12 (which sends "7", see below), the button at 12 simply steps
            // to 13.
            row("DROP only wraps at 10", "click:DROPbutton", "13", "0", false, 12, 4, 13);
            row("DECAY steps 4 to 5", "click:DECAYbutton", "5", "0", false, 7, 4, 7, 5);
            row("DECAY wraps 6 to 4", "click:DECAYbutton", "4", "0", false, 7, 6, 7, 4);
            row("PWR(led)", "click:PWRbutton", "M");
            row("PWR(ser)", "click:PWRSbutton", "N");
            row("PEAK", "click:PEAKbutton", "P");
            row("LED", "click:LEDbutton", "L");
            row("ALARM switches", "click:ALARMbutton", "A");
            row("ALARM clears a tripped alarm", "click:ALARMbutton", "C", "0", true);
            row("CAL +", "click:CalUpButton", "+");
            row("CAL -", "click:CalDownButton", "-");
            row("CAL + contextual", "right:CalUpButton", ">");
            row("CAL - contextual", "right:CalDownButton", "<");
            row("CAL + control click", "ctrlclick:CalUpButton", ">");
            row("S1", "click:S1Button", "O");
            row("S2", "click:S2Button", "O");
            // The range command depends on the sensor type. With sensor "0", 2W, 20W and 200W send
            // 1, 2 and 3. With sensor "2", 2KW sends 3 and AUTO sends 0. With sensor "1", both 2W
            // and 20W send 1.
            row("2W, 200 W sensor", "range:0", "1", "0");
            row("20W, 200 W sensor", "range:1", "2", "0");
            row("200W, 200 W sensor", "range:2", "3", "0");
            row("2KW, 200 W sensor", "range:3", "3", "2");
            row("AUTO, 200 W sensor", "range:4", "0", "2");
            row("2W, 2 kW sensor", "range:0", "1", "1");
            row("20W, 2 kW sensor", "range:1", "1", "1");
            row("200W, 2 kW sensor", "range:2", "2", "1");
            row("2KW, 2 kW sensor", "range:3", "3", "1");
            // An empty sensor type, as before any status has been received, still maps 20W to "2".
            row("20W before any status", "range:1", "2", "");
            row("key D", "key:D", "8", "0", false, 7, 4, 8);
            row("key d wraps 9", "key:d", "7", "0", false, 9, 4, 7);
            row("key D above range sets 7", "key:D", "7", "0", false, 12, 4, 7);
            row("key C", "key:C", "6", "0", false, 7, 5, 7, 6);
            row("key c wraps", "key:c", "4", "0", false, 7, 6, 7, 4);
            // One key press, two command bytes.
            row("key P sends both power modes", "key:P", "MN");
            row("key E is peak hold", "key:e", "P");
            row("key L", "key:l", "L");
            row("key A even during an alarm", "key:a", "A", "0", true);
            row("key 0 autorange", "key:0", "0");
            row("key 1 unmapped", "key:1", "1", "1");
            row("key 2", "key:2", "2");
            row("key 3", "key:3", "3");
            row("key O switches sensors", "key:o", "O");
            row("key +", "key:+", "+");
            row("key -", "key:-", "-");
            row("other keys send nothing", "key:xyz", "");
        }
    }

    void commands()
    {
        QFETCH(bool, floating);
        QFETCH(QString, action);
        QFETCH(QString, sensorType);
        QFETCH(bool, alarm);
        QFETCH(int, drop);
        QFETCH(int, decay);
        QFETCH(QByteArray, sent);
        QFETCH(int, dropAfter);
        QFETCH(int, decayAfter);

        // The globals are set before the window is fetched, so both a reused session and a newly
        // built one see this case's values.
        globals::m_SensorType = sensorType;
        globals::m_Alarm = alarm;
        globals::m_DROPcnt = drop;
        globals::m_DECAYcnt = decay;
        window(floating);
        // Throws away whatever is still pending from earlier cases.
        sentSinceLastLook();
        perform(action);
        QCOMPARE(sentSinceLastLook(), sent);
        QCOMPARE(globals::m_DROPcnt, dropAfter);
        QCOMPARE(globals::m_DECAYcnt, decayAfter);
        // radioClicks and keys never set m_Alarm, so it has to be cleared here to keep an alarm
        // row from reaching them.
        globals::m_Alarm = false;
    }

    void buttonsSetByTheMeterSendNothing()
    {
        window(false);
        // Marked connected before the records are fed, and left that way for the cases after this
        // one.
        globals::m_Connected = true;
        sentSinceLastLook();
        // These records arrive as if from the meter. Buttons they light must send no commands
        // back.
        LinkSession::feed("I0311012;I0200011;I0210012;");
        QCOMPARE(sentSinceLastLook(), QByteArray());
        QVERIFY(s_->window->RangeButtons[4]->isChecked());
    }

    // A click turns a radio button on, never off; the arrow keys on the clicked
    // button, which now has the focus, change nothing and send nothing.
    void radioClicks_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QString>("button");
        // The same seven-digit layout that litButtons and light use.
        QTest::addColumn<QString>("litBefore"); // 2W 20W 200W 2KW AUTO S1 S2
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("litAfter");
        for (bool floating : {false, true}) {
            const char* style = floating ? "floating" : "document";
            QTest::addRow("%s, lit AUTO alone in its parent stays lit", style) << floating << "AUTO" << "0010110" << QByteArray() << "0010110";
            QTest::addRow("%s, AUTO turns on", style) << floating << "AUTO" << "0010010" << QByteArray("0") << "0010110";
            QTest::addRow("%s, lit 200W stays lit", style) << floating << "200W" << "0010110" << QByteArray() << "0010110";
            // Traced: from 200W, AUTO and S1 lit, a click on 2KW sends "3". 200W goes off and AUTO
            // stays lit, giving 0001110.
            QTest::addRow("%s, 2KW turns on, AUTO stays", style) << floating << "2KW" << "0010110" << QByteArray("3") << "0001110";
            QTest::addRow("%s, a range beside AUTO alone", style) << floating << "2W" << "0000110" << QByteArray("1") << "1000110";
            QTest::addRow("%s, first range of a run", style) << floating << "20W" << "0000000" << QByteArray("2") << "0100000";
            QTest::addRow("%s, lit S1 stays lit", style) << floating << "S1" << "0010110" << QByteArray() << "0010110";
            QTest::addRow("%s, S2 turns on", style) << floating << "S2" << "0010110" << QByteArray("O") << "0010101";
            // S2 still sends "O" even when neither sensor button is lit.
            QTest::addRow("%s, S2 with no sensor lit", style) << floating << "S2" << "0010000" << QByteArray("O") << "0010001";
        }
    }

    void radioClicks()
    {
        QFETCH(bool, floating);
        QFETCH(QString, button);
        QFETCH(QString, litBefore);
        QFETCH(QByteArray, sent);
        QFETCH(QString, litAfter);
        MeterWindow* w = window(floating);
        // Sensor "0" selects the 200 W mapping for the range commands.
        globals::m_SensorType = QStringLiteral("0");
        // Lit before the flush, so the flush also clears anything this step might have sent.
        light(w, litBefore);
        sentSinceLastLook();

        // S1 and S2 are matched by name. Any other name is matched against the range buttons'
        // captions by the loop below.
        QRadioButton* target = button == QLatin1String("S1") ? w->S1Button
            : button == QLatin1String("S2")                   ? w->S2Button
                                                              : nullptr;
        for (QRadioButton* range : w->RangeButtons) {
            if (range->text() == button)
                target = range;
        }
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        QCOMPARE(sentSinceLastLook(), sent);
        QCOMPARE(litButtons(w), litAfter);

        // The click is expected to give the clicked button the focus, so the arrow keys below go
        // to it.
        QCOMPARE(QApplication::focusWidget(), target);
        for (Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(static_cast<QWidget*>(nullptr), arrow); // to the focus, as typed
        QCOMPARE(sentSinceLastLook(), QByteArray());
        QCOMPARE(litButtons(w), litAfter);
    }

    // At start-up the focus lands on the first range button; the meter then lights
    // 200W. Arrows that reach the lit button would move the check on.
    void arrowsAtStartUp()
    {
        // Dropping the shared session forces a new window, so the focus is in its start-up state.
        s_.reset();
        MeterWindow* w = window(false);
        QCOMPARE(QApplication::focusWidget(), w->RangeButtons[0]);
        // Lights 200W and AUTO. The focus stays on 2W.
        light(w, QStringLiteral("0010010"));
        sentSinceLastLook();
        // Three steps right and three back left would pass the lit 200W if the arrows moved
        // between buttons. The test expects no change in the check and the focus back on 2W.
        for (Qt::Key arrow : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
            QTest::keyClick(static_cast<QWidget*>(nullptr), arrow);
        QCOMPARE(sentSinceLastLook(), QByteArray());
        QCOMPARE(litButtons(w), QStringLiteral("0010010"));
        QCOMPARE(QApplication::focusWidget(), w->RangeButtons[0]);
    }

    // Only the fourteen keys of the key map act, whichever control has the focus: the
    // lit radio buttons, an unlit one, a push button, or none.
    void keys_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QByteArray>("sent");
        for (bool floating : {false, true}) {
            const char* style = floating ? "floating" : "document";
            auto row = [&](const char* name, Qt::Key key, const char* sent) {
                QTest::addRow("%s, %s", style, name) << floating << key << QByteArray(sent);
            };
            // Twelve navigation and editing keys, none of which may send anything.
            for (auto [name, key] : {std::pair{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
                     {"Down", Qt::Key_Down}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
                     {"PageDown", Qt::Key_PageDown}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},
                     {"Escape", Qt::Key_Escape}, {"Backspace", Qt::Key_Backspace}, {"F1", Qt::Key_F1}})
                row(name, key, "");
            row("Space", Qt::Key_Space, "");
            row("Tab moves the focus only", Qt::Key_Tab, "");
            row("Backtab moves the focus only", Qt::Key_Backtab, "");
            row("m", Qt::Key_M, "");
            row("n", Qt::Key_N, "");
            row("z", Qt::Key_Z, "");
            row("i", Qt::Key_I, "");
            row("v", Qt::Key_V, "");
            row("4", Qt::Key_4, "");
            row("9", Qt::Key_9, "");
            row("<", Qt::Key_Less, "");
            row(">", Qt::Key_Greater, "");
            row("0 autorange", Qt::Key_0, "0");
            row("3 range", Qt::Key_3, "3");
            row("o switches sensors", Qt::Key_O, "O");
            row("+", Qt::Key_Plus, "+");
            row("-", Qt::Key_Minus, "-");
            row("e peak hold", Qt::Key_E, "P");
            row("l LEDs", Qt::Key_L, "L");
            row("a alarm", Qt::Key_A, "A");
            row("p power modes", Qt::Key_P, "MN");
            // Traced with the counters that keys() resets before each press: drop 7 gives "8" and
            // decay 4 gives "5".
            row("d drop rate", Qt::Key_D, "8");
            row("c decay rate", Qt::Key_C, "5");
        }
    }

    void keys()
    {
        QFETCH(bool, floating);
        QFETCH(Qt::Key, key);
        QFETCH(QByteArray, sent);
        MeterWindow* w = window(floating);
        const QString lit = QStringLiteral("0010110"); // 200W, AUTO, S1
        // Tab and Backtab are expected to move the focus to another widget inside the window
        // instead of leaving it in place.
        const bool focusKey = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        // Seven places for the focus, each tried in turn with the same key.
        const std::pair<const char*, QWidget*> focusOn[] = {
            {"lit 200W", w->RangeButtons[2]}, {"lit AUTO", w->RangeButtons[4]}, {"lit S1", w->S1Button},
            {"unlit 2KW", w->RangeButtons[3]}, {"unlit S2", w->S2Button}, {"DROP", w->DROPbutton},
            {"no control", nullptr}};
        for (const auto& [where, control] : focusOn) {
            // The counters, sensor type and lit buttons are reset for every place, because d and c
            // change the counters and a key could change the check.
            globals::m_DROPcnt = 7;
            globals::m_DECAYcnt = 4;
            globals::m_SensorType = QStringLiteral("0");
            light(w, lit);
            // With no control given, whatever has the focus loses it, so the key goes to no
            // widget.
            if (control)
                control->setFocus(Qt::OtherFocusReason);
            else if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
            QCOMPARE(QApplication::focusWidget(), control);
            sentSinceLastLook();

            QTest::keyClick(static_cast<QWidget*>(nullptr), key, Qt::NoModifier); // to the focus, as typed
            QVERIFY2(sentSinceLastLook() == sent, where);
            QVERIFY2(litButtons(w) == lit, where);
            if (focusKey)
                QVERIFY2(QApplication::focusWidget() != control && w->isAncestorOf(QApplication::focusWidget()), where);
            else
                QVERIFY2(QApplication::focusWidget() == control, where);
        }
    }

    // The "S" key and the SETUP button open and close the setup window; only the
    // document window keeps it as its own.
    void setupKeyAndButton_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("document") << false;
        QTest::newRow("floating") << true;
    }

    void setupKeyAndButton()
    {
        QFETCH(bool, floating);
        MeterWindow* w = window(floating);
        // The hooks are restored at the end, before any comparison. A failing QCOMPARE returns
        // early and would otherwise leave these lambdas in place for the tests after this one.
        const windows::Hooks saved = windows::hooks();
        QList<QWidget*> shownWithin;
        int closes = 0;
        windows::hooks().showSetup = [&](QWidget* parent) { shownWithin << parent; };
        windows::hooks().closeSetup = [&] { ++closes; };

        // Setup is closed: the S key shows it. Its parent is the window in the document style and
        // null in the floating style.
        globals::mOpen = false;
        QTest::keyClick(w, Qt::Key_S, Qt::NoModifier);
        // Setup is open: Shift+S closes it, and the SETUP button below shows it again with a null
        // parent.
        globals::mOpen = true;
        QTest::keyClick(w, Qt::Key_S, Qt::ShiftModifier);
        QTest::mouseClick(w->SETUPbutton, Qt::LeftButton); // open: shown again, not closed
        globals::mOpen = false;
        windows::hooks() = saved;

        // Expected result in the document style: shown within w, then shown with a null parent,
        // and closed once.
        QCOMPARE(shownWithin, (QList<QWidget*>{floating ? nullptr : w, nullptr}));
        QCOMPARE(closes, 1);
        QCOMPARE(sentSinceLastLook(), QByteArray());
    }
};

// Runs the private slots in the order they are declared. Since the cases share s_, each one starts
// from the session the one before it left.
QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
