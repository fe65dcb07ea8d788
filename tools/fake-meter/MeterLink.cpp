/*
 * Stands in for a meter on the far end of a link: each byte received is a one-letter command,
 * answered by MeterModel through answer(), and each answer goes either straight to the output
 * queue or first into a delay queue that releaseDue empties as entries fall due. pushOut collects
 * output in m_out, and drain hands it to writeToPeer, whole or in chunks separated by a pause on
 * m_chunkTimer. What was received and what was sent is kept in m_received and m_sent, bounded to
 * the newest kMaxKept bytes each, for waitForReceived and waitForSent to search while waitUntil
 * runs the event loop.
 */
#include "fakemeter/MeterLink.h"

#include <QEventLoop>

#include <algorithm>

namespace {

// Keeps only the newest kMaxKept bytes by cutting from the front, so a search of the record sees
// the latest traffic.
void appendBounded(QByteArray &record, const QByteArray &bytes)
{
    record.append(bytes);
    if (record.size() > MeterLink::kMaxKept)
        record.remove(0, record.size() - MeterLink::kMaxKept);
}

} // namespace

MeterLink::MeterLink(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_delayTimer, &QTimer::timeout, this, &MeterLink::releaseDue);
    m_chunkTimer.setSingleShot(true);
    connect(&m_chunkTimer, &QTimer::timeout, this, &MeterLink::drain);
}

MeterLink::~MeterLink() = default;

void MeterLink::setSilent(bool on)
{
    // Going silent also drops any answers still delayed or pending, not just future ones.
    m_silent = on;
    if (on)
        dropOutput();
}

void MeterLink::setReplyDelay(int ms)
{
    m_delayMs = std::max(ms, 0);
}

void MeterLink::setChunking(int bytes, int pauseMs)
{
    m_chunkSize = std::max(bytes, 0);
    m_chunkPauseMs = std::max(pauseMs, 0);
    // Turning chunking off sends whatever is pending at once instead of leaving it until a pause
    // ends.
    if (m_chunkSize == 0) {
        m_chunkTimer.stop();
        drain();
    }
}

void MeterLink::sendRaw(const QByteArray &bytes)
{
    pushOut(bytes);
}

void MeterLink::takeCommands(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    appendBounded(m_received, bytes);
    emit bytesReceived(bytes);
    if (m_silent)
        return;
    // Answer by answer, so that a flood loses whole answers once output is full.
    for (char c : bytes)
        queueOutput(answer(c));
}

QByteArray MeterLink::answer(char command)
{
    const qint64 now = m_clock.elapsed();
    // The model's clock follows real elapsed time, so a varying reading has moved on between two
    // commands.
    m_model.advance(now - m_modelTime);
    m_modelTime = now;
    return m_model.handle(command);
}

void MeterLink::queueOutput(const QByteArray &bytes)
{
    if (m_silent || bytes.isEmpty())
        return;
    // Goes straight out only when nothing is still delayed; otherwise a delay of 0 still queues
    // behind earlier answers, keeping answers in order.
    if (m_delayMs == 0 && m_delayed.isEmpty()) {
        pushOut(bytes);
        return;
    }
    // A meter that cannot keep up loses answers rather than memory.
    if (m_delayedBytes + bytes.size() > kMaxKept)
        return;
    m_delayed.append({m_clock.elapsed() + m_delayMs, bytes});
    m_delayedBytes += bytes.size();
    // The timer is aimed at the first entry only; releaseDue re-aims it after each release.
    if (!m_delayTimer.isActive())
        m_delayTimer.start(int(std::max<qint64>(m_delayed.first().due - m_clock.elapsed(), 0)));
}

void MeterLink::releaseDue()
{
    const qint64 now = m_clock.elapsed();
    while (!m_delayed.isEmpty() && m_delayed.first().due <= now) {
        const QByteArray bytes = m_delayed.takeFirst().bytes;
        m_delayedBytes -= bytes.size();
        pushOut(bytes);
    }
    if (!m_delayed.isEmpty())
        m_delayTimer.start(int(std::max<qint64>(m_delayed.first().due - now, 0)));
}

void MeterLink::pushOut(const QByteArray &bytes)
{
    // An answer that would push pending output past kMaxKept is dropped whole rather than cut.
    if (bytes.isEmpty() || m_out.size() + bytes.size() > kMaxKept)
        return;
    m_out.append(bytes);
    drain();
}

void MeterLink::drain()
{
    if (m_out.isEmpty() || m_chunkTimer.isActive())
        return;
    const qint64 want = m_chunkSize > 0 ? std::min<qint64>(m_chunkSize, m_out.size()) : m_out.size();
    const qint64 written = writeToPeer(m_out.constData(), want);
    // A write error throws away all pending output; a write of 0 leaves it for a later drain.
    if (written < 0) {
        m_out.clear();
        return;
    }
    if (written == 0)
        return;
    const QByteArray piece = m_out.left(written);
    m_out.remove(0, written);
    appendBounded(m_sent, piece);
    emit bytesSent(piece);
    // The pause also holds back output that arrives right after this piece.
    if (m_chunkSize > 0 && written == want)
        m_chunkTimer.start(m_chunkPauseMs);
}

void MeterLink::dropOutput()
{
    m_delayTimer.stop();
    m_chunkTimer.stop();
    m_delayed.clear();
    m_delayedBytes = 0;
    m_out.clear();
}

// Checks the predicate only when bytes are received or sent, or once more when the deadline quits
// the loop, so a condition that changes otherwise is seen only at timeout.
bool MeterLink::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    const auto onReceived = connect(this, &MeterLink::bytesReceived, &loop, check);
    const auto onSent = connect(this, &MeterLink::bytesSent, &loop, check);
    deadline.start(std::max(timeoutMs, 0));
    loop.exec();
    disconnect(onReceived);
    disconnect(onSent);
    return done();
}

bool MeterLink::waitForReceived(const QByteArray &needle, int timeoutMs)
{
    return waitUntil([&] { return m_received.contains(needle); }, timeoutMs);
}

bool MeterLink::waitForSent(const QByteArray &needle, int timeoutMs)
{
    return waitUntil([&] { return m_sent.contains(needle); }, timeoutMs);
}
