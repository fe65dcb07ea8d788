#pragma once

#include "fakemeter/MeterModel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// What every meter transport shares: the model, the record of the bytes the
// application sent, the path the answers take out (delay, chunking) and the
// fault switches. A transport only moves bytes; it hands what it reads to
// takeCommands() and writes what writeToPeer() is given.
class MeterLink : public QObject
{
    Q_OBJECT
public:
    // Bound of every byte buffer kept here: the received and sent records and
    // the output waiting for the peer.
    static constexpr qsizetype kMaxKept = 64 * 1024;

    explicit MeterLink(QObject *parent = nullptr);
    ~MeterLink() override;

    MeterModel &model() { return m_model; }
    const MeterModel &model() const { return m_model; }

    // Faults.
    // Silent: commands are still recorded, but the meter neither acts on them
    // nor answers; output already waiting is dropped.
    void setSilent(bool on);
    bool isSilent() const { return m_silent; }
    // Every answer leaves this many ms after its command arrived.
    void setReplyDelay(int ms);
    int replyDelay() const { return m_delayMs; }
    // Output leaves in pieces of at most `bytes` with `pauseMs` between them;
    // 0 bytes switches this off.
    void setChunking(int bytes, int pauseMs);
    int chunkSize() const { return m_chunkSize; }
    int chunkPause() const { return m_chunkPauseMs; }
    // Arbitrary bytes (junk, unknown tags, short records) sent at once,
    // ahead of delayed answers; chunking still applies.
    void sendRaw(const QByteArray &bytes);
    // Takes the meter away as an unplugged adapter would, and brings it back.
    virtual bool unplug() = 0;
    virtual bool replug() = 0;
    virtual bool isPlugged() const = 0;

    // Everything the application sent (the last kMaxKept bytes of it).
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Everything the meter wrote to the application (the last kMaxKept bytes).
    QByteArray sent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }

    // Run the event loop until received() (or sent()) contains `needle`, or the
    // time is up. Returns whether it was found.
    bool waitForReceived(const QByteArray &needle, int timeoutMs = 5000);
    bool waitForSent(const QByteArray &needle, int timeoutMs = 5000);

signals:
    void bytesReceived(const QByteArray &bytes);
    void bytesSent(const QByteArray &bytes);

protected:
    // Bytes read from the application: recorded, then answered command by command.
    void takeCommands(const QByteArray &bytes);
    // The model's answer to one command, with the model's clock brought up to now.
    QByteArray answer(char command);
    // Sends bytes through the delay and chunking path (nothing while silent).
    void queueOutput(const QByteArray &bytes);
    // Forgets all output not yet written (the peer went away).
    void dropOutput();
    // Writes what it can now: bytes written, 0 when the peer cannot take more
    // yet (call peerWritable() later), -1 when there is no peer.
    virtual qint64 writeToPeer(const char *data, qint64 size) = 0;
    void peerWritable() { drain(); }

private:
    struct Delayed
    {
        qint64 due;
        QByteArray bytes;
    };

    void pushOut(const QByteArray &bytes);
    void drain();
    void releaseDue();
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);

    MeterModel m_model;
    QElapsedTimer m_clock;
    qint64 m_modelTime = 0;
    bool m_silent = false;
    int m_delayMs = 0;
    int m_chunkSize = 0;
    int m_chunkPauseMs = 0;
    QList<Delayed> m_delayed;
    qsizetype m_delayedBytes = 0;
    QTimer m_delayTimer;
    QTimer m_chunkTimer;
    QByteArray m_out;
    QByteArray m_received;
    QByteArray m_sent;
};
