// The keyer display setup window, opened as the setup window's hidden button opens it,
// with the keyer link on through the test seam: loopback UDP plays the router (one
// datagram per command) or a pseudo-terminal plays the keyer.

#include "Artefact.h"
#include "KeyerFixture.h"
#include "TextFit.h"

#include "core/Windows.h"
#include "keyer_window/MK2DisplaySetup.h"
#include "platform/ModeTimer.h"
#include "setup_window/SetupWin.h"
#include "setup_window/SetupWindows.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

SetupWindow* openSetup()
{
    windows::hooks().showSetup(nullptr);
    return dynamic_cast<SetupWindow*>(windows::hooks().setupWindow());
}

// The keyer window as the setup window's hidden button opens it.
MK2DisplaySetup* openKeyerWindow()
{
    SetupWindow* setup = openSetup();
    if (!setup)
        return nullptr;
    setup->uHsetupbutton_Action();
    MK2DisplaySetup* window = MK2DisplaySetup::openInstance();
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

// The link on through the router, and the keyer window open (nullptr when it is not).
struct WindowOnRouter {
    explicit WindowOnRouter(const SessionOptions& options = {})
        : session(options)
    {
        if (session.onRouter(router))
            window = openKeyerWindow();
    }
    KeyerSession session;
    LoopbackRouter router;
    MK2DisplaySetup* window = nullptr;
};

// Types `text` over what the field holds; the field keeps the focus.
void typeInto(QLineEdit* field, const QString& text)
{
    field->activateWindow();
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Moves the focus out of a welcome field, as a click elsewhere in the window would.
void leaveField(MK2DisplaySetup* window)
{
    window->microKeyer2Contrast->setFocus(Qt::MouseFocusReason);
}

// Waits for `n` datagrams, then a little more to see that no others follow.
QList<QByteArray> takeDatagrams(LoopbackRouter& router, qsizetype n)
{
    if (n > 0)
        router.waitForDatagrams(n);
    QTest::qWait(30);
    const QList<QByteArray> taken = router.datagrams();
    router.clear();
    return taken;
}

} // namespace

class KeyerDisplayWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setup_window::install(); }

    void cleanup()
    {
        if (MK2DisplaySetup* window = MK2DisplaySetup::openInstance())
            window->close();
        setup_window::close();
        QTest::qWait(1);
    }

    // A normal start: the button stays hidden, and even the window opened behind its
    // back sends nothing, since the link is off.
    void linkOffInANormalStart()
    {
        uH::resetToStartValues();
        LinkSession s;
        QVERIFY(s.waitForLinkUp());
        QVERIFY(!globals::m_uH);
        SetupWindow* setup = openSetup();
        QVERIFY(setup);
        QVERIFY(setup->isVisible());
        QVERIFY(setup->uHsetupbutton->isHidden());
        QVERIFY(!MK2DisplaySetup::openInstance());

        const qsizetype meterBytes = s.meter.received().size();
        setup->uHsetupbutton_Action();
        MK2DisplaySetup* window = MK2DisplaySetup::openInstance();
        QVERIFY(window);
        QTest::mouseClick(window->Line1Button[3], Qt::LeftButton);
        QTest::mouseClick(window->BevelButton2, Qt::LeftButton);
        QVERIFY(!s.window->uHSerial->isOpen());
        QCOMPARE(s.window->UDPClient->state(), QAbstractSocket::UnconnectedState);
        // Only the meter's own polls went to Serial1: no frame byte.
        for (char c : s.meter.received().mid(meterBytes))
            QVERIFY(!(quint8(c) & 0x80));
        window->close();
        uH::resetToStartValues();
    }

    // The first opening of a run: the designed window, nothing sent; its texts fit.
    void firstOpening()
    {
        WindowOnRouter on;
        MK2DisplaySetup* window = on.window;
        QVERIFY(window);
        LoopbackRouter& router = on.router;
        QCOMPARE(window->windowTitle(), QStringLiteral("micro KEYER II Setup"));
        QCOMPARE(window->size(), QSize(501, 463));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));

        for (int i = 0; i < MK2DisplaySetup::lineFunctions; ++i) {
            QCOMPARE(window->Line1Button[i]->isChecked(), i == 1);
            QCOMPARE(window->Line2Button[i]->isChecked(), i == 1);
        }
        QVERIFY(window->UTCclockLine[0]->isChecked());
        QCOMPARE(window->microKeyer2Contrast->value(), 5);
        QCOMPARE(window->microKeyer2Brightness->value(), 22);
        // The designed text is two characters over the field's limit of 16.
        QCOMPARE(window->WelcomeMessage[0]->text(), QStringLiteral("connected to Vex"));
        QCOMPARE(window->WelcomeMessage[1]->text(), QString());
        QCOMPARE(window->WelcomeMessage[0]->maxLength(), 16);
        for (int k = 1; k <= 27; ++k) {
            auto* covered = window->findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(k));
            QVERIFY(covered);
            QCOMPARE(covered->isChecked(), k == 14);
        }
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("Canvas1")));
        QCOMPARE(window->StaticText[12]->text(), QStringLiteral("Serial number (CW Mode)"));
        QCOMPARE(window->GroupBox4->title(), QStringLiteral("Welcome Messages"));
        QCOMPARE(window->BevelButton1->focusPolicy(), Qt::NoFocus);

        QCOMPARE(takeDatagrams(router, 0), QList<QByteArray>{});
        QCOMPARE(uH::microKeyer2Line1Message, QString());

        // The same instance while it is open.
        QCOMPARE(openKeyerWindow(), window);

        const QStringList misfits = textfit::offenders(window);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
        saveArtefact(window, QStringLiteral("MK2DisplaySetup"));
    }

    // Each control, one after the other, and the commands it sends.
    void controlsOnTheWire()
    {
        WindowOnRouter on;
        MK2DisplaySetup* w = on.window;
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        LoopbackRouter& router = on.router;

        // The welcome fields, once the sliders stand at contrast 2 and brightness 25.
        auto leave = [&](int field) {
            return [&, field] {
                w->WelcomeMessage[field]->setFocus(Qt::MouseFocusReason);
                leaveField(w);
            };
        };
        auto typeAndLeave = [&](int field, const char* text) {
            return [&, field, text] {
                typeInto(w->WelcomeMessage[field], QString::fromLatin1(text));
                leaveField(w);
            };
        };
        auto texts = [](const QByteArray& line1, const QByteArray& line2) {
            return QList<QByteArray>{
                applySettings(hex("02 19 01 01 DF FF FA FF 00 00 FF FF 50")), showLine(0, line1), showLine(1, line2)};
        };

        const struct {
            const char* name;
            std::function<void()> act;
            QList<QByteArray> commands;
        } steps[] = {
            {"line 1 on TX data", [&] { QTest::mouseClick(w->Line1Button[3], Qt::LeftButton); },
                {applySettings(hex("08 16 03 01 DF FF FA FF FF FF 00 00 50")), showLine(0, ""), showLine(1, ""),
                    restoreLine(0)}},
            {"line 2 on Empty line", [&] { QTest::mouseClick(w->Line2Button[0], Qt::LeftButton); },
                {applySettings(hex("08 16 03 00 DF FF FA FF FF FF FF FF 50")), showLine(0, ""), showLine(1, ""),
                    restoreLine(0), restoreLine(1)}},
            {"both back on the welcome message",
                [&] {
                    QTest::mouseClick(w->Line1Button[1], Qt::LeftButton);
                    QTest::mouseClick(w->Line2Button[1], Qt::LeftButton);
                },
                {applySettings(hex("08 16 01 00 DF FF FA FF FF FF FF FF 50")), showLine(0, ""), showLine(1, ""),
                    restoreLine(1), applySettings(designedTail), showLine(0, ""), showLine(1, "")}},
            {"contrast to 12", [&] { w->microKeyer2Contrast->setValue(12); },
                {applySettings(hex("01 16 01 01 DF FF FA FF 00 00 FF FF 50")), showLine(0, ""), showLine(1, "")}},
            {"contrast one step down by key",
                [&] {
                    w->microKeyer2Contrast->setFocus();
                    QTest::keyClick(w->microKeyer2Contrast, Qt::Key_Left);
                },
                {applySettings(hex("02 16 01 01 DF FF FA FF 00 00 FF FF 50")), showLine(0, ""), showLine(1, "")}},
            {"brightness to 25", [&] { w->microKeyer2Brightness->setValue(25); },
                {applySettings(hex("02 19 01 01 DF FF FA FF 00 00 FF FF 50")), showLine(0, ""), showLine(1, "")}},
            {"untouched first field left: its text goes out (the module's starts empty)", leave(0),
                texts("connected to Vex", "")},
            {"left again unchanged: nothing", leave(0), {}},
            {"typed into the second field, then left", typeAndLeave(1, "de test"), texts("connected to Vex", "de test")},
            {"only the letter case changed: sent", typeAndLeave(1, "DE TEST"), texts("connected to Vex", "DE TEST")},
            {"more than 16 typed: the field keeps 16", typeAndLeave(1, "ABCDEFGHIJKLMNOPQRST"),
                texts("connected to Vex", "ABCDEFGHIJKLMNOP")},
        };
        for (const auto& step : steps) {
            step.act();
            QCOMPARE(takeDatagrams(router, step.commands.size()), routerDatagrams(step.commands));
        }
        QCOMPARE(uH::microKeyer2Line2Message, QStringLiteral("ABCDEFGHIJKLMNOP"));
        QCOMPARE(w->clockLine(), 0);
    }

    // The clock line switches the clock timer of the meter window in use and sends the
    // settings again; choosing a line column leaves the clock alone.
    void clockLine_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::newRow("document meter window") << false;
        QTest::newRow("floating meter window") << true;
    }
    void clockLine()
    {
        QFETCH(bool, floating);
        WindowOnRouter on({.floating = floating});
        MK2DisplaySetup* w = on.window;
        QVERIFY(w);
        QCOMPARE(on.session.window->isFloating(), floating);
        LoopbackRouter& router = on.router;
        platform::ModeTimer* clock = on.session.window->uHutcTimer;
        const QList<QByteArray> settings = {applySettings(designedTail), showLine(0, ""), showLine(1, "")};

        QTest::mouseClick(w->UTCclockLine[2], Qt::LeftButton);
        QCOMPARE(uH::utcSelection, uH::Integer(2));
        QCOMPARE(clock->mode(), int(platform::ModeTimer::Multiple));
        QCOMPARE(clock->period(), 1000);
        QCOMPARE(takeDatagrams(router, 3).mid(0, 3), routerDatagrams(settings));

        QTest::mouseClick(w->Line1Button[0], Qt::LeftButton);
        QVERIFY(w->UTCclockLine[2]->isChecked());
        QCOMPARE(clock->mode(), int(platform::ModeTimer::Multiple));

        QTest::mouseClick(w->UTCclockLine[0], Qt::LeftButton);
        QCOMPARE(uH::utcSelection, uH::Integer(0));
        QCOMPARE(clock->mode(), int(platform::ModeTimer::Off));
        router.clear();
        QTest::mouseClick(w->UTCclockLine[0], Qt::LeftButton);
        QVERIFY(router.waitForDatagrams(3));
        QCOMPARE(router.datagrams().at(0),
            routerDatagram(applySettings(hex("08 16 00 01 DF FF FA FF FF FF 00 00 50"))));
    }

    // The EEPROM buttons on the keyer port: the store with its pauses, a welcome text still
    // being typed taken over first; the factory reset.
    void eepromButtons()
    {
        KeyerSession s;
        TimedKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        MK2DisplaySetup* w = openKeyerWindow();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto commands = [&](qsizetype n, QList<qint64>* times = nullptr) {
            keyer.waitFor([n](const KeyerWireDecoder& d) { return d.controlCommands().size() >= n; });
            QTest::qWait(30);
            const QList<QByteArray> list = keyer.decoded().controlCommands(times);
            keyer.clear();
            return list;
        };

        // "73" typed into the second field, which keeps the focus: the click takes it over.
        typeInto(w->WelcomeMessage[1], QStringLiteral("73"));
        QVERIFY(w->WelcomeMessage[1]->hasFocus());
        const qint64 start = keyer.now();
        QTest::mouseClick(w->BevelButton2, Qt::LeftButton);
        QVERIFY(keyer.now() - start >= 600);
        QList<qint64> times;
        QCOMPARE(commands(7, &times),
            (QList<QByteArray>{applySettings(designedTail), showLine(0, ""), showLine(1, "73"),
                storeSettings(designedTail), applySettings(designedTail), storeLine(0, ""), storeLine(1, "73")}));
        QVERIFY(times[6] - times[5] >= 300 - arrivalSlackMs);
        QCOMPARE(uH::microKeyer2Line2Message, QStringLiteral("73"));

        // Factory reset with line 1 on TX data and line 2 empty: only the reset's commands
        // (selecting the welcome rows from code runs no handler).
        QTest::mouseClick(w->Line1Button[3], Qt::LeftButton);
        QTest::mouseClick(w->Line2Button[0], Qt::LeftButton);
        w->microKeyer2Brightness->setValue(20);
        QTest::mouseClick(w->UTCclockLine[1], Qt::LeftButton);
        s.window->uHutcTimer->setMode(platform::ModeTimer::Off); // no clock lines among the commands
        QCOMPARE(commands(4 + 5 + 5 + 5).size(), 19);
        QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
        const QByteArray factoryTail = designedTail; // the keyer's factory block is the designed one
        QCOMPARE(commands(6),
            (QList<QByteArray>{storeSettings(factoryTail), applySettings(factoryTail), storeFactoryLine1,
                storeLine(1, "   from microHAM"), restoreLine(0), restoreLine(1)}));
        QVERIFY(w->Line1Button[1]->isChecked());
        QVERIFY(w->Line2Button[1]->isChecked());
        QCOMPARE(w->microKeyer2Brightness->value(), 20);
        QVERIFY(w->UTCclockLine[1]->isChecked());
        QCOMPARE(w->WelcomeMessage[1]->text(), QStringLiteral("73"));
        QCOMPARE(uH::microKeyer2Line1Message, QStringLiteral("micro KEYER II  "));
        QCOMPARE(uH::microKeyer2Line2Message, QStringLiteral("   from microHAM"));

        // Opened again, the window shows what the keyer was last given: the welcome rows
        // and the factory texts, with the sliders as they stood.
        w->close();
        QTRY_VERIFY(!MK2DisplaySetup::openInstance());
        w = openKeyerWindow();
        QVERIFY(w);
        QVERIFY(w->Line1Button[1]->isChecked());
        QVERIFY(w->Line2Button[1]->isChecked());
        QCOMPARE(w->microKeyer2Brightness->value(), 20);
        QCOMPARE(w->WelcomeMessage[0]->text(), QStringLiteral("micro KEYER II  "));
        QCOMPARE(w->WelcomeMessage[1]->text(), QStringLiteral("   from microHAM"));
        QTest::qWait(30);
        QCOMPARE(keyer.decoded().controlCommands(), QList<QByteArray>{});
    }

    // Closing takes over a text still being typed; the next opening shows what was last
    // sent, selects the clock line in force and sends nothing; the clock ran on meanwhile.
    void closeAndOpenAgain()
    {
        WindowOnRouter on;
        MK2DisplaySetup* w = on.window;
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        KeyerSession& s = on.session;
        LoopbackRouter& router = on.router;
        QTest::mouseClick(w->Line1Button[4], Qt::LeftButton);
        w->microKeyer2Contrast->setValue(9);
        QTest::mouseClick(w->UTCclockLine[2], Qt::LeftButton);
        s.window->uHutcTimer->setPeriod(60000); // no clock line among the commands
        takeDatagrams(router, 12);

        typeInto(w->WelcomeMessage[0], QStringLiteral("Hello"));
        QTest::mouseClick(w->BevelButton8, Qt::LeftButton);
        QVERIFY(w->isClosed());
        QCOMPARE(takeDatagrams(router, 4),
            routerDatagrams({applySettings(hex("04 16 04 01 DF FF FA FF FF FF 00 00 50")), showLine(0, "Hello"),
                showLine(1, ""), restoreLine(0)}));
        QTRY_VERIFY(!MK2DisplaySetup::openInstance());
        QCOMPARE(s.window->uHutcTimer->mode(), int(platform::ModeTimer::Multiple));

        w = openKeyerWindow();
        QVERIFY(w);
        QVERIFY(w->Line1Button[4]->isChecked());
        QVERIFY(w->Line2Button[1]->isChecked());
        QCOMPARE(w->microKeyer2Contrast->value(), 9);
        QCOMPARE(w->microKeyer2Brightness->value(), 22);
        QVERIFY(w->UTCclockLine[2]->isChecked());
        QCOMPARE(w->WelcomeMessage[0]->text(), QStringLiteral("Hello"));
        QCOMPARE(w->WelcomeMessage[1]->text(), QString());
        QCOMPARE(takeDatagrams(router, 0), QList<QByteArray>{});
        QCOMPARE(s.window->uHutcTimer->mode(), int(platform::ModeTimer::Multiple));

        // The title bar's close box takes over a typed text too.
        typeInto(w->WelcomeMessage[1], QStringLiteral("de test"));
        w->close();
        QCOMPARE(takeDatagrams(router, 4).at(2), routerDatagram(showLine(1, "de test")));
    }

    // The welcome texts of the window go into the module on opening when M2 is set, and
    // nothing is sent.
    void copyOnOpeningWithM2()
    {
        KeyerSession s;
        LoopbackRouter router;
        QVERIFY(s.onRouter(router));
        uH::M2 = true;
        MK2DisplaySetup* w = openKeyerWindow();
        QVERIFY(w);
        QCOMPARE(uH::microKeyer2Line1Message, QStringLiteral("connected to Vex"));
        QCOMPARE(uH::microKeyer2Line2Message, QString());
        w->WelcomeMessage[0]->setFocus(Qt::MouseFocusReason);
        leaveField(w);
        QCOMPARE(takeDatagrams(router, 0), QList<QByteArray>{});
    }
};

QTEST_MAIN(KeyerDisplayWindowTest)
#include "test_keyer_display_window.moc"
