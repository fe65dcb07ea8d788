// The control, radio and FSK channels to the keyer: frames on the keyer port, or one
// datagram per send to the router on this computer.

#include "keyer/KeyerWindowHost.h"
#include "keyer/uH.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace uH {

namespace {

constexpr char controlChannel = 'C';
constexpr char radioChannel = 'B';
constexpr char fskChannel = 'G';

// The parameter value of the radio port, sent low byte first.
constexpr int radioPortParameter = 0x0480;
constexpr int radioParamsPauseMs = 50;

constexpr qsizetype maxDatagramSize = 65536;

void sendDatagram(char channel, const QByteArray& payload)
{
    QUdpSocket* socket = keyerControls().UDPClient;
    if (!socket || udpMicroKeyerport < 1 || udpMicroKeyerport > 65535)
        return;
    socket->writeDatagram(channel + payload, QHostAddress(QStringLiteral("127.0.0.1")),
        quint16(udpMicroKeyerport));
}

// The bytes of `s` that a count of `n` covers.
qsizetype countedBytes(const QByteArray& s, Integer n)
{
    return qsizetype(std::clamp<Integer>(n, 0, s.size()));
}

} // namespace

void sendControl(const QByteArray& s, Integer n)
{
    if (useRouter) {
        sendDatagram(controlChannel, s);
        return;
    }
    const qsizetype count = countedBytes(s, n);
    for (qsizetype i = 0; i < count; ++i) {
        const bool firstOrLast = i == 0 || i == count - 1;
        QByteArray pair;
        appendControl(UInt8(s[i]), pair, !firstOrLast);
        writeFrames(pair, 8);
    }
}

void sendRadio(const QByteArray& s, Integer n)
{
    if (useRouter) {
        sendDatagram(radioChannel, s);
        return;
    }
    const qsizetype count = countedBytes(s, n);
    QByteArray frames;
    for (qsizetype i = 0; i < count; ++i)
        appendRadio(UInt8(s[i]), frames);
    writeFrames(frames, 4 * Integer(count));
}

void sendFSK(Integer code)
{
    const auto k = UInt8(code);
    if (useRouter) {
        sendDatagram(fskChannel, QByteArray(1, char(k)));
        return;
    }
    QByteArray group;
    const Integer n = appendFsk(k, group);
    writeFrames(group, n);
}

void sendHeartBeat()
{
    sendControl(QByteArray::fromHex("7EFE"), 2);
}

void setRadioParams()
{
    QByteArray command = QByteArray::fromHex("01000000FE001081");
    command[1] = char(radioPortParameter & 0xFF);
    command[2] = char(radioPortParameter >> 8);
    command[3] = char(0x60);
    sendControl(command, 8);
    keyerPause(radioParamsPauseMs);
    radioParamsSet = true;
}

void readDatagrams(QUdpSocket& socket)
{
    // Each datagram is taken before it is handled: a nested call (the parser lets the
    // event loop run) goes on with the ones still waiting, in order.
    bool took = false;
    while (socket.hasPendingDatagrams()) {
        took = true;
        receivedDatagram(socket.receiveDatagram().data());
    }
    if (!took) {
        // The socket can announce data when none is waiting, and then stays deaf to later
        // datagrams until a read is tried; the read takes one that has just come in.
        QByteArray datagram(maxDatagramSize, Qt::Uninitialized);
        const qint64 size = socket.readDatagram(datagram.data(), datagram.size());
        if (size >= 0)
            receivedDatagram(datagram.left(size));
    }
}

void receivedDatagram(const QByteArray& datagram)
{
    // The router's meter bytes take the keyer port's path: a SERVER's client sees them
    // first, and a record split across datagrams is completed from the buffer's tail.
    if (!datagram.isEmpty() && datagram[0] == radioChannel)
        receivedString(datagram.mid(1));
}

} // namespace uH
