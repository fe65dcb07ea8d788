// The real executable: it starts with the stored window, and leaving it saves the settings.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
};

QTEST_GUILESS_MAIN(ApplicationProcessTest)
#include "test_application_process.moc"
