#pragma once

// Runs vexlo_peer, a second copy of the application, in its own process with its own
// preferences folder, and talks to it line by line.

#include "ReservedPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class PeerProcess {
public:
    enum class Listening { OnNetPort, OnAnyPort };
    static constexpr int startTimeoutMs = 30000;

    // `prefs`: the preferences file, name and value lines; `ports`: serial ports offered.
    // A SERVER started OnAnyPort listens on a port the system picks: see listeningPort().
    // `launcher`: a command that runs the peer, its program and arguments appended (such
    // as "ip netns exec NAME", which replaces itself with the peer: the pid stays its own).
    bool start(const QByteArray& prefs, const QStringList& ports = {}, Listening listening = Listening::OnNetPort,
               const QStringList& launcher = {})
    {
        if (!config_.isValid())
            return false;
        QFile file(config_.filePath(QStringLiteral("VexloPrefs")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(prefs);
        file.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { collect(); });
        QStringList args;
        for (const QString& port : ports)
            args << QStringLiteral("--port") << port;
        if (listening == Listening::OnAnyPort)
            args << QStringLiteral("--any-port");
        if (launcher.isEmpty())
            process_.start(QStringLiteral(VEXLO_PEER_PATH), args);
        else
            process_.start(launcher.first(), launcher.mid(1) + QStringList{QStringLiteral(VEXLO_PEER_PATH)} + args);
        // A copy starting beside a second copy of the suite has taken 7 s, and over 10 s
        // on a machine busy with other work besides.
        return process_.waitForStarted(startTimeoutMs) && waitForLine(QStringLiteral("READY"), startTimeoutMs);
    }

    ~PeerProcess() { stop(); }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("quit\n");
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // Ends the process at once, as a crash or a pulled plug would.
    void kill()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }

    qint64 pid() const { return process_.processId(); }

    // Sends a command and returns its answer line (empty on time-out).
    QString request(const QString& command, int timeoutMs = 3000)
    {
        answers_.clear();
        process_.write(command.toUtf8() + '\n');
        // A time-out shows as the empty answer, which the callers compare.
        (void)QTest::qWaitFor([this] { return !answers_.isEmpty(); }, timeoutMs);
        return answers_.isEmpty() ? QString() : answers_.takeFirst();
    }

    // One field of the "state" answer ("connected", "alarm", "box", "client", ...).
    QString state(const QString& field) { return stateFields().value(field); }

    // Every field of one "state" answer (none on time-out).
    QHash<QString, QString> stateFields()
    {
        QHash<QString, QString> fields;
        const QStringList parts = request(QStringLiteral("state")).split(u' ');
        for (const QString& part : parts) {
            const qsizetype equals = part.indexOf(u'=');
            if (equals > 0)
                fields.insert(part.left(equals), part.mid(equals + 1));
        }
        return fields;
    }

    // The port a SERVER listens on (0 when it does not).
    quint16 listeningPort() { return state(QStringLiteral("listening")) == QLatin1String("1") ? state(QStringLiteral("port")).toUShort() : 0; }

    bool waitForState(const QString& field, const QString& value, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (state(field) == value)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    QStringList messages() const { return messages_; }

    // CPU seconds the process has used, from /proc.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }

    // Resident memory in kB, from /proc.
    qint64 residentKb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

private:
    void collect()
    {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith(QLatin1String("MESSAGE ")))
                messages_ << line.mid(8);
            else
                answers_ << line;
        }
    }

    bool waitForLine(const QString& line, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return answers_.contains(line); }, timeoutMs) && (answers_.removeAll(line), true);
    }

    QTemporaryDir config_;
    QProcess process_;
    QStringList answers_;
    QStringList messages_;
};
