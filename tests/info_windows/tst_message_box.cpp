// The message box: its two forms, its button and its modal wait.

#include "Artefact.h"
#include "InfoWindowsFixture.h"
#include "tests/support/ModalWatchdog.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/MessageWin.h"

#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

const QString noticeText = QStringLiteral(
    "You must close and restart the program before \"Always on top\" setting will take effect!");

constexpr int ownHeight = std::numeric_limits<int>::min();

MessageWindow* asWindow(MessageBoxHost* box)
{
    return dynamic_cast<MessageWindow*>(box);
}

// A new restart notice of the style, as the setup window's Apply makes it.
MessageWindow* restartNotice(bool floating)
{
    if (floating)
        return MessageWinFloat::createRestartNotice();
    return MessageWin::createRestartNotice();
}

QRect rectOf(QWidget* box, const char* name)
{
    return box->findChild<QWidget*>(QLatin1String(name))->geometry();
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture::reset(); }
    void cleanupTestCase() { fixture::reset(); }

    void centring_data();
    void centring();
    void forms_data();
    void forms();
    void oneBoxAtATime();
    void button_data();
    void button();
    void modalWaitEndsWhenClosedFromInside_data();
    void modalWaitEndsWhenClosedFromInside();
    void modalWaitSeesSocketData();
    void alarmOnTopOfNoticeGetsItsOwnBox();
};

void TestMessageBox::centring_data()
{
    QTest::addColumn<int>("parentPos");
    QTest::addColumn<int>("parentSize");
    QTest::addColumn<int>("ownSize");
    QTest::addColumn<int>("expected");
    QTest::newRow("setup left") << 100 << 522 << 290 << 216;
    QTest::newRow("setup top, .5 dropped") << 50 << 310 << 101 << 154;
    QTest::newRow("meter left") << 100 << 471 << 340 << 165;
    QTest::newRow("meter top") << 50 << 270 << 121 << 124;
    QTest::newRow("negative truncates toward zero") << -100 << 471 << 340 << -34;
    QTest::newRow("saturates high") << std::numeric_limits<int>::max() << 1000 << 0 << std::numeric_limits<int>::max();
    QTest::newRow("saturates low") << std::numeric_limits<int>::min() << 0 << 1000 << std::numeric_limits<int>::min();
}

void TestMessageBox::centring()
{
    QFETCH(int, parentPos);
    QFETCH(int, parentSize);
    QFETCH(int, ownSize);
    QFETCH(int, expected);
    QCOMPARE(window_base::centredCoordinate(parentPos, parentSize, ownSize), expected);
}

void TestMessageBox::forms_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("setupOpen");
    QTest::addColumn<QPoint>("parentAt");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top"); // ownHeight: centred by the box's own height
    QTest::addColumn<QRect>("text");
    QTest::addColumn<QRect>("button");
    const QRect noticeLabel(64, 14, 206, 52), noticeButton(120, 68, 50, 20);
    const QRect alarmLabel(64, 14, 246, 52), alarmButton(145, 88, 50, 20);
    for (bool floating : {false, true}) {
        const char* style = floating ? "floating" : "normal";
        QTest::addRow("%s notice", style) << floating << true << true << QPoint(100, 50) << QSize(290, 101)
                                          << "Restart Required" << 216 << ownHeight << noticeLabel << noticeButton;
        QTest::addRow("%s alarm", style) << floating << false << false << QPoint(100, 50) << QSize(340, 121)
                                         << "SWR ALARM!!" << 165 << 124 << alarmLabel << alarmButton;
        // The form follows the purpose: an alarm while the setup window is open is
        // still the alarm, centred on the meter window.
        QTest::addRow("%s alarm, setup window open", style)
            << floating << false << true << QPoint(100, 50) << QSize(340, 121) << "SWR ALARM!!" << 165 << 124
            << alarmLabel << alarmButton;
        QTest::addRow("%s alarm, meter left of the screen", style)
            << floating << false << false << QPoint(-100, -200) << QSize(340, 121) << "SWR ALARM!!" << -34 << -125
            << alarmLabel << alarmButton;
    }
}

