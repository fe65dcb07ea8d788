// A second copy of the application for the relay tests: the real start-up, windows and
// link, driven over stdin and reporting over stdout, so a test can run a SERVER or a
// CLIENT in another process and still look inside it.
//
//   vexlo_peer [--port PATH]...     serial ports to offer instead of the system's
//              [--any-port]         a SERVER listens on a free port the system picks
//                                   ("state" reports it as port=N) instead of NetPort
//
// Commands, one per line: "state", "click NAME" (a button of the meter window),
// "key TEXT", "clear" (the message box's button), "quit". Every command is answered by
// one line; messages the application shows are printed as "MESSAGE <text>".

#include "DesignFaces.h"

#include "core/App.h"
#include "core/MeterWindowHost.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/InfoWindows.h"
#include "meter_window/MeterWindow.h"
#include "meter_window/MeterWindows.h"
#include "meter_window/RelaySocket.h"
#include "platform/MessageBox.h"
#include "platform/SerialPortList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void reply(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

MeterWindow* meterWindow()
{
    return dynamic_cast<MeterWindow*>(windows::meterWindow());
}

QWidget* openBox()
{
    return dynamic_cast<QWidget*>(windows::openMessageBox());
}

QString state()
{
    MeterWindow* w = meterWindow();
    if (!w)
        return QStringLiteral("STATE window=0");
    QStringList s;
    s << "STATE window=1"
      << QString("connected=%1").arg(int(globals::m_Connected))
      << QString("alarm=%1").arg(int(globals::m_Alarm))
      << QString("box=%1").arg(int(openBox() != nullptr))
      << QString("listening=%1").arg(int(w->Socket1->IsListening()))
      << QString("port=%1").arg(w->Socket1->port())
      << QString("client=%1").arg(int(w->Socket1->IsConnected()))
      << QString("serial=%1").arg(int(w->Serial1->isOpen()))
      << QString("fwd=%1").arg(w->FWDwatts->text())
      << QString("status=%1").arg(w->StatusText->text().replace(u' ', u'_'));
    return s.join(u' ');
}

void handle(const QString& line)
{
    const QString command = line.section(u' ', 0, 0);
    const QString arg = line.section(u' ', 1);
    if (command == QLatin1String("state")) {
        reply(state());
    } else if (command == QLatin1String("click")) {
        MeterWindow* w = meterWindow();
        auto* button = w ? w->findChild<QAbstractButton*>(arg) : nullptr;
        reply(button ? QStringLiteral("OK") : QStringLiteral("ERROR no button ") + arg);
        if (button)
            QTimer::singleShot(0, button, &QAbstractButton::click);
    } else if (command == QLatin1String("key")) {
        MeterWindow* w = meterWindow();
        reply(w ? QStringLiteral("OK") : QStringLiteral("ERROR no window"));
        if (w)
            QTimer::singleShot(0, w, [w, arg] { QTest::keyClicks(w, arg); });
    } else if (command == QLatin1String("clear")) {
        QWidget* box = openBox();
        auto* button = box ? box->findChild<QAbstractButton*>(QStringLiteral("MessageButton")) : nullptr;
        reply(button ? QStringLiteral("OK") : QStringLiteral("ERROR no box"));
        if (button)
            QTimer::singleShot(0, button, &QAbstractButton::click);
    } else if (command == QLatin1String("quit")) {
        reply(QStringLiteral("OK"));
        QTimer::singleShot(0, [] { App::instance()._FileExit_Action(); });
    } else {
        reply(QStringLiteral("ERROR unknown command"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    requireDesignFaces();

    QStringList ports;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--port"))
            ports << args[++i];
    }
    RelaySocket::listenOnAnyPortForTesting(args.contains(QLatin1String("--any-port")));
    platform::setSerialPortNamesOverride(ports);
    platform::setMessageHandlerForTesting([](const QString& text) { reply(QStringLiteral("MESSAGE ") + text); });

    meter_window::install();
    info_windows::install();
    App::instance().setCommandLine(QStringLiteral("/usr/bin/Vexlo"));

    // Commands are read as the event loop runs, also inside modal waits.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            App::instance()._FileExit_Action();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                handle(line);
        }
    });

    QTimer::singleShot(0, [] {
        App::instance().Event_Open();
        reply(QStringLiteral("READY"));
    });
    return application.exec();
}
