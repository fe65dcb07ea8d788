// The real executable: it starts with the stored window, and leaving it saves the settings.

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

// A server the test plays for the executable run as its CLIENT: no serial port and no
// message box are needed, and the connection shows that the window is open and has read
// its settings.
struct PlayedServer {
    QTcpServer server;

    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QByteArray clientPrefs() const
    {
        return "NetStat\n1\nNetIP\n127.0.0.1\nNetPort\n" + QByteArray::number(server.serverPort()) + "\nOnTop\ntrue\n";
    }
};

// The executable in its own preferences folder, holding `prefs` at start.
struct AppRun {
    QTemporaryDir config;
    QProcess app;

    QString prefsPath() const { return config.filePath("VexloPrefs"); }

    bool start(const QByteArray& prefs, const QString& extraSerialPorts = {})
    {
        QFile file(prefsPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(prefs) != prefs.size())
            return false;
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!extraSerialPorts.isEmpty())
            env.insert("VEXLO_EXTRA_SERIAL_PORTS", extraSerialPorts);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VEXLO_APP_PATH), {});
        return app.waitForStarted(5000);
    }

    // Sends SIGTERM; true when the process then ended normally with code 0. Saving and
    // closing take well under a second, but several seconds with every core busy.
    bool terminate()
    {
        ::kill(pid_t(app.processId()), SIGTERM);
        return app.waitForFinished(20000) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }

    QByteArray savedPrefs() const
    {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

class ApplicationProcessTest : public QObject {
    Q_OBJECT
private slots:
    void startsAndSavesWhenAskedToEnd()
    {
        AppRun run;
        // Until the CLIENT connects, the signal could come before the program has its
        // handler, or before its window is there to save anything.
        PlayedServer played;
        QVERIFY(played.listen());
        const QByteArray prefs = played.clientPrefs();
        QVERIFY(run.start(prefs));
        QVERIFY2(played.server.waitForNewConnection(20000), "the application never connected");
        QCOMPARE(run.app.state(), QProcess::Running);

        QVERIFY(run.terminate());
        const QByteArray saved = run.savedPrefs();
        QVERIFY2(saved.startsWith(prefs + "winLEFT\n"), saved.constData());
        QCOMPARE(saved.count('\n'), 2 * 21);
    }

    void aSignalWhileTheStartUpMessageIsUpSavesToo()
    {
        AppRun run;
        // Stand-alone on the last port of the list: a plain file, which no serial port opens.
        const QString notAPort = run.config.filePath("notAPort");
        QVERIFY(QFile(notAPort).open(QIODevice::WriteOnly));
        const int watch = ::inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(notAPort).constData(), IN_OPEN) >= 0);
        QVERIFY(run.start("Port\n9999\nMine\nkept\n", notAPort));

        // The port's opening fails, and "Error opening serial port" waits for a click.
        pollfd opened{watch, POLLIN, 0};
        QVERIFY2(::poll(&opened, 1, 10000) == 1, "the application never tried the port");
        ::close(watch);
        QVERIFY(run.terminate());

        const QByteArray saved = run.savedPrefs();
        QVERIFY2(saved.startsWith("Port\n"), saved.constData());
        QVERIFY2(saved.contains("\nMine\nkept\nwinLEFT\n"), saved.constData());
        QCOMPARE(saved.count('\n'), 2 * 22);
    }

    void aSaveThatFailsIsSaidOnStandardError()
    {
        PlayedServer played;
        QVERIFY(played.listen());
        const QByteArray prefs = played.clientPrefs();
        AppRun run;
        // A file-size limit far below the settings makes the save fail, as a full disk
        // would; it holds for root too, which permission bits do not stop.
        run.app.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit tiny{64, 64};
            setrlimit(RLIMIT_FSIZE, &tiny);
        });
        QVERIFY(run.start(prefs));
        QVERIFY2(played.server.waitForNewConnection(10000), "the application never connected as CLIENT");

        QVERIFY(run.terminate());
        QCOMPARE(run.savedPrefs(), prefs); // the atomic save left the file whole
        const QByteArray said = run.app.readAllStandardError();
        QVERIFY2(said.contains("Vexlo: the settings could not be saved to " + QFile::encodeName(run.prefsPath())),
                 said.constData());
    }
};

QTEST_GUILESS_MAIN(ApplicationProcessTest)
#include "test_application_process.moc"
