// Peers whose machine vanishes (its address gone: no reset, no close, nothing more sent
// or taken in) are noticed within about half a minute at both ends of the relay: a
// SERVER relaying meter data to a vanished CLIENT frees its one client slot, and a
// CLIENT whose SERVER vanished lets its connection go.

#include "PeerNamespace.h"
#include "RelayFixture.h"
#include "WholeRunSkip.h"

#include <QElapsedTimer>

namespace {

// About half a minute, with room for a loaded machine.
constexpr qint64 waitLimitMs = 45000;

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

    void vanishedPeersAreNoticedAlsoWhileMeterDataFlow()
    {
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
};

VEXLO_SKIPPABLE_TEST_MAIN(RelayVanishTest)
#include "test_relay_vanish.moc"
