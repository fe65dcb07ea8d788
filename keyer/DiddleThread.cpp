#include "keyer/DiddleThread.h"

#include "keyer/uH.h"

#include "platform/EventLoop.h"

#include <QElapsedTimer>
#include <QList>

#include <algorithm>

namespace {

QList<DiddleThread*>& runningSenders()
{
    static QList<DiddleThread*> senders;
    return senders;
}

// The character as the code table knows it: small letters as capitals. A null QChar
// when it has no code of its own.
QChar keyable(QChar c)
{
    if (c >= u'a' && c <= u'z')
        c = QChar(c.unicode() - u'a' + u'A');
    return uH::baudot(QString(c)) == uH::baudot(QStringLiteral("LTRS")) ? QChar() : c;
}

} // namespace

DiddleThread::DiddleThread(QObject* parent)
    : QObject(parent)
{
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    connect(&pause_, &QTimer::timeout, this, &DiddleThread::pass);
}

DiddleThread::~DiddleThread()
{
    runningSenders().removeAll(this);
}

void DiddleThread::Run()
{
    if (running_)
        return;
    running_ = true;
    suspended_ = false;
    runningSenders().append(this);
    pause_.start(0);
}

void DiddleThread::Kill()
{
    running_ = false;
    suspended_ = false;
    pause_.stop();
    runningSenders().removeAll(this);
}

void DiddleThread::Suspend()
{
    if (!running_ || suspended_)
        return;
    suspended_ = true;
    remainingPause_ = std::max(0, pause_.remainingTime());
    pause_.stop();
}

void DiddleThread::Resume()
{
    if (!running_ || !suspended_)
        return;
    suspended_ = false;
    pause_.start(remainingPause_);
}

int DiddleThread::keyNextCode()
{
    // A character without a code of its own is dropped: keyed as a letters shift it
    // would leave the output in letters case while the flag still says figures.
    QChar c;
    while (!uH::fskStream.isEmpty() && (c = keyable(uH::fskStream.front())).isNull())
        uH::fskStream.remove(0, 1);

    const int ltrs = uH::baudot(QStringLiteral("LTRS"));
    const int figs = uH::baudot(QStringLiteral("FIGS"));
    if (uH::fskStream.isEmpty()) {
        uH::sendFSK(ltrs);
        uH::figsShift = false;
        return codeMs;
    }

    int codes = 1;
    const QString character(c);
    if (character == QLatin1String(" ") && !uH::unshiftOnSpace) {
        // A space is the same code in either case.
    } else if (uH::isLTRS(character)) {
        if (uH::figsShift) {
            uH::sendFSK(ltrs);
            uH::figsShift = false;
            codes = 2;
        }
    } else if (!uH::figsShift) {
        uH::sendFSK(figs);
        uH::figsShift = true;
        codes = 2;
    }
    uH::sendFSK(uH::baudot(character));
    uH::fskStream.remove(0, 1);
    return codes * codeMs;
}

void DiddleThread::pass()
{
    if (!running_ || suspended_)
        return;
    const int pauseMs = keyNextCode();
    // The codes leave now, also when a keyer pause holds the main thread.
    uH::pushWrites();
    pause_.start(pauseMs);
}

bool DiddleThread::runPassDueWithin(int ms)
{
    DiddleThread* next = nullptr;
    int due = 0;
    for (DiddleThread* sender : runningSenders()) {
        if (sender->suspended_ || !sender->pause_.isActive())
            continue;
        const int remaining = std::max(0, sender->pause_.remainingTime());
        if (remaining <= ms && (!next || remaining < due)) {
            next = sender;
            due = remaining;
        }
    }
    if (!next)
        return false;
    platform::sleepCurrentThread(due);
    next->pass();
    return true;
}

namespace uH {

void keyerPause(int ms)
{
    // What was written before the pause leaves before it, as the pause is meant to.
    pushWrites();
    QElapsedTimer held;
    held.start();
    for (;;) {
        const qint64 left = ms - held.elapsed();
        if (left <= 0)
            return;
        if (!DiddleThread::runPassDueWithin(int(left))) {
            platform::sleepCurrentThread(int(left));
            return;
        }
    }
}

} // namespace uH