void TestMessageBox::forms()
{
    QFETCH(bool, floating);
    QFETCH(bool, notice);
    QFETCH(bool, setupOpen);
    QFETCH(QPoint, parentAt);
    QFETCH(QSize, size);
    QFETCH(QString, title);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(QRect, text);
    QFETCH(QRect, button);

    globals::isFloat = floating;
    globals::mOpen = setupOpen;
    FakeMeterWindow meter;
    QWidget setup;
    setup.resize(522, 310);
    (notice ? static_cast<QWidget&>(setup) : static_cast<QWidget&>(meter)).move(parentAt);
    if (setupOpen)
        (notice ? static_cast<QWidget&>(meter) : static_cast<QWidget&>(setup)).move(400, 300);
    windows::hooks().setupWindow = [&setup] { return &setup; };

    MessageWindow* box = notice ? restartNotice(floating) : asWindow(windows::hooks().messageBox());
    QVERIFY(box);
    QCOMPARE(box->objectName(), floating ? QStringLiteral("MessageWinFloat") : QStringLiteral("MessageWin"));
    QCOMPARE(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), floating);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->MessageButton->text(), QStringLiteral("Ok"));
    QCOMPARE(box->MessageText->text(), noticeText);
    QCOMPARE(box->MessageText->textFormat(), Qt::PlainText);
    QVERIFY(box->MessageText->font().bold());
    QCOMPARE(box->MessageText->font().pixelSize(), 12);
    QCOMPARE(rectOf(box, "Canvas1"), QRect(20, floating ? 16 : 24, 32, 32));
    // Only the alarm box is the one the parser reaches and closes.
    QCOMPARE(windows::openMessageBox(), notice ? nullptr : static_cast<MessageBoxHost*>(box));
    QCOMPARE(box->purpose(), notice ? MessageWindow::Purpose::RestartNotice : MessageWindow::Purpose::Alarm);
    if (!notice) {
        // As the parser fills the alarm: markup stays text, any line end breaks the line.
        box->setButtonCaption(QStringLiteral("Clear"));
        box->setMessageText(QStringLiteral("The Vexlo has detected a SWR of <b>3.52:1</b> !!\r\rClick the 'Clear' "
                                           "button to reset the Vexlo."));
        QCOMPARE(box->MessageText->text(),
                 QStringLiteral("The Vexlo has detected a SWR of <b>3.52:1</b> !!\n\nClick the 'Clear' button to "
                                "reset the Vexlo."));
    }

    // The designed form; where this system's font needs more lines than the label
    // holds, the label, the box and the button's top grow by the same amount.
    const int extra = box->MessageText->height() - text.height();
    QVERIFY(extra >= 0);
    QVERIFY(box->MessageText->heightForWidth(box->MessageText->width()) <= box->MessageText->height());
    QCOMPARE(box->size(), QSize(size.width(), size.height() + extra));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QCOMPARE(rectOf(box, "MessageText"), text.adjusted(0, 0, 0, extra));
    QCOMPARE(rectOf(box, "MessageButton"), button.translated(0, extra));
    // The button is centred and 13 above the bottom edge in either form.
    QCOMPARE(button.x() * 2 + button.width(), size.width());
    QCOMPARE(box->height() - rectOf(box, "MessageButton").bottom() - 1, 13);
    QCOMPARE(box->pos(), QPoint(left, top != ownHeight ? top : window_base::centredCoordinate(50, 310, box->height())));

    // A short text gives the form its own size back.
    box->setMessageText(QStringLiteral("SWR 3.0:1"));
    QCOMPARE(box->size(), size);
    QCOMPARE(rectOf(box, "MessageButton"), button);
    QCOMPARE(rectOf(box, "MessageText"), text);

    box->setMessageText(notice ? noticeText
                                  : QStringLiteral("The Vexlo has detected a SWR of 3.52:1 !!\n\nClick the 'Clear' "
                                                   "button to reset the Vexlo."));
    box->show();
    saveArtefact(box, QStringLiteral("%1-%2").arg(box->objectName(), notice ? "notice" : "alarm"));
    box->closeBox();
}

