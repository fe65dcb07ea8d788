#include "meter_window/RelaySocket.h"

#include <QTcpServer>
#include <QTcpSocket>

RelaySocket::RelaySocket(QObject* parent)
    : QObject(parent)
{
}

RelaySocket::~RelaySocket() = default;

void RelaySocket::setPort(qint64 port) { port_ = port; }
void RelaySocket::setAddress(const QString& address) { address_ = address; }
void RelaySocket::Listen() {}
void RelaySocket::Connect() {}
void RelaySocket::Disconnect() {}
void RelaySocket::Close() {}
bool RelaySocket::IsConnected() const { return false; }
QByteArray RelaySocket::ReadAll() { return {}; }
void RelaySocket::Write(const QByteArray&) {}
