#pragma once

// A SERVER copy in its own process with the fake meter behind it, and a CLIENT copy in
// this process connected to it on 127.0.0.1.

#include "LinkSession.h"
#include "PeerProcess.h"

#include "meter_window/RelaySocket.h"
#include "platform/ModeTimer.h"

#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>

inline QByteArray serverPrefs(quint16 port)
{
    return "NetStat\n2\nNetPort\n" + QByteArray::number(port) + "\n";
}

// A SERVER that will listen on whatever port the system gives it.
inline QByteArray serverPrefsAnyPort()
{
    return "NetStat\n2\n";
}

inline QByteArray clientPrefs(quint16 port, const QString& address = QStringLiteral("127.0.0.1"))
{
    return "NetStat\n1\nNetIP\n" + address.toLatin1() + "\nNetPort\n" + QByteArray::number(port) + "\n";
}

struct Relay {
    quint16 port = 0; // the SERVER's, once it listens
    PtyMeter meter;
    std::unique_ptr<PeerProcess> server = std::make_unique<PeerProcess>();
    std::unique_ptr<LinkSession> client;

    // Starts the meter and the SERVER on a port of its own, and waits for the SERVER's
    // own link-up.
    bool startServer()
    {
        if (!meter.isPlugged() && !meter.open())
            return false;
        if (!server->start(serverPrefsAnyPort(), {meter.portPath()}, PeerProcess::Listening::OnAnyPort))
            return false;
        port = server->listeningPort();
        return port != 0 && meter.waitForReceived("VVVPPMMNN", LinkSession::linkUpTimeoutMs);
    }

    // A new SERVER process on the same port and meter, after the old one has gone.
    bool restartServer()
    {
        server = std::make_unique<PeerProcess>();
        return server->start(serverPrefs(port), {meter.portPath()});
    }

    void startClient()
    {
        client = std::make_unique<LinkSession>(
            SessionOptions{.mode = globals::Client, .prefs = clientPrefs(port), .withMeter = false});
    }

    // The CLIENT, connected to a SERVER that the test plays with `fakeServer`: returns the
    // test's end of the connection, or nullptr.
    QTcpSocket* startClientOf(QTcpServer& fakeServer)
    {
        if (!fakeServer.listen(QHostAddress::LocalHost, 0))
            return nullptr;
        port = fakeServer.serverPort();
        startClient();
        return fakeServer.waitForNewConnection(5000) ? fakeServer.nextPendingConnection() : nullptr;
    }

    // Both copies, the CLIENT's link up.
    bool startBoth()
    {
        if (!startServer())
            return false;
        startClient();
        return client->waitForLinkUp();
    }

    // Both copies with the meter giving `forward` and `reflected` watts, until the CLIENT
    // shows `firstReadout` as its forward power.
    bool startBoth(double forward, double reflected, const QString& firstReadout)
    {
        meter.model().setPower(forward, reflected);
        if (!startBoth())
            return false;
        if (QTest::qWaitFor([&] { return window()->FWDwatts->text() == firstReadout; }, 5000))
            return true;
        qWarning() << "the CLIENT reads" << window()->FWDwatts->text() << "instead of" << firstReadout;
        return false;
    }

    // The meter's alarm on, tripping above an SWR of 2; the power leaves it quiet for now.
    void armMeterAlarm()
    {
        meter.model().setPower(100, 2);
        meter.model().setAlarmEnabled(true);
        meter.model().setAlarmThreshold(2.0);
    }

    MeterWindow* window() const { return client->window; }
};