void TestMessageBox::oneBoxAtATime()
{
    // Without a window to centre on, the box still gets a place of its own.
    MessageBoxHost* box = windows::hooks().messageBox();
    QPointer<MessageWindow> window = asWindow(box);
    QCOMPARE(window->pos(), window_base::firstPlacement(window->size()));
    QCOMPARE(windows::hooks().messageBox(), box);
    QCOMPARE(windows::openMessageBox(), box);

    // A box closed before it was ever shown (a status record after the user closed the
    // alarm) is gone at once, and the next reference makes a new one.
    box->closeBox();
    QCOMPARE(windows::openMessageBox(), nullptr);
    QTRY_VERIFY(!window);
    MessageBoxHost* next = windows::hooks().messageBox();
    QVERIFY(next);
    QCOMPARE(asWindow(next)->MessageButton->text(), QStringLiteral("Ok"));
    next->closeBox();
}

void TestMessageBox::button_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("alarm standing, normal") << false << true << false << QByteArray("C");
    QTest::newRow("alarm standing, floating") << false << true << true << QByteArray("C");
    QTest::newRow("no alarm") << false << false << false << QByteArray();
    // Acknowledging a restart notice must never clear the meter's locking alarm.
    QTest::newRow("restart notice, alarm standing, normal") << true << true << false << QByteArray();
    QTest::newRow("restart notice, alarm standing, floating") << true << true << true << QByteArray();
}

void TestMessageBox::button()
{
    QFETCH(bool, notice);
    QFETCH(bool, alarm);
    QFETCH(bool, floating);
    QFETCH(QByteArray, sent);
    globals::isFloat = floating;
    FakeMeterWindow meter;
    globals::networkStatus = globals::Client;
    globals::m_Alarm = alarm;

    MessageWindow* window_ = notice ? restartNotice(floating) : asWindow(windows::hooks().messageBox());
    MessageBoxHost* box = window_;
    QPointer<MessageWindow> window = window_;
    if (!notice)
        box->setButtonCaption(QStringLiteral("Clear"));
    QTimer::singleShot(0, window, [&] {
        QVERIFY(box->isShowingModal());
        QTest::mouseClick(window->MessageButton, Qt::LeftButton);
    });
    ModalWatchdog watchdog(QStringLiteral("a click on the box's button"));
    box->showModal();
    QCOMPARE(meter.written, sent);
    QCOMPARE(globals::m_Alarm, alarm); // the box never ends the alarm itself
    QCOMPARE(windows::openMessageBox(), nullptr);
    QTRY_VERIFY(!window);

    // The next box starts from the designed values again.
    globals::m_Alarm = false;
    auto* next = asWindow(windows::hooks().messageBox());
    QCOMPARE(next->MessageButton->text(), QStringLiteral("Ok"));
    QCOMPARE(next->MessageText->text(), noticeText);
    QCOMPARE(next->windowTitle(), QStringLiteral("SWR ALARM!!"));
    next->closeBox();
}

void TestMessageBox::modalWaitEndsWhenClosedFromInside_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("closeBox") << "closeBox";
    QTest::newRow("close control") << "close control";
    QTest::newRow("box destroyed") << "destroyed";
    QTest::newRow("nested showModal, then closeBox") << "nested";
}

void TestMessageBox::modalWaitEndsWhenClosedFromInside()
{
    QFETCH(QString, how);
    FakeMeterWindow meter;
    globals::networkStatus = globals::Client;
    globals::m_Alarm = true;

    MessageBoxHost* box = windows::hooks().messageBox();
    QPointer<MessageWindow> window = asWindow(box);
    int ticks = 0;
    bool waiting = false;
    bool nestedReturned = false;
    // A repeating timer stands for the alarm timer: it keeps firing during the wait,
    // and code it runs ends the wait.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks < 3)
            return;
        timer.stop();
        waiting = box->isShowingModal();
        if (how == QLatin1String("closeBox")) {
            box->closeBox();
        } else if (how == QLatin1String("close control")) {
            window->close();
        } else if (how == QLatin1String("destroyed")) {
            delete window.data();
        } else {
            box->showModal(); // must not wait a second time
            nestedReturned = true;
            box->closeBox();
        }
    });
    timer.start();
    ModalWatchdog watchdog(QStringLiteral("the box closed by code run during the wait: ") + how);
    box->showModal();

    QCOMPARE(ticks, 3);
    QVERIFY(waiting);
    QCOMPARE(nestedReturned, how == QLatin1String("nested"));
    QVERIFY(meter.written.isEmpty()); // no way of closing but the button sends "C"
    QCOMPARE(windows::openMessageBox(), nullptr);
    QTRY_VERIFY(!window);
    QVERIFY(globals::m_Alarm);
}

