// Every button and key of the meter window sends its command to the meter.

#include "LinkSession.h"

#include "core/Ui.h"
#include "platform/ModeTimer.h"

#include <QPushButton>
#include <QRadioButton>

class CommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkSession> s_;

    // Performs one user action on the window: "click:NAME", "right:NAME", "range:N",
    // or "key:TEXT".
    void perform(const QString& action)
    {
        const QString what = action.section(u':', 0, 0);
        const QString arg = action.section(u':', 1);
        MeterWindow* w = s_->window;
        if (what == QLatin1String("click") || what == QLatin1String("right")) {
            auto* button = w->findChild<QAbstractButton*>(arg);
            QVERIFY2(button, qPrintable(arg));
            QTest::mouseClick(button, what == QLatin1String("click") ? Qt::LeftButton : Qt::RightButton);
        } else if (what == QLatin1String("ctrlclick")) {
            QTest::mouseClick(w->findChild<QAbstractButton*>(arg), Qt::LeftButton, Qt::ControlModifier);
        } else if (what == QLatin1String("range")) {
            QRadioButton* button = w->RangeButtons[arg.toInt()];
            ui::setRadioValue(button, false);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        } else if (what == QLatin1String("key")) {
            QTest::keyClicks(w, arg);
        }
    }

private slots:
    void initTestCase()
    {
        s_ = std::make_unique<LinkSession>(SessionOptions{.silentMeter = true});
        s_->window->Timer1->setMode(platform::ModeTimer::Off); // no probes in between
        s_->window->activateWindow();
    }

    void cleanupTestCase() { s_.reset(); }

    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("sensorType");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("decay");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<int>("decayAfter");

        auto row = [](const char* name, const char* action, QByteArray sent, const char* sensor = "0",
                      bool alarm = false, int drop = 7, int decay = 4, int dropAfter = -1, int decayAfter = -1) {
            QTest::newRow(name) << QString::fromLatin1(action) << QString::fromLatin1(sensor) << alarm << drop << decay
                                << sent << (dropAfter < 0 ? drop : dropAfter) << (decayAfter < 0 ? decay : decayAfter);
        };
        row("DROP steps 7 to 8", "click:DROPbutton", "8", "0", false, 7, 4, 8);
        row("DROP wraps 9 to 7", "click:DROPbutton", "7", "0", false, 9, 4, 7);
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
        row("2W, 200 W sensor", "range:0", "1", "0");
        row("20W, 200 W sensor", "range:1", "2", "0");
        row("200W, 200 W sensor", "range:2", "3", "0");
        row("2KW, 200 W sensor", "range:3", "3", "2");
        row("AUTO, 200 W sensor", "range:4", "0", "2");
        row("2W, 2 kW sensor", "range:0", "1", "1");
        row("20W, 2 kW sensor", "range:1", "1", "1");
        row("200W, 2 kW sensor", "range:2", "2", "1");
        row("2KW, 2 kW sensor", "range:3", "3", "1");
        row("20W before any status", "range:1", "2", "");
        row("key D", "key:D", "8", "0", false, 7, 4, 8);
        row("key d wraps 9", "key:d", "7", "0", false, 9, 4, 7);
        row("key D above range sets 7", "key:D", "7", "0", false, 12, 4, 7);
        row("key C", "key:C", "6", "0", false, 7, 5, 7, 6);
        row("key c wraps", "key:c", "4", "0", false, 7, 6, 7, 4);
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

    void commands()
    {
        QFETCH(QString, action);
        QFETCH(QString, sensorType);
        QFETCH(bool, alarm);
        QFETCH(int, drop);
        QFETCH(int, decay);
        QFETCH(QByteArray, sent);
        QFETCH(int, dropAfter);
        QFETCH(int, decayAfter);

        globals::m_SensorType = sensorType;
        globals::m_Alarm = alarm;
        globals::m_DROPcnt = drop;
        globals::m_DECAYcnt = decay;
        s_->meter.clearReceived();
        perform(action);
        // A marker that no action sends tells when everything before it has arrived.
        globals::Send("Z");
        QVERIFY(s_->meter.waitForReceived("Z"));
        QCOMPARE(s_->meter.received(), sent + "Z");
        QCOMPARE(globals::m_DROPcnt, dropAfter);
        QCOMPARE(globals::m_DECAYcnt, decayAfter);
        globals::m_Alarm = false;
    }

    void buttonsSetByTheMeterSendNothing()
    {
        globals::m_Connected = true;
        s_->meter.clearReceived();
        LinkSession::feed("I0311012;I0200011;I0210012;");
        globals::Send("Z");
        QVERIFY(s_->meter.waitForReceived("Z"));
        QCOMPARE(s_->meter.received(), QByteArray("Z"));
        QVERIFY(s_->window->RangeButtons[4]->isChecked());
    }
};

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
