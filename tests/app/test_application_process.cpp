// The real executable: it starts with the stored window, and leaving it saves the settings.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

class ApplicationProcessTest : public QObject {
    Q_OBJECT
private slots:
    void startsAndSavesWhenAskedToEnd()
    {
        QTemporaryDir config;
        QFile prefs(config.filePath("VexloPrefs"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        // A CLIENT with nobody to talk to: no serial port and no message box are needed.
        prefs.write("NetStat\n1\nNetIP\n127.0.0.1\nNetPort\n9\nOnTop\ntrue\n");
        prefs.close();

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VEXLO_APP_PATH), {});
        QVERIFY(app.waitForStarted(5000));
        QTest::qWait(1500);
        QCOMPARE(app.state(), QProcess::Running);

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(5000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        QVERIFY(prefs.open(QIODevice::ReadOnly));
        const QByteArray saved = prefs.readAll();
        QVERIFY2(saved.startsWith("NetStat\n1\nNetIP\n127.0.0.1\nNetPort\n9\nOnTop\ntrue\nwinLEFT\n"), saved.constData());
        QCOMPARE(saved.count('\n'), 2 * 21);
    }

    void aSignalWhileTheStartUpMessageIsUpSavesToo()
    {
        QTemporaryDir config;
        QFile prefs(config.filePath("VexloPrefs"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        // Stand-alone on the last port of the list: a plain file, which no serial port opens.
        prefs.write("Port\n9999\nMine\nkept\n");
        prefs.close();
        const QString notAPort = config.filePath("notAPort");
        QVERIFY(QFile(notAPort).open(QIODevice::WriteOnly));
        const int watch = ::inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(notAPort).constData(), IN_OPEN) >= 0);

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VEXLO_EXTRA_SERIAL_PORTS", notAPort);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VEXLO_APP_PATH), {});
        QVERIFY(app.waitForStarted(5000));

        // The port's opening fails, and "Error opening serial port" waits for a click.
        pollfd opened{watch, POLLIN, 0};
        QVERIFY2(::poll(&opened, 1, 10000) == 1, "the application never tried the port");
        ::close(watch);
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(5000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        QVERIFY(prefs.open(QIODevice::ReadOnly));
        const QByteArray saved = prefs.readAll();
        QVERIFY2(saved.startsWith("Port\n"), saved.constData());
        QVERIFY2(saved.contains("\nMine\nkept\nwinLEFT\n"), saved.constData());
        QCOMPARE(saved.count('\n'), 2 * 22);
    }
};

QTEST_GUILESS_MAIN(ApplicationProcessTest)
#include "test_application_process.moc"
