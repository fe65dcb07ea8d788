#pragma once

// A network namespace of the test's own, joined to this machine by a veth pair that
// carries a /30 of private addresses used only between its two ends. Peers run inside it
// (launcher()); removing the address of its end (removePeerAddress()) makes them vanish
// for real: from then on they send nothing, not even a reset, and take in nothing, until
// the address is put back (restorePeerAddress()).
//
// Making one needs root and iproute2's `ip`; without them isReady() is false and
// unavailableReason() says why. Everything made is removed again when the object goes,
// and what a run that was killed left behind is removed by the next.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

class PeerNamespace {
public:
    PeerNamespace()
    {
        if (::geteuid() != 0) {
            reason_ = QStringLiteral("not running as root");
            return;
        }
        ip_ = QStandardPaths::findExecutable(QStringLiteral("ip"));
        if (ip_.isEmpty())
            ip_ = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (ip_.isEmpty()) {
            reason_ = QStringLiteral("iproute2's `ip` is not installed");
            return;
        }
        removeLeftoversOfKilledRuns();

        const QString pid = QString::number(::getpid());
        name_ = namePrefix() + pid;
        hostDevice_ = QStringLiteral("vxh") + pid;
        peerDevice_ = QStringLiteral("vxp") + pid;
        if (!pickAddresses()) {
            reason_ = QStringLiteral("no free /30 in 10.254.0.0/16");
            return;
        }
        made_ = run({QStringLiteral("netns"), QStringLiteral("add"), name_});
        const bool ok = made_
            && run({QStringLiteral("link"), QStringLiteral("add"), hostDevice_, QStringLiteral("type"), QStringLiteral("veth"),
                    QStringLiteral("peer"), QStringLiteral("name"), peerDevice_, QStringLiteral("netns"), name_})
            && run({QStringLiteral("addr"), QStringLiteral("add"), hostAddress_ + QStringLiteral("/30"), QStringLiteral("dev"), hostDevice_})
            && run({QStringLiteral("link"), QStringLiteral("set"), hostDevice_, QStringLiteral("up")})
            && run({QStringLiteral("-n"), name_, QStringLiteral("addr"), QStringLiteral("add"), peerAddress_ + QStringLiteral("/30"),
                    QStringLiteral("dev"), peerDevice_})
            && run({QStringLiteral("-n"), name_, QStringLiteral("link"), QStringLiteral("set"), peerDevice_, QStringLiteral("up")});
        if (!ok)
            remove();
    }

    ~PeerNamespace() { remove(); }

    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    bool isReady() const { return reason_.isEmpty(); }
    QString unavailableReason() const { return reason_; }

    // This machine's end of the pair, and the namespace's.
    QString hostAddress() const { return hostAddress_; }
    QString peerAddress() const { return peerAddress_; }

    // Runs a program inside the namespace: the program and its arguments follow these.
    QStringList launcher() const { return {ip_, QStringLiteral("netns"), QStringLiteral("exec"), name_}; }

    // The namespace's end loses its address, and with it its route: the peers inside send
    // nothing more, and what is sent to them is dropped unanswered. Its last address gone,
    // the namespace also forgets its neighbours (this machine's end among them).
    bool removePeerAddress()
    {
        return run({QStringLiteral("-n"), name_, QStringLiteral("addr"), QStringLiteral("del"),
                    peerAddress_ + QStringLiteral("/30"), QStringLiteral("dev"), peerDevice_});
    }

    // The address back, as before removePeerAddress(): its route comes with it (and is
    // added if it did not), and the neighbour is found again by the next packet sent to it.
    bool restorePeerAddress()
    {
        if (!run({QStringLiteral("-n"), name_, QStringLiteral("addr"), QStringLiteral("add"),
                  peerAddress_ + QStringLiteral("/30"), QStringLiteral("dev"), peerDevice_}))
            return false;
        QByteArray routes;
        if (!run({QStringLiteral("-n"), name_, QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"),
                  QStringLiteral("to"), QStringLiteral("match"), hostAddress_, QStringLiteral("dev"), peerDevice_}, &routes))
            return false;
        if (!routes.trimmed().isEmpty())
            return true;
        return run({QStringLiteral("-n"), name_, QStringLiteral("route"), QStringLiteral("add"), network_, QStringLiteral("dev"),
                    peerDevice_, QStringLiteral("src"), peerAddress_});
    }

private:
    static QString namePrefix() { return QStringLiteral("vexlo-vanish-"); }

    bool run(const QStringList& args, QByteArray* output = nullptr)
    {
        QProcess ip;
        ip.start(ip_, args);
        const bool ok = ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
        if (output)
            *output = ip.readAllStandardOutput();
        if (!ok && reason_.isEmpty())
            reason_ = QStringLiteral("`ip %1` failed: %2").arg(args.join(u' '), QString::fromLocal8Bit(ip.readAllStandardError()).trimmed());
        return ok;
    }

    // A /30 in 10.254.0.0/16 chosen by the process id, so that runs side by side differ,
    // and skipped when this machine already has an address or a route there.
    bool pickAddresses()
    {
        const int blocks = 16384;
        for (int tried = 0; tried < 64; ++tried) {
            const int block = (::getpid() + tried) % blocks;
            const QString base = QStringLiteral("10.254.%1.").arg(block * 4 / 256);
            const int last = block * 4 % 256;
            const QString host = base + QString::number(last + 1);
            const QString peer = base + QString::number(last + 2);
            QByteArray addresses, routes;
            if (!run({QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("to"),
                      base + QString::number(last) + QStringLiteral("/30")}, &addresses)
                || !run({QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("to"), QStringLiteral("match"),
                         peer}, &routes))
                return false;
            bool taken = !addresses.trimmed().isEmpty();
            for (const QByteArray& route : routes.split('\n'))
                taken = taken || (!route.trimmed().isEmpty() && !route.startsWith("default"));
            if (!taken) {
                network_ = base + QString::number(last) + QStringLiteral("/30");
                hostAddress_ = host;
                peerAddress_ = peer;
                return true;
            }
        }
        return false;
    }

    // Namespaces of runs that were killed before they could remove theirs (their process
    // is gone); deleting one takes its veth pair with it.
    void removeLeftoversOfKilledRuns()
    {
        const QStringList names = QDir(QStringLiteral("/run/netns")).entryList({namePrefix() + u'*'}, QDir::Files);
        for (const QString& name : names) {
            const QString pid = name.mid(namePrefix().size());
            if (!QFileInfo::exists(QStringLiteral("/proc/") + pid)) {
                QProcess ip;
                ip.start(ip_, {QStringLiteral("netns"), QStringLiteral("del"), name});
                ip.waitForFinished(10000);
            }
        }
    }

    void remove()
    {
        if (!made_)
            return;
        made_ = false;
        QProcess ip;
        ip.start(ip_, {QStringLiteral("netns"), QStringLiteral("del"), name_});
        ip.waitForFinished(10000);
    }

    QString reason_;
    QString ip_;
    QString name_;
    QString hostDevice_;
    QString peerDevice_;
    QString network_;
    QString hostAddress_;
    QString peerAddress_;
    bool made_ = false;
};
