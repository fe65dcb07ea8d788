#pragma once

// The FSK sender: keys the text queued in uH::fskStream as Baudot codes on the keyer's
// FSK channel, one code every 165 ms, with a letters or figures shift in front of a
// character whose case differs from the output's, and letters shifts while the queue is
// empty.
//
// It runs on the main thread, where the keyer port and the router socket live, so no
// other thread ever writes them and the queue needs no lock: each pass is a timer tick,
// and the keyer's own pauses (uH::keyerPause) run the passes that fall due while they
// hold the main thread, so the keying keeps its pace through them.

#include <QObject>
#include <QTimer>

class DiddleThread : public QObject {
    Q_OBJECT
public:
    // Milliseconds per code sent.
    static constexpr int codeMs = 165;

    explicit DiddleThread(QObject* parent = nullptr);
    ~DiddleThread() override;

    // The thread's operations. Run starts keying (a running thread goes on as it is);
    // Kill stops it; Suspend holds it where it is and Resume lets it go on.
    void Run();
    void Kill();
    void Suspend();
    void Resume();
    bool isRunning() const { return running_; }

    // One pass of the body: keys the head of the queue (with its shift) or one letters
    // shift when the queue is empty, and returns the pause before the next pass in ms.
    int keyNextCode();

    // The running sender whose next pass is due within `ms` milliseconds: runs that pass
    // when its time comes and returns true; false (at once) when none falls due. The
    // keyer's pauses call it while they hold the main thread.
    static bool runPassDueWithin(int ms);

private:
    void pass();

    QTimer pause_;
    bool running_ = false;
    bool suspended_ = false;
    int remainingPause_ = 0;
};
