#include "fakemeter/TcpMeter.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// A CLIENT copy's side of the relay: a real socket collecting what arrives.
struct Client
{
    QTcpSocket socket;
    QByteArray data;

    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { data += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
};

constexpr int kWait = 3000;
const QByteArray kReadings("F15000P2;R06000P3;S0150;");
const QByteArray kStatus("I0310011;");
// The answers to the server's probe and initial query burst: toggles twice,
// the stored rates twice, calibration up and down.
const QByteArray kLinkUp(";V1.03;V1.03;V1.03;P1;P0;MA;MP;NA;NP;4S;4S;7S;7S;+01001;-01000;L0;L1;A1;A0;");

} // namespace

class TestTcpMeter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clientSeesLinkUpThenPolling();
    void answersTheClientsCommands();
    void oneClientAtATime();
    void silenceStopsEverything();
    void floodKeepsRecordsBounded();
    void unplugDropsTheClientAndReplugListensOnTheSamePort();

private:
    // Connects a client and waits until the link-up burst has passed.
    std::unique_ptr<Client> connectedClient();

    std::unique_ptr<TcpMeter> m_meter;
};

void TestTcpMeter::init()
{
    m_meter = std::make_unique<TcpMeter>();
    m_meter->model().setPower(150.0, 6.0);
    QVERIFY2(m_meter->listen(QHostAddress::LocalHost, 0), qPrintable(m_meter->errorString()));
    QVERIFY(m_meter->port() != 0);
}

void TestTcpMeter::cleanup()
{
    m_meter.reset();
}

std::unique_ptr<Client> TestTcpMeter::connectedClient()
{
    auto client = std::make_unique<Client>(m_meter->port());
    if (!m_meter->waitForSent(kLinkUp + kReadings, kWait))
        return nullptr;
    return client;
}

void TestTcpMeter::clientSeesLinkUpThenPolling()
{
    QList<QByteArray> pieces;
    connect(m_meter.get(), &MeterLink::bytesSent, this,
            [&](const QByteArray &piece) { pieces.append(piece); });
    QSignalSpy connected(m_meter.get(), &TcpMeter::clientConnected);

    Client client(m_meter->port());
    const QByteArray expected = kLinkUp + kReadings + kReadings + kReadings + kReadings + kStatus
                                + kReadings;
    QTRY_VERIFY_WITH_TIMEOUT(client.data.size() >= expected.size(), kWait);
    QCOMPARE(client.data.left(expected.size()), expected);
    QCOMPARE(connected.count(), 1);
    QVERIFY(m_meter->hasClient());
    // The probe's answer travels alone: a CLIENT drops the records of the data
    // that brings its link up.
    QCOMPARE(pieces.first(), QByteArray(";"));
}

void TestTcpMeter::answersTheClientsCommands()
{
    auto client = connectedClient();
    QVERIFY(client);
    client->socket.write("5O");
    QVERIFY(m_meter->waitForReceived("5O", kWait));
    QCOMPARE(m_meter->received(), QByteArray("5O"));
    // The decay answer at once, the sensor change in the next polled status.
    QTRY_VERIFY_WITH_TIMEOUT(client->data.contains("5M;"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(client->data.contains("I0311012;"), kWait);
    QVERIFY(client->data.indexOf("5M;") < client->data.indexOf("I0311012;"));
}

void TestTcpMeter::oneClientAtATime()
{
    auto first = connectedClient();
    QVERIFY(first);
    Client second(m_meter->port());
    QSignalSpy secondGone(&second.socket, &QTcpSocket::disconnected);
    QVERIFY(secondGone.wait(kWait));
    QVERIFY(second.data.isEmpty());

    const qsizetype before = first->data.size();
    QTRY_VERIFY_WITH_TIMEOUT(first->data.size() > before, kWait);
    QCOMPARE(first->socket.state(), QAbstractSocket::ConnectedState);

    // Once the first one leaves, the next is served from its own link-up.
    QSignalSpy gone(m_meter.get(), &TcpMeter::clientDisconnected);
    first->socket.disconnectFromHost();
    QVERIFY(gone.wait(kWait));
    QVERIFY(!m_meter->hasClient());
    Client third(m_meter->port());
    QTRY_VERIFY_WITH_TIMEOUT(third.data.startsWith(kLinkUp), kWait);
}

void TestTcpMeter::silenceStopsEverything()
{
    auto client = connectedClient();
    QVERIFY(client);
    m_meter->setSilent(true);
    m_meter->clearSent();
    client->socket.write("VP");
    QVERIFY(m_meter->waitForReceived("VP", kWait));
    m_meter->setSilent(false);
    // Polling resumes; what was asked during the silence was never answered.
    QVERIFY(m_meter->waitForSent(kReadings, kWait));
    QVERIFY(!m_meter->sent().contains("V1.03;"));
    QVERIFY(!m_meter->model().peakHold());
}

void TestTcpMeter::floodKeepsRecordsBounded()
{
    auto client = connectedClient();
    QVERIFY(client);
    const QByteArray flood = QByteArray(200 * 1024, 'Z') + "!";
    client->socket.write(flood);
    QVERIFY(m_meter->waitForReceived("Z!", 10000));
    QCOMPARE(m_meter->received().size(), MeterLink::kMaxKept);
    QVERIFY(m_meter->received().endsWith("ZZZ!"));
    QVERIFY(m_meter->sent().size() <= MeterLink::kMaxKept);
    // Answers that did not fit were lost, but the meter still answers.
    client->socket.write("6");
    QTRY_VERIFY_WITH_TIMEOUT(client->data.contains("6F;"), 10000);
}

void TestTcpMeter::unplugDropsTheClientAndReplugListensOnTheSamePort()
{
    auto client = connectedClient();
    QVERIFY(client);
    const quint16 port = m_meter->port();

    QSignalSpy dropped(&client->socket, &QTcpSocket::disconnected);
    QVERIFY(m_meter->unplug());
    QVERIFY(!m_meter->isPlugged());
    QVERIFY(dropped.wait(kWait));

    QTcpSocket refused;
    QSignalSpy failed(&refused, &QTcpSocket::errorOccurred);
    refused.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(failed.wait(kWait));
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);

    QVERIFY2(m_meter->replug(), qPrintable(m_meter->errorString()));
    QCOMPARE(m_meter->port(), port);
    Client again(port);
    QTRY_VERIFY_WITH_TIMEOUT(again.data.startsWith(kLinkUp + kReadings), kWait);
}

QTEST_GUILESS_MAIN(TestTcpMeter)
#include "tst_tcp_meter.moc"