void TestMessageBox::modalWaitSeesSocketData()
{
    // The alarm box waits; the meter's status record arrives over a real socket, and the
    // real parser, running nested inside the wait, ends the alarm and closes the box.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(3000));
    QTcpSocket* link = server.nextPendingConnection();
    QVERIFY(peer.waitForConnected(3000));

    FakeMeterWindow meter;
    meter.addStatusControls();
    globals::networkStatus = globals::Client;
    globals::m_Connected = true;
    globals::m_Alarm = true;
    // As the meter window receives: queued, so the parse runs outside readyRead.
    QObject::connect(link, &QTcpSocket::readyRead, link, [link] {
        globals::m_vexlodata += link->readAll();
        globals::processvexlodata();
    }, Qt::QueuedConnection);

    MessageBoxHost* box = windows::hooks().messageBox();
    QPointer<MessageWindow> window = asWindow(box);
    QTimer::singleShot(20, &peer, [&] { peer.write("I0310011;"); });
    ModalWatchdog watchdog(QStringLiteral("the status record's parse closing the box"));
    box->showModal();

    QVERIFY(!globals::m_Alarm);
    QCOMPARE(globals::m_Range, 3);
    QVERIFY(meter.controls().RangeButtons[2]->isChecked());
    QVERIFY(meter.controls().S1Button->isChecked());
    QCOMPARE(windows::openMessageBox(), nullptr);
    QTRY_VERIFY(!window);
}

void TestMessageBox::alarmOnTopOfNoticeGetsItsOwnBox()
{
    // The restart notice is up (shown modally by Apply) when an alarm trips: the parser
    // gets the alarm box, a second box in the alarm's form centred on the meter window,
    // and the notice keeps its own form. A status record closes only the alarm box.
    FakeMeterWindow meter;
    meter.move(100, 50);
    QWidget setup;
    setup.setGeometry(300, 300, 522, 310);
    windows::hooks().setupWindow = [&setup] { return &setup; };
    globals::mOpen = true;

    QPointer<MessageWindow> notice = restartNotice(false);
    QPointer<MessageWindow> alarm;
    bool parserWent = false;
    QTimer::singleShot(10, [&] {
        globals::m_Alarm = true;
        MessageBoxHost* box = windows::hooks().messageBox();
        alarm = asWindow(box);
        box->setButtonCaption(QStringLiteral("Clear"));
        box->setMessageText(QStringLiteral("alarm"));
        box->showModal();
        parserWent = true;
    });
    QString noticeTitleMeanwhile, noticeCaptionMeanwhile;
    QTimer::singleShot(60, [&] {
        QVERIFY(alarm);
        QVERIFY(alarm != notice);
        QCOMPARE(alarm->windowTitle(), QStringLiteral("SWR ALARM!!"));
        QCOMPARE(alarm->pos(), QPoint(165, 124));
        QCOMPARE(alarm->MessageButton->text(), QStringLiteral("Clear"));
        noticeTitleMeanwhile = notice->windowTitle();
        noticeCaptionMeanwhile = notice->MessageButton->text();
        // The status record: the parser closes the open alarm box, not the notice.
        QCOMPARE(windows::openMessageBox(), static_cast<MessageBoxHost*>(alarm.data()));
        windows::openMessageBox()->closeBox();
    });
    QTimer::singleShot(120, [&] {
        if (notice)
            notice->closeBox();
    });
    ModalWatchdog watchdog(QStringLiteral("the alarm box, then the notice, closed while both waited"));
    notice->showModal();
    QVERIFY(parserWent);
    QCOMPARE(noticeTitleMeanwhile, QStringLiteral("Restart Required"));
    QCOMPARE(noticeCaptionMeanwhile, QStringLiteral("Ok"));
    QTRY_VERIFY(!alarm);
    QTRY_VERIFY(!notice);
}

int runMessageBoxTests(int argc, char** argv)
{
    TestMessageBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_message_box.moc"
