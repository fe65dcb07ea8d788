#include "meter_window/RelaySocket.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

bool listenOnAnyPort = false;

// Bytes kept from a peer before it is read; Qt stops reading the network beyond this.
constexpr qint64 readBufferSize = 256 * 1024;

// A peer whose machine vanished (power cut, cable pulled, address gone) sends nothing,
// not even a reset; both ends must still notice within about half a minute, so that a
// SERVER frees its one client slot and a CLIENT connects again. Keep-alive probes find it
// on a connection at rest; while sent data waits unacknowledged (a SERVER relaying meter
// output) no probe goes out and only the user time-out bounds the retransmissions, which
// would otherwise go on for about a quarter of an hour.
constexpr int keepAliveIdleS = 10, keepAliveIntervalS = 5, keepAliveCount = 3;
constexpr unsigned peerSilenceLimitMs = (keepAliveIdleS + keepAliveIntervalS * keepAliveCount) * 1000;

void watchForVanishedPeer(QTcpSocket* socket)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return;
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &keepAliveIdleS, sizeof keepAliveIdleS);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &keepAliveIntervalS, sizeof keepAliveIntervalS);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &keepAliveCount, sizeof keepAliveCount);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &peerSilenceLimitMs, sizeof peerSilenceLimitMs);
}

} // namespace

RelaySocket::RelaySocket(QObject* parent)
    : QObject(parent)
{
    listenRetry_.setSingleShot(true);
    listenRetry_.setInterval(listenRetryMs);
    connect(&listenRetry_, &QTimer::timeout, this, &RelaySocket::Listen);
    closeListener_.setSingleShot(true);
    closeListener_.setInterval(0);
    connect(&closeListener_, &QTimer::timeout, this, [this] {
        if (server_ && !accepting_)
            server_->close();
    });
}

RelaySocket::~RelaySocket()
{
    if (socket_)
        socket_->disconnect(this);
}

void RelaySocket::setPort(qint64 port)
{
    port_ = port;
}

void RelaySocket::setAddress(const QString& address)
{
    address_ = address;
}

void RelaySocket::Listen()
{
    serving_ = true;
    listenRetry_.stop();
    closeListener_.stop();
    accepting_ = true;
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &RelaySocket::acceptPending);
    }
    if (server_->isListening())
        return;
    const bool anyPort = std::exchange(listenOnAnyPort, false);
    if (anyPort || isValidPort(port_)) {
        if (server_->listen(QHostAddress::Any, anyPort ? 0 : quint16(port_))) {
            if (anyPort)
                port_ = server_->serverPort();
            listenFailing_ = false;
            return;
        }
    }
    lastError_ = errorBase + int(server_->serverError());
    if (!listenFailing_) {
        listenFailing_ = true;
        emit ListenFailed(server_->errorString());
    }
    listenRetry_.start();
}

void RelaySocket::acceptPending()
{
    while (QTcpSocket* incoming = server_->nextPendingConnection()) {
        // A client that connected and left at once must not take the slot of the one
        // behind it, nor must a client whose leaving is not reported yet.
        if (peerHasLeft(incoming)) {
            discard(incoming);
            continue;
        }
        if (socket_ && peerHasLeft(socket_))
            dropConnection();
        if (socket_ || !accepting_) {
            discard(incoming); // one client at a time
            continue;
        }
        adopt(incoming);
        emit Connected();
    }
}

void RelaySocket::Connect()
{
    serving_ = false;
    if (!isValidPort(port_))
        return; // nothing to try; the opening and Apply never give such a port
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        return;
    if (lastConnectAttempt_.isValid() && !lastConnectAttempt_.hasExpired(connectRetryMs))
        return;
    lastConnectAttempt_.start();
    if (!socket_) {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this] {
            watchForVanishedPeer(socket_);
            emit Connected();
        });
        adopt(socket);
    }
    errorReported_ = false;
    socket_->connectToHost(address_, quint16(port_));
}

void RelaySocket::adopt(QTcpSocket* socket)
{
    socket_ = socket;
    socket->setParent(this);
    socket->setReadBufferSize(readBufferSize);
    errorReported_ = false;
    if (socket->state() == QAbstractSocket::ConnectedState)
        watchForVanishedPeer(socket);
    connect(socket, &QTcpSocket::readyRead, this, &RelaySocket::DataAvailable);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { reportError(int(error)); });
    // A peer can leave without an error of its own; the loss must still be reported.
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { reportError(int(QAbstractSocket::RemoteHostClosedError)); });
}

void RelaySocket::reportError(int qtError)
{
    if (errorReported_)
        return;
    errorReported_ = true;
    lastError_ = errorBase + qtError;
    emit Error(lastError_);
}

void RelaySocket::Disconnect()
{
    if (socket_) {
        errorReported_ = true; // ours, not the peer's
        socket_->disconnectFromHost();
    }
}

bool RelaySocket::peerHasLeft(QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return true;
    // The peer's end of the stream (or a reset) shows even behind bytes that it sent
    // before leaving and that are not read yet; a peek would see only those bytes.
    pollfd entry{int(socket->socketDescriptor()), POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void RelaySocket::discard(QTcpSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

void RelaySocket::dropConnection()
{
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    discard(socket);
}

void RelaySocket::Close()
{
    listenRetry_.stop();
    dropConnection();
    accepting_ = false;
    // The listening socket closes once this event is over: a Listen() right after (a
    // lost client's error handler) keeps it, and a client already waiting in its queue
    // keeps its place.
    if (server_ && server_->isListening())
        closeListener_.start();
}

void RelaySocket::ServeOn(qint64 port)
{
    if (serving_ && port == port_ && (IsListening() || IsConnected()))
        return;
    Close();
    // Close() leaves the listening socket open until this event is over; a new port
    // needs it closed now, or Listen() would keep the old one.
    if (server_ && port != port_) {
        closeListener_.stop();
        server_->close();
    }
    port_ = port;
    listenFailing_ = false;
    Listen();
}

void RelaySocket::ConnectTo(const QString& address, qint64 port)
{
    if (!serving_ && socket_ && socket_->state() != QAbstractSocket::UnconnectedState && address == address_
        && port == port_)
        return;
    Close();
    address_ = address;
    port_ = port;
    lastConnectAttempt_.invalidate();
    Connect();
}

bool RelaySocket::IsConnected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool RelaySocket::IsListening() const
{
    return server_ && server_->isListening() && accepting_ && !socket_;
}

void RelaySocket::listenOnAnyPortForTesting(bool on)
{
    listenOnAnyPort = on;
}

quint16 RelaySocket::listeningPort() const
{
    return IsListening() ? server_->serverPort() : 0;
}

QIODevice* RelaySocket::connection() const
{
    return socket_;
}

void RelaySocket::Write(QByteArrayView bytes)
{
    if (!IsConnected())
        return; // lost, as a write to a link that is down is
    if (socket_->bytesToWrite() + bytes.size() > maxPendingWrite)
        return; // the peer is not reading: do not pile up its data
    socket_->write(bytes.data(), bytes.size());
    // Out now, not when the event loop next comes round.
    socket_->flush();
}
