#pragma once

// The keyer and the router, played by the tests: a pseudo-terminal that the application
// opens as its keyer port, and a UDP socket on 127.0.0.1. The keyer side decodes the
// frames the application writes on its own (not with the application's decoder) and can
// carry the fake meter on its radio channel.

#include "KeyerBytes.h"
#include "LinkSession.h"

#include "fakemeter/MeterLink.h"
#include "keyer/LinkSwitch.h"
#include "keyer/uH.h"
#include "meter_window/RelaySocket.h"
#include "platform/ModeTimer.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// One ControlChannel byte as it came off the wire.
struct ControlByte {
    quint8 value;
    bool middle;
    qint64 atMs = -1; // when it came in
};

// Decodes what the application writes on its keyer port, unit by unit, on its own (not
// with the application's decoder), keeping the time each unit came in.
class KeyerWireDecoder {
public:
    // One byte from the wire; a radio byte it completes is appended to `meterBytes`.
    void feed(quint8 x, qint64 atMs, QByteArray& meterBytes)
    {
        if (!(x & 0x80)) {
            frame_[0] = x;
            got_ = 1;
            return;
        }
        if (got_ == 0 || got_ > 3)
            return;
        frame_[got_++] = x;
        if (got_ < 4)
            return;
        const quint8 h = frame_[0];
        position_ = (h & 0x40) ? position_ + 1 : 0;
        if (position_ == 0 && pending_) {
            control << *pending_;
            pending_.reset();
        } else if (position_ == 2) {
            pending_.reset(); // it was the second frame of an FSK group
        }
        if (h & 0x20) {
            const char d = char((frame_[1] & 0x7F) | ((h & 0x04) ? 0x80 : 0));
            radio += d;
            radioTimes << atMs;
            meterBytes += d;
        }
        const quint8 v = quint8((frame_[3] & 0x7F) | ((h & 0x01) ? 0x80 : 0));
        if (position_ == 1) {
            const ControlByte b{v, (h & 0x08) != 0, atMs};
            // A plain zero at position 1 may be the second frame of an FSK group: which
            // one it is shows with the next frame.
            if (h == 0x40 && v == 0)
                pending_ = b;
            else
                control << b;
        } else if (position_ == 3 && (h & 0x08)) {
            fsk += char(v);
            fskTimes << atMs;
        }
    }

    // The ControlCommands on the wire: a first byte, its middle bytes and a last byte;
    // with `lastByteTimes`, when each command's last byte came in.
    QList<QByteArray> controlCommands(QList<qint64>* lastByteTimes = nullptr) const
    {
        QList<QByteArray> commands;
        QByteArray current;
        for (const ControlByte& b : control) {
            current += char(b.value);
            if (!b.middle && current.size() > 1) {
                commands << current;
                current.clear();
                if (lastByteTimes)
                    *lastByteTimes << b.atMs;
            }
        }
        return commands;
    }

    void clear()
    {
        radio.clear();
        radioTimes.clear();
        control.clear();
        pending_.reset();
        fsk.clear();
        fskTimes.clear();
    }

    QByteArray radio;
    QList<qint64> radioTimes;
    QList<ControlByte> control;
    QByteArray fsk; // Baudot codes
    QList<qint64> fskTimes;

private:
    quint8 frame_[4] = {};
    int got_ = 0;
    qint64 position_ = 0;
    std::optional<ControlByte> pending_;
};

// A raw pseudo-terminal for the application's keyer port: the master end, non-blocking,
// stays with the test; returns the path the application opens, a link to the slave end in
// `folder`. The port is named by that link, not by /dev/pts/N: the serial port locks the
// name it is given, and a terminal number is handed to other test processes as soon as it
// is free, so a lock on "pts N" can still be another test's.
inline QString openKeyerPty(int& master, int& slave, const QTemporaryDir& folder)
{
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        qFatal("openpty failed");
    termios tio;
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const QString link = folder.filePath(QStringLiteral("keyer"));
    if (!folder.isValid() || ::symlink(::ttyname(slave), QFile::encodeName(link).constData()) != 0)
        qFatal("the link to the keyer's terminal could not be made");
    return link;
}

