/*
 * Serves the emulated meter to one TCP client at a time, as a server copy of the application would
 * present it. On each accepted client a timer first plays a fixed script of command characters
 * kBurstStepMs apart, then polls 'Z' and 'I' every m_pollMs. The answers go out through
 * queueOutput(), while the client's own bytes go to takeCommands(). listen() remembers the address
 * and the bound port so that replug() can listen there again.
 */
#include "fakemeter/TcpMeter.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kReadSize = 4096;
// The server lets its event loop run this long after each command of its burst.
constexpr int kBurstStepMs = 25;

} // namespace

TcpMeter::TcpMeter(QObject *parent)
    : MeterLink(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpMeter::acceptClients);
    connect(&m_timer, &QTimer::timeout, this, &TcpMeter::tick);
}

TcpMeter::~TcpMeter()
{
    dropClient();
}

bool TcpMeter::listen(const QHostAddress &address, quint16 port)
{
    unplug();
    if (!m_server.listen(address, port)) {
        m_error = m_server.errorString();
        return false;
    }
    m_error.clear();
    m_address = address;
    // serverPort() is the port actually bound, so a requested 0 becomes a concrete port that
    // replug() reuses.
    m_port = m_server.serverPort();
    return true;
}

bool TcpMeter::hasClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void TcpMeter::setPollInterval(int ms)
{
    // The minimum is 1 ms. A running timer is retimed only once the script is done; during the
    // burst, tick() switches it at the end.
    m_pollMs = std::max(ms, 1);
    if (m_timer.isActive() && m_step >= m_script.size())
        m_timer.setInterval(m_pollMs);
}

bool TcpMeter::unplug()
{
    dropClient();
    m_server.close();
    return true;
}

bool TcpMeter::replug()
{
    if (m_server.isListening())
        return true;
    if (!m_server.listen(m_address, m_port)) {
        m_error = m_server.errorString();
        return false;
    }
    return true;
}

void TcpMeter::acceptClients()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A second client while one is connected is aborted at once.
        if (hasClient()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Clears a client that is no longer connected before taking the new one.
        dropClient();
        m_client = socket;
        connect(socket, &QTcpSocket::readyRead, this, &TcpMeter::readClient);
        connect(socket, &QTcpSocket::bytesWritten, this, &TcpMeter::peerWritable);
        connect(socket, &QTcpSocket::disconnected, this, &TcpMeter::dropClient);

        // What the server's link-up sends the meter once it answers the probe.
        const char decay = char('0' + model().decay());
        const char drop = char('0' + model().drop());
        // For example decay 4 and drop 7 give ";VVVPPMMNN4477+-LLAA". Each character is answered
        // as one command.
        m_script = QByteArrayLiteral(";VVVPPMMNN") + decay + decay + drop + drop + "+-LLAA";
        m_step = 0;
        m_pollCount = 0;
        // The first script command is answered 25 ms after the connection.
        m_timer.start(kBurstStepMs);
        emit clientConnected();
    }
}

void TcpMeter::dropClient()
{
    m_timer.stop();
    dropOutput();
    if (!m_client)
        return;
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    // Disconnecting first keeps the abort below from calling back into this slot through
    // disconnected.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit clientDisconnected();
}

void TcpMeter::readClient()
{
    // Reads in kReadSize pieces until nothing is left, checking the client on each round.
    while (m_client && m_client->bytesAvailable() > 0)
        takeCommands(m_client->read(kReadSize));
}

void TcpMeter::tick()
{
    if (!hasClient())
        return;
    // While silent the step is not advanced, so the burst resumes where it stopped.
    if (isSilent())
        return;
    if (m_step < m_script.size()) {
        queueOutput(answer(m_script.at(m_step++)));
        if (m_step == m_script.size())
            m_timer.start(m_pollMs);
        return;
    }
    // Counts 0 to 3 give 'Z' and count 4 gives 'I', so the polling repeats "ZZZZI".
    queueOutput(answer(m_pollCount++ % 5 == 4 ? 'I' : 'Z'));
}

qint64 TcpMeter::writeToPeer(const char *data, qint64 size)
{
    if (!hasClient())
        return -1;
    // Keep the socket's own buffer bounded when the client stops reading.
    if (m_client->bytesToWrite() >= kMaxKept)
        return 0;
    // A failed write (-1) is reported as 0 bytes.
    return std::max<qint64>(m_client->write(data, size), 0);
}
