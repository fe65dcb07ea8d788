#include "core/App.h"
#include "info_windows/InfoWindows.h"
#include "meter_window/MeterWindows.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "setup_window/SetupWindows.h"

#include <QApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT (a logout, Ctrl-C in a terminal) leave through File > Exit, so the
// meter window saves the settings as it closes.
void exitCleanlyOnSignals(QObject* owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        App::instance()._FileExit_Action();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Between its small repaints the program only waits on its port and timers, and GLib's
// event loop, Qt's default here, costs more than that work: it wakes itself for every
// posted event and every change of a port's watch. Qt's own loop does not. A user's own
// setting wins.
void chooseLightEventLoop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepFreedBuffersOutOfTheHeap();
    chooseLightEventLoop();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlo"));
    exitCleanlyOnSignals(&application);
    // Without its faces the application still runs, in the desktop's; the labels may crowd.
    const QStringList missingFonts = platform::useDesignFaces();
    for (const QString& file : missingFonts)
        qWarning().noquote() << "Vexlo: font file missing (install fonts-liberation2):" << file;

    meter_window::install();
    info_windows::install();
    setup_window::install();

    // Start-up runs as the first event of the loop, as the application's Open event.
    QTimer::singleShot(0, [] { App::instance().Event_Open(); });
    return application.exec();
}
