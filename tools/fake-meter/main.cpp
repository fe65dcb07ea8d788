// fake-meter: serves an emulated meter on a pseudo-terminal or as a TCP
// SERVER, for trying the application without the hardware.

#include "fakemeter/PtyMeter.h"
#include "fakemeter/TcpMeter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler at [1]; a notifier in the event loop watches [0].
int g_signalPipe[2] = {-1, -1};

// The handler only writes one byte; the quitting itself happens in the event loop, outside the
// signal context.
void onSignal(int)
{
    const char c = 1;
    // The result is ignored because nothing useful can be done about it inside a handler.
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// Quit through the event loop on SIGINT/SIGTERM, so the link is removed.
void quitOnSignals()
{
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    // quit() makes app.exec() return, so main() goes on to reset the meter and its destructor
    // runs.
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    // Zero-initialised, so the handler runs with no flags and an empty signal mask.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "fake-meter: %s\n", qPrintable(message));
    // Setup and usage errors end the process with status 2.
    std::exit(2);
}

// Reads a named option as a non-negative number; "--fwd abc" or "--ref -1" ends the program. For
// --fwd and --ref, the defaults "100" and "4" are used when the option is not given.
double number(const QCommandLineParser &parser, const QString &name)
{
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || value < 0.0)
        die(QStringLiteral("--%1 needs a number of 0 or more").arg(name));
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-meter"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Emulates the wattmeter, on a pseudo-terminal (--pty) or as a TCP SERVER copy of "
        "the application (--tcp). Runs until killed."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("pty"), QStringLiteral("Serve on a pseudo-terminal.")},
        {QStringLiteral("link"),
         QStringLiteral("With --pty: make PATH a symbolic link to the pseudo-terminal."),
         QStringLiteral("PATH")},
        {QStringLiteral("tcp"), QStringLiteral("Listen for a CLIENT copy on PORT (all addresses)."),
         QStringLiteral("PORT")},
        {QStringLiteral("fwd"), QStringLiteral("Forward power in watts (default 100)."),
         QStringLiteral("WATTS"), QStringLiteral("100")},
        {QStringLiteral("ref"), QStringLiteral("Reflected power in watts (default 4)."),
         QStringLiteral("WATTS"), QStringLiteral("4")},
        {QStringLiteral("swr"), QStringLiteral("Set reflected power from this SWR instead."),
         QStringLiteral("VALUE")},
        {QStringLiteral("vary"), QStringLiteral("Let the power vary slowly.")},
        {QStringLiteral("alarm"),
         QStringLiteral("Switch the SWR alarm on, tripping above THRESHOLD."),
         QStringLiteral("THRESHOLD")},
        {QStringLiteral("version"), QStringLiteral("Firmware version text (default 1.03)."),
         QStringLiteral("TEXT")},
    });
    // process() handles --help and unknown options by itself and exits.
    parser.process(app);

    // Equal values mean both were given or neither was.
    if (parser.isSet(QStringLiteral("pty")) == parser.isSet(QStringLiteral("tcp")))
        die(QStringLiteral("give either --pty or --tcp PORT (see --help)"));
    // isSet() is true only for options given on the command line, so the default of --ref does not
    // trip this check.
    if (parser.isSet(QStringLiteral("swr")) && parser.isSet(QStringLiteral("ref")))
        die(QStringLiteral("give --ref or --swr, not both"));
    if (parser.isSet(QStringLiteral("link")) && !parser.isSet(QStringLiteral("pty")))
        die(QStringLiteral("--link goes with --pty"));

    std::unique_ptr<MeterLink> meter;
    QString where;
    if (parser.isSet(QStringLiteral("pty"))) {
        auto pty = std::make_unique<PtyMeter>();
        // Without --link the value is empty, and the link goes into a temporary folder.
        if (!pty->open(parser.value(QStringLiteral("link"))))
            die(pty->errorString());
        where = QStringLiteral("serving on %1 (%2)").arg(pty->portPath(), pty->devicePath());
        meter = std::move(pty);
    } else {
        bool ok = false;
        // Port 0 is accepted; the bound port is then printed below.
        const uint port = parser.value(QStringLiteral("tcp")).toUInt(&ok);
        if (!ok || port > 65535)
            die(QStringLiteral("--tcp needs a port number from 0 to 65535"));
        auto tcp = std::make_unique<TcpMeter>();
        if (!tcp->listen(QHostAddress::Any, quint16(port)))
            die(QStringLiteral("cannot listen on port %1: %2").arg(port).arg(tcp->errorString()));
        where = QStringLiteral("listening on 0.0.0.0:%1").arg(tcp->port());
        meter = std::move(tcp);
    }

    MeterModel &model = meter->model();
    // The reflected power from --ref (default 4) is set first. With --swr it is then replaced,
    // keeping the forward power: 100 W at SWR 2 gives a new reflected value.
    model.setPower(number(parser, QStringLiteral("fwd")), number(parser, QStringLiteral("ref")));
    if (parser.isSet(QStringLiteral("swr"))) {
        const double swr = number(parser, QStringLiteral("swr"));
        if (swr < 1.0)
            die(QStringLiteral("--swr needs a value of 1 or more"));
        model.setSwr(swr);
    }
    model.setVarying(parser.isSet(QStringLiteral("vary")));
    if (parser.isSet(QStringLiteral("alarm"))) {
        model.setAlarmThreshold(number(parser, QStringLiteral("alarm")));
        model.setAlarmEnabled(true);
    }
    if (parser.isSet(QStringLiteral("version")))
        model.setVersion(parser.value(QStringLiteral("version")).toUtf8());

    // The handlers come after setup, so a signal before this point still ends the process the
    // default way.
    quitOnSignals();
    std::printf("fake-meter: %s\n", qPrintable(where));
    // Flushed so that a program reading a pipe sees the line at once; piped stdout is otherwise
    // buffered.
    std::fflush(stdout);
    const int rc = app.exec();
    // The meter is destroyed while the application object still exists, so its cleanup, such as
    // removing the link, runs before exit.
    meter.reset();
    return rc;
}
