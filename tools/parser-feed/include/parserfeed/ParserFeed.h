#pragma once

// The record parser with the real meter window around it, built offscreen with no serial
// port (commands to the meter are lost), fed as the serial path feeds it: each read is
// appended to the receive buffer and parsed from a queued call. The alarm box is a
// stand-in that answers at once, as a click on "Clear" would. Needs a QApplication.

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>

class MeterWindow;

class ParserFeed {
public:
    // `pauseScalePercent` shortens the link-up burst's pauses (100: real time).
    explicit ParserFeed(int pauseScalePercent);
    ~ParserFeed();
    ParserFeed(const ParserFeed&) = delete;
    ParserFeed& operator=(const ParserFeed&) = delete;

    // Starts from the start values with an empty receive buffer; a link that is down
    // makes the first ";" start the link-up burst.
    void reset(bool linkUp);

    // Delivers `bytes` as reads of at most `readSize` bytes and returns once each has been
    // parsed. The next read is on its way while one is parsed, so a parse that lets the
    // event loop run (the burst's pauses) takes it nested, as readyRead would deliver it.
    void feed(const QByteArray& bytes, qsizetype readSize);

    // Runs one fuzzer input: its first byte chooses the run (bit 0 set: the link starts
    // down; the other bits: the read size less one), the rest is what the meter sent.
    // An empty input does nothing.
    void feedFuzzInput(QByteArrayView input);

    MeterWindow* window() const { return window_; }

private:
    QTemporaryDir config_;
    QObject context_;
    MeterWindow* window_ = nullptr;
};