class PtyKeyer : public MeterLink {
public:
    PtyKeyer()
    {
        path_ = openKeyerPty(master_, slave_, linkFolder_);
        notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readMaster(); });
        clock_.start();
    }

    ~PtyKeyer() override { unplug(); }

    QString path() const { return path_; }

    // With a meter attached, radio bytes from the application go to the fake meter and
    // its answers come back as RadioFrames.
    void attachMeter(bool on) { meterAttached_ = on; }

    // Raw bytes to the application, as the keyer would send them.
    void writeRaw(const QByteArray& bytes)
    {
        qsizetype done = 0;
        QElapsedTimer waited;
        waited.start();
        while (done < bytes.size() && waited.elapsed() < 2000) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QTest::qWait(1);
        }
    }

    // Meter bytes on the radio channel, one RadioFrame each.
    void sendRadio(const QByteArray& bytes) { writeRaw(radioFrames(bytes)); }

    static QByteArray radioFrames(const QByteArray& bytes)
    {
        QByteArray frames;
        for (char c : bytes) {
            const auto d = quint8(c);
            frames += char(0x28 | ((d & 0x80) ? 0x04 : 0));
            frames += char(0x80 | d);
            frames += char(0x80);
            frames += char(0x80);
        }
        return frames;
    }

    // A ControlCommand to the application: a flags frame and a command frame per byte.
    void sendControl(const QByteArray& command)
    {
        QByteArray frames;
        for (qsizetype i = 0; i < command.size(); ++i) {
            const auto d = quint8(command[i]);
            const bool middle = i > 0 && i < command.size() - 1;
            frames += QByteArray::fromHex("08808080");
            frames += char(0x40 | (middle ? 0x08 : 0) | ((d & 0x80) ? 0x01 : 0));
            frames += char(0x80);
            frames += char(0x80);
            frames += char(0x80 | (d & 0x7F));
        }
        writeRaw(frames);
    }

    // Everything the application wrote, and what it carried.
    QByteArray wire() const { return wire_; }
    QByteArray radio() const { return decoded_.radio; }
    QByteArray fsk() const { return decoded_.fsk; }
    // Milliseconds since this keyer opened at which radio byte i arrived.
    qint64 radioTime(qsizetype i) const { return decoded_.radioTimes.value(i, -1); }
    void clearWire()
    {
        wire_.clear();
        decoded_.clear();
    }

    // The ControlCommands on the wire: a first byte, its middle bytes and a last byte.
    QList<QByteArray> controlCommands() const { return decoded_.controlCommands(); }

    bool waitForWire(qsizetype bytes, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return wire_.size() >= bytes; }, timeoutMs);
    }
    bool waitForCommands(qsizetype n, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return controlCommands().size() >= n; }, timeoutMs);
    }

    bool unplug() override
    {
        delete notifier_;
        notifier_ = nullptr;
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
        master_ = slave_ = -1;
        return true;
    }
    bool replug() override { return false; }
    bool isPlugged() const override { return master_ >= 0; }

protected:
    qint64 writeToPeer(const char* data, qint64 size) override
    {
        if (master_ < 0)
            return -1;
        writeRaw(radioFrames(QByteArray(data, size)));
        return size;
    }

private:
    void readMaster()
    {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const QByteArray bytes(buffer, n);
        wire_ += bytes;
        QByteArray meterBytes;
        for (char c : bytes)
            decoded_.feed(quint8(c), clock_.elapsed(), meterBytes);
        if (meterAttached_ && !meterBytes.isEmpty())
            takeCommands(meterBytes);
    }

    QTemporaryDir linkFolder_;
    QString path_;
    int master_ = -1;
    int slave_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool meterAttached_ = false;
    QElapsedTimer clock_;

    QByteArray wire_;
    KeyerWireDecoder decoded_;
};

