#include "meter_window/RelaySocket.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

bool listenOnAnyPort = false;

// Bytes kept from a peer before it is read; Qt stops reading the network beyond this.
constexpr qint64 readBufferSize = 256 * 1024;

// Keep-alive probes find a peer that vanished without closing (power cut, cable pulled)
// within about half a minute, so the one client slot is freed.
void enableKeepAlive(QTcpSocket* socket)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return;
    const int idle = 10, interval = 5, count = 3;
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

} // namespace

RelaySocket::RelaySocket(QObject* parent)
    : QObject(parent)
{
    listenRetry_.setSingleShot(true);
    listenRetry_.setInterval(listenRetryMs);
    connect(&listenRetry_, &QTimer::timeout, this, &RelaySocket::Listen);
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
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &RelaySocket::acceptPending);
    }
    if (server_->isListening() || socket_)
        return;
    const bool anyPort = std::exchange(listenOnAnyPort, false);
    if (anyPort || (port_ >= 0 && port_ <= 65535)) {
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
        if (socket_) {
            incoming->abort(); // one client at a time
            incoming->deleteLater();
            continue;
        }
        adopt(incoming);
        server_->close();
        emit Connected();
    }
}

void RelaySocket::Connect()
{
    serving_ = false;
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        return;
    if (lastConnectAttempt_.isValid() && !lastConnectAttempt_.hasExpired(connectRetryMs))
        return;
    lastConnectAttempt_.start();
    if (!socket_) {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this] {
            enableKeepAlive(socket_);
            emit Connected();
        });
        adopt(socket);
    }
    errorReported_ = false;
    socket_->connectToHost(address_, quint16(std::clamp<qint64>(port_, 0, 65535)));
}

void RelaySocket::adopt(QTcpSocket* socket)
{
    socket_ = socket;
    socket->setParent(this);
    socket->setReadBufferSize(readBufferSize);
    errorReported_ = false;
    if (socket->state() == QAbstractSocket::ConnectedState)
        enableKeepAlive(socket);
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

void RelaySocket::dropConnection()
{
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RelaySocket::Close()
{
    listenRetry_.stop();
    dropConnection();
    if (server_)
        server_->close();
}

void RelaySocket::ServeOn(qint64 port)
{
    if (serving_ && port == port_ && (IsListening() || IsConnected()))
        return;
    Close();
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
    return server_ && server_->isListening();
}

void RelaySocket::listenOnAnyPortForTesting(bool on)
{
    listenOnAnyPort = on;
}

quint16 RelaySocket::listeningPort() const
{
    return server_ && server_->isListening() ? server_->serverPort() : 0;
}

QByteArray RelaySocket::ReadAll()
{
    return socket_ ? socket_->readAll() : QByteArray();
}

void RelaySocket::Write(const QByteArray& bytes)
{
    if (!IsConnected())
        return; // lost, as a write to a link that is down is
    if (socket_->bytesToWrite() + bytes.size() > maxPendingWrite)
        return; // the peer is not reading: do not pile up its data
    socket_->write(bytes);
}

qint64 RelaySocket::BytesToWrite() const
{
    return socket_ ? socket_->bytesToWrite() : 0;
}
