// Peers whose machine vanishes (its address gone: no reset, no close, nothing more sent
// or taken in) are noticed within about half a minute at both ends of the relay: a
// SERVER relaying meter data to a vanished CLIENT frees its one client slot, and a
// CLIENT whose SERVER vanished lets its connection go. Peers away for only a second (the
// address gone and back) are kept at both ends, and the meter data flow on.

#include "PeerNamespace.h"
#include "RelayFixture.h"
#include "WholeRunSkip.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>

namespace {

// About half a minute, with room for a loaded machine.
constexpr qint64 waitLimitMs = 45000;

// How long a peer that comes back is away.
constexpr qint64 outageMs = 1000;

// What the peers elsewhere write during an outage waits unsent (they have no route) and
// leaves with their next write once the address is back. What is sent to them is lost on
// the way, and Linux sends it again after its least retransmission time-out (200 ms on a
// link this fast), then after pauses doubled each time: 0.2, 0.6, 1.4 and 3.0 s after it
// first went. An outage of a second ends before the third, which gets through; a loaded
// machine that put the address back late would leave it to the fourth. Both come before
// the 80 polls of 40 ms (3.2 s) that a CLIENT waits for data before it takes its link
// for lost.
constexpr qint64 leastRetransmitMs = 200;
constexpr qint64 resentWithinMs = leastRetransmitMs * (1 + 2 + 4 + 8);
static_assert(outageMs < leastRetransmitMs * (1 + 2 + 4));

// A new reading's way from a meter through its SERVER and CLIENT to the readout, on a
// loaded machine (what the relay tests' readout waits allow).
constexpr qint64 readingRelayedMs = 5000;

constexpr int pollMs = 50;

using Fields = QHash<QString, QString>;

// What the CLIENT here shows while its link is up.
bool showsConnected(LinkSession& client)
{
    return client.window->StatusText->text().startsWith(QLatin1String("Connected to Vexlo v"));
}

// The first of the ends that no longer holds its peer, or nothing when all still do:
// `server` is the state of the SERVER here, `remote` that of its CLIENT elsewhere.
QString whatWasLost(const Fields& server, const Fields& remote, LinkSession& client)
{
    if (server.isEmpty())
        return QStringLiteral("the SERVER here did not answer");
    if (server.value(QStringLiteral("client")) != QLatin1String("1"))
        return QStringLiteral("the SERVER here let its client go");
    if (remote.isEmpty())
        return QStringLiteral("the CLIENT elsewhere did not answer");
    if (remote.value(QStringLiteral("client")) != QLatin1String("1"))
        return QStringLiteral("the CLIENT elsewhere let its connection go");
    if (remote.value(QStringLiteral("connected")) != QLatin1String("1")
        || !remote.value(QStringLiteral("status")).startsWith(QLatin1String("Connected_to_Vexlo_v")))
        return QStringLiteral("the CLIENT elsewhere took its link for lost (status %1)").arg(remote.value(QStringLiteral("status")));
    if (!client.window->Socket1->IsConnected())
        return QStringLiteral("the CLIENT here let its connection go");
    if (!globals::m_Connected || !showsConnected(client))
        return QStringLiteral("the CLIENT here took its link for lost (status %1)").arg(client.window->StatusText->text());
    return {};
}

} // namespace

class RelayVanishTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        PeerNamespace trial;
        if (!trial.isReady())
            VEXLO_SKIP_WHOLE_RUN(QStringLiteral("no network namespace for a peer to vanish from: ") + trial.unavailableReason());
    }

    void peersAreLetGoWhenTheyVanishAndKeptWhenTheyComeBack_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("vanishes") << false;
        QTest::newRow("away for a second") << true;
    }

    // Also while meter data flow both ways.
    void peersAreLetGoWhenTheyVanishAndKeptWhenTheyComeBack()
    {
        QFETCH(bool, comesBack);
        PeerNamespace elsewhere;
        QVERIFY2(elsewhere.isReady(), qPrintable(elsewhere.unavailableReason()));

        // On this machine: a SERVER with its meter. Elsewhere: its CLIENT, to which meter
        // data flow without pause while the SERVER polls.
        Relay here;
        QVERIFY(here.startServer());
        PeerProcess remoteClient;
        QVERIFY(remoteClient.start(clientPrefs(here.port, elsewhere.hostAddress()), {}, PeerProcess::Listening::OnNetPort,
                                   elsewhere.launcher()));
        QVERIFY(here.server->waitForState("client", "1", 8000));
        QVERIFY(remoteClient.waitForState("connected", "1", 8000));

        // Elsewhere: a SERVER with a meter of its own. On this machine: its CLIENT, which
        // only takes in: nothing it sends waits for an answer.
        PtyMeter remoteMeter;
        QVERIFY(remoteMeter.open());
        PeerProcess remoteServer;
        QVERIFY(remoteServer.start(serverPrefsAnyPort(), {remoteMeter.portPath()}, PeerProcess::Listening::OnAnyPort,
                                   elsewhere.launcher()));
        const quint16 remotePort = remoteServer.listeningPort();
        QVERIFY(remotePort != 0);
        LinkSession client(SessionOptions{.mode = globals::Client,
                                          .prefs = clientPrefs(remotePort, elsewhere.peerAddress()),
                                          .withMeter = false});
        QVERIFY(client.waitForLinkUp());

        if (comesBack)
            expectBothKept(elsewhere, here, remoteClient, remoteMeter, client);
        else
            expectBothLetGo(elsewhere, here, client);
    }

