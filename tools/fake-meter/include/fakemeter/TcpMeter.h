#pragma once

#include "fakemeter/MeterLink.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// A SERVER copy of the application with a meter behind it, as a CLIENT copy
// sees it. When a client connects it gets what the server's link-up brings
// (the probe's ";" and the answers to the initial query burst, 25 ms apart);
// then the answers to the server's own polling, four "Z" and one "I" every
// pollInterval() ms; and the answers to the client's own commands. One
// client at a time; a second one is disconnected at once.
class TcpMeter : public MeterLink
{
    Q_OBJECT
public:
    explicit TcpMeter(QObject *parent = nullptr);
    ~TcpMeter() override;

    // Port 0 picks a free one; read it back with port().
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }
    QString errorString() const { return m_error; }
    bool hasClient() const;

    void setPollInterval(int ms);
    int pollInterval() const { return m_pollMs; }

    // Drops the client and stops listening, as a server that lost its meter
    // and was shut down; replug() listens again on the same address and port.
    bool unplug() override;
    bool replug() override;
    bool isPlugged() const override { return m_server.isListening(); }

signals:
    void clientConnected();
    void clientDisconnected();

protected:
    qint64 writeToPeer(const char *data, qint64 size) override;

private:
    void acceptClients();
    void readClient();
    void dropClient();
    void tick();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
    QTimer m_timer;
    int m_pollMs = 40;
    QByteArray m_script;
    qsizetype m_step = 0;
    int m_pollCount = 0;
};