// How much earlier than designed a timed keyer may see a unit come in: its reader thread
// can be held up (a busy machine) after one unit and not after the next. Beside a second
// copy of the suite a 165 ms gap has been read as 92 ms. A gap that is not kept at all
// (no pause, or one code's pause where two were due) still falls outside.
constexpr qint64 arrivalSlackMs = 100;

// A keyer that reads its port on a thread of its own, so the time each unit came in is
// true also while the application holds its main thread (in the keyer's pauses).
class TimedKeyer {
public:
    TimedKeyer()
    {
        path_ = openKeyerPty(master_, slave_, linkFolder_);
        clock_.start();
        reader_ = std::thread([this] { read(); });
    }

    ~TimedKeyer()
    {
        stop_ = true;
        reader_.join();
        ::close(master_);
        ::close(slave_);
    }

    QString path() const { return path_; }
    // Milliseconds since this keyer opened.
    qint64 now() const { return clock_.elapsed(); }

    KeyerWireDecoder decoded() const
    {
        std::lock_guard lock(mutex_);
        return decoder_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        decoder_.clear();
    }
    bool waitFor(const std::function<bool(const KeyerWireDecoder&)>& condition, int timeoutMs = 5000) const
    {
        return QTest::qWaitFor([&] { return condition(decoded()); }, timeoutMs);
    }

private:
    void read()
    {
        pollfd ready{master_, POLLIN, 0};
        QByteArray meterBytes; // no meter behind this keyer
        while (!stop_) {
            if (::poll(&ready, 1, 10) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            const qint64 at = clock_.elapsed();
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i)
                decoder_.feed(quint8(buffer[i]), at, meterBytes);
        }
    }

    QTemporaryDir linkFolder_;
    QString path_;
    int master_ = -1;
    int slave_ = -1;
    QElapsedTimer clock_;
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    KeyerWireDecoder decoder_;
    std::thread reader_;
};

// The router on 127.0.0.1: collects the datagrams the application sends it.
class LoopbackRouter : public QObject {
public:
    LoopbackRouter()
    {
        socket_.bind(QHostAddress::LocalHost, 0);
        connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            while (socket_.hasPendingDatagrams())
                datagrams_ << socket_.receiveDatagram().data();
        });
    }

    quint16 port() const { return socket_.localPort(); }
    QList<QByteArray> datagrams() const { return datagrams_; }
    void clear() { datagrams_.clear(); }
    bool waitForDatagrams(qsizetype n, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return datagrams_.size() >= n; }, timeoutMs);
    }

    // A datagram to the application's router socket.
    void send(const QByteArray& datagram, quint16 toPort)
    {
        socket_.writeDatagram(datagram, QHostAddress::LocalHost, toPort);
    }

private:
    QUdpSocket socket_;
    QList<QByteArray> datagrams_;
};

// The meter window with its meter link quiet (a silent meter on Serial1, the poll timer
// stopped) and the keyer module at its start values.
struct KeyerSession : LinkSession {
    explicit KeyerSession(const SessionOptions& options = {})
        : LinkSession(quiet(options))
    {
        window->Timer1->setMode(platform::ModeTimer::Off);
    }

    ~KeyerSession() { uH::resetToStartValues(); }

    static SessionOptions quiet(SessionOptions options)
    {
        uH::resetToStartValues();
        options.silentMeter = true;
        return options;
    }

    // The link on, the keyer port on the pseudo-terminal keyer.
    bool onSerial(PtyKeyer& keyer) { return uH::switchLinkOnForTesting({.keyerPort = keyer.path()}); }
    bool onSerial(TimedKeyer& keyer) { return uH::switchLinkOnForTesting({.keyerPort = keyer.path()}); }

    // The link on through the router, with the window's router socket bound.
    bool onRouter(LoopbackRouter& router)
    {
        return uH::switchLinkOnForTesting(
            {.useRouter = true, .routerPort = router.port(), .bindReceive = true});
    }

    quint16 routerSocketPort() const { return window->UDPClient->localPort(); }
};