private:
    void expectBothLetGo(PeerNamespace& elsewhere, Relay& here, LinkSession& client)
    {
        QVERIFY(elsewhere.removePeerAddress());
        QElapsedTimer sinceVanishing;
        sinceVanishing.start();
        qint64 serverLetGo = -1, clientLetGo = -1;
        while ((serverLetGo < 0 || clientLetGo < 0) && !sinceVanishing.hasExpired(waitLimitMs)) {
            if (serverLetGo < 0 && here.server->state(QStringLiteral("client")) == QLatin1String("0"))
                serverLetGo = sinceVanishing.elapsed();
            if (clientLetGo < 0 && !client.window->Socket1->IsConnected())
                clientLetGo = sinceVanishing.elapsed();
            QTest::qWait(100);
        }
        qInfo("after the peers vanished: the SERVER let its client go after %lld ms, the CLIENT its SERVER after %lld ms"
              " (-1: not within %lld ms)", serverLetGo, clientLetGo, waitLimitMs);
        QVERIFY2(serverLetGo >= 0, "the SERVER still holds the slot of its vanished client");
        QVERIFY2(clientLetGo >= 0, "the CLIENT still holds its connection to its vanished SERVER");

        // The slot is free again: the next client is served the meter's data.
        QVERIFY(here.server->waitForState("listening", "1", 5000));
        QTcpSocket next;
        next.connectToHost(QHostAddress::LocalHost, here.port);
        QVERIFY(next.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([&] { return next.bytesAvailable() > 0; }, 8000));
    }

    // Every end holds its peer at every poll, during the outage and after it until the
    // data held back have been sent again; and readings taken after it reach both CLIENTs.
    void expectBothKept(PeerNamespace& elsewhere, Relay& here, PeerProcess& remoteClient, PtyMeter& remoteMeter,
                        LinkSession& client)
    {
        here.meter.model().setPower(150, 6);
        remoteMeter.model().setPower(60, 1);
        QVERIFY(remoteClient.waitForState("fwd", "150.00", readingRelayedMs));
        QTRY_COMPARE_WITH_TIMEOUT(client.window->FWDwatts->text(), QStringLiteral("60.000"), readingRelayedMs);

        QVERIFY(elsewhere.removePeerAddress());
        QElapsedTimer sinceGone;
        sinceGone.start();
        while (!sinceGone.hasExpired(outageMs)) {
            const QString lost = whatWasLost(here.server->stateFields(), remoteClient.stateFields(), client);
            if (!lost.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 ms into the outage: %2").arg(sinceGone.elapsed()).arg(lost)));
            QTest::qWait(int(std::clamp<qint64>(outageMs - sinceGone.elapsed(), 1, pollMs)));
        }
        QVERIFY2(elsewhere.restorePeerAddress(), qPrintable(elsewhere.unavailableReason()));
        const qint64 outage = sinceGone.elapsed();

        here.meter.model().setPower(80, 2);
        remoteMeter.model().setPower(90, 2);
        const qint64 readingsDue = std::max(outage, resentWithinMs) + readingRelayedMs;
        qint64 readHere = -1, readElsewhere = -1;
        while (readHere < 0 || readElsewhere < 0 || !sinceGone.hasExpired(resentWithinMs)) {
            const Fields remote = remoteClient.stateFields();
            const QString lost = whatWasLost(here.server->stateFields(), remote, client);
            if (!lost.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("%1 ms after an outage of %2 ms began: %3").arg(sinceGone.elapsed()).arg(outage).arg(lost)));
            if (readHere < 0 && client.window->FWDwatts->text() == QLatin1String("90.000"))
                readHere = sinceGone.elapsed();
            if (readElsewhere < 0 && remote.value(QStringLiteral("fwd")) == QLatin1String("80.000"))
                readElsewhere = sinceGone.elapsed();
            if (sinceGone.hasExpired(readingsDue))
                break;
            QTest::qWait(pollMs);
        }
        qInfo("an outage of %lld ms: the readings taken after it reached the CLIENT here %lld ms and the CLIENT"
              " elsewhere %lld ms after it began (-1: not within %lld ms)", outage, readHere, readElsewhere, readingsDue);
        QVERIFY2(readHere >= 0, "the meter data elsewhere no longer reach the CLIENT here");
        QVERIFY2(readElsewhere >= 0, "the meter data here no longer reach the CLIENT elsewhere");
    }
};

VEXLO_SKIPPABLE_TEST_MAIN(RelayVanishTest)
#include "test_relay_vanish.moc"
