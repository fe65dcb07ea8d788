#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The meter window's TCP link. A SERVER listens and then carries the one accepted
// connection; a CLIENT connects to its server. Raw bytes both ways, no framing.
class RelaySocket : public QObject {
    Q_OBJECT
public:
    explicit RelaySocket(QObject* parent = nullptr);
    ~RelaySocket() override;

    void setPort(qint64 port);
    qint64 port() const { return port_; }
    void setAddress(const QString& address);
    QString address() const { return address_; }

    void Listen();
    void Connect();
    void Disconnect();
    void Close();

    bool IsConnected() const;
    QByteArray ReadAll();
    // Writes to the connected peer; dropped when there is none.
    void Write(const QByteArray& bytes);
    int LastErrorCode() const { return lastError_; }

signals:
    void DataAvailable();
    void Connected();
    void Error(int code);

private:
    qint64 port_ = 0;
    QString address_;
    int lastError_ = 0;
    QTcpServer* server_ = nullptr;
    QTcpSocket* socket_ = nullptr;
};
