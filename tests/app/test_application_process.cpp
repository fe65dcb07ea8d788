// The real executable: it starts with the stored window, and leaving it saves the settings.

#include "fakemeter/PtyMeter.h"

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

    void aSignalWhileTheStartUpMessageIsUpSavesToo()
    {
        QTemporaryDir config;
        QFile prefs(config.filePath("VexloPrefs"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        // Stand-alone on the last port of the list: the meter's, not plugged in yet.
        prefs.write("Port\n9999\nMine\nkept\n");
        prefs.close();
        const QString meterPath = config.filePath("ttyMeter");

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VEXLO_EXTRA_SERIAL_PORTS", meterPath);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VEXLO_APP_PATH), {});
        QVERIFY(app.waitForStarted(5000));

        // "Error opening serial port" waits for a click; meanwhile the probe finds the meter.
        PtyMeter meter;
        QVERIFY(meter.open(meterPath));
        QVERIFY(meter.waitForReceived("VVV", 10000));
        QCOMPARE(app.state(), QProcess::Running);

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
