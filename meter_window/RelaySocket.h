#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QIODevice;
class QTcpServer;
class QTcpSocket;

// The meter window's TCP link. A SERVER listens on all interfaces and then carries one
// accepted connection (a second client is turned away meanwhile, unless the first has
// already left); a CLIENT connects to its server. Raw bytes both ways, no framing.
class RelaySocket : public QObject {
    Q_OBJECT
public:
    // Error codes: 100 plus Qt's socket error, so every error is above 0.
    static constexpr int errorBase = 100;
    // Bytes a peer may leave waiting to be sent before more are dropped.
    static constexpr qint64 maxPendingWrite = 64 * 1024;
    // A server that cannot listen tries again this often; a client that cannot connect
    // starts a new attempt at most this often.
    static constexpr int listenRetryMs = 5000;
    static constexpr int connectRetryMs = 1000;
    // The relay port when none is stored, and the ports a SERVER may listen on and a
    // CLIENT may connect to. Port 0, any free port, is only for listenOnAnyPortForTesting.
    static constexpr qint64 defaultPort = 2001;
    static constexpr bool isValidPort(qint64 port) { return port >= 1 && port <= 65535; }

    explicit RelaySocket(QObject* parent = nullptr);
    ~RelaySocket() override;

    void setPort(qint64 port);
    qint64 port() const { return port_; }
    void setAddress(const QString& address);
    QString address() const { return address_; }

    // SERVER: listen for one client on `port()`.
    void Listen();
    // CLIENT: connect to `address()`:`port()`, unless a connection is made or under way.
    void Connect();
    // Ends the connection (gracefully).
    void Disconnect();
    // Ends the connection and stops listening (the listening socket closes when the
    // current event is over, unless Listen() comes first).
    void Close();

    // Role changes (the setup window's Apply). Each ends what the old role left behind
    // (listening, a client, a connection or an attempt under way) before it starts the
    // new role; a role applied again unchanged keeps its connection. Failures and retries
    // are those of Listen() and Connect(), with a failure reported afresh.
    // SERVER on `port`.
    void ServeOn(qint64 port);
    // CLIENT of `address`:`port`, tried at once.
    void ConnectTo(const QString& address, qint64 port);

    bool IsConnected() const;
    bool IsListening() const;
    // The connection to read the peer's bytes from, or nullptr.
    QIODevice* connection() const;
    // Writes to the connected peer at once; dropped when there is none or when the peer
    // is not taking what it was sent.
    void Write(QByteArrayView bytes);
    int LastErrorCode() const { return lastError_; }
    // The port the server listens on (useful when port() is 0).
    quint16 listeningPort() const;

    // Tests that run side by side cannot agree on a free port: with this on, the next
    // Listen() takes whatever free port the system gives and keeps it as port(), so
    // listening again after a client leaves reuses it.
    static void listenOnAnyPortForTesting(bool on);

signals:
    void DataAvailable();
    void Connected();
    void Error(int code);
    // The server could not listen; emitted once until listening works again.
    void ListenFailed(const QString& reason);

private:
    void acceptPending();
    void adopt(QTcpSocket* socket);
    void dropConnection();
    static bool peerHasLeft(QTcpSocket* socket);
    static void discard(QTcpSocket* socket);
    void reportError(int qtError);

    qint64 port_ = 0;
    QString address_;
    // The last role started: SERVER (Listen) or CLIENT (Connect).
    bool serving_ = false;
    int lastError_ = 0;
    QTcpServer* server_ = nullptr;
    QPointer<QTcpSocket> socket_;
    bool errorReported_ = false;
    bool listenFailing_ = false;
    // Listen() was asked for and no Close() since: a SERVER takes a client.
    bool accepting_ = false;
    QTimer listenRetry_;
    QTimer closeListener_;
    QElapsedTimer lastConnectAttempt_;
};
