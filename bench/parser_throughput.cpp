// parser-throughput [READ_SIZE]: the record parser's cost for 10 MB of ordinary meter
// records against 10 MB with no ";", fed in reads of READ_SIZE bytes (default 512) as the
// serial path feeds it, through the real meter window.

#include "fakemeter/MeterModel.h"
#include "parserfeed/ParserFeed.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr qsizetype totalBytes = 10 * 1024 * 1024;
constexpr qsizetype sliceBytes = 256 * 1024;
constexpr qint64 timeLimitMs = 120000;

// What a meter polled every 40 ms sends, its power varying.
QByteArray ordinaryRecords()
{
    MeterModel meter;
    meter.setPower(100, 4);
    meter.setVarying(true);
    QByteArray data;
    data.reserve(totalBytes + 64);
    for (int poll = 1; data.size() < totalBytes; ++poll) {
        meter.advance(40);
        data += poll % 5 == 0 ? meter.statusRecord() : meter.readingsRecords();
    }
    data.truncate(totalBytes);
    return data;
}

struct Rate {
    double seconds;
    qsizetype bytes;
    double mbPerSecond() const { return double(bytes) / 1e6 / seconds; }
    double secondsFor10MB() const { return seconds * double(totalBytes) / double(bytes); }
};

// Feeds `data` slice by slice; stops early past the time limit and reports the part done.
Rate measure(ParserFeed& feed, const QByteArray& data, qsizetype readSize)
{
    feed.reset(true);
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < data.size() && clock.elapsed() < timeLimitMs) {
        feed.feed(data.mid(done, sliceBytes), readSize);
        done += sliceBytes;
    }
    return {double(clock.nsecsElapsed()) / 1e9, std::min(done, data.size())};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const qsizetype readSize = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 512;
    ParserFeed feed(100);

    const QByteArray ordinary = ordinaryRecords();
    QByteArray noSeparator = QByteArray(ordinary).replace(';', "");
    while (noSeparator.size() < totalBytes)
        noSeparator += noSeparator.left(totalBytes - noSeparator.size());

    const Rate records = measure(feed, ordinary, readSize);
    const Rate unframed = measure(feed, noSeparator, readSize);

    std::printf("Parser: 10 MB in reads of %lld bytes, platform %s\n", static_cast<long long>(readSize),
                qPrintable(QGuiApplication::platformName()));
    std::printf("  ordinary records  %.2f MB/s (%.2f s for 10 MB)\n", records.mbPerSecond(), records.secondsFor10MB());
    std::printf("  no \";\"            %.2f MB/s (%.2f s for 10 MB)\n", unframed.mbPerSecond(), unframed.secondsFor10MB());
    std::printf("TABLE|Parser, 10 MB with no \";\" against 10 MB of records|%.2f s|records %.2f s|%.2f×|≤ 2×\n",
                unframed.secondsFor10MB(), records.secondsFor10MB(),
                unframed.secondsFor10MB() / records.secondsFor10MB());
    return 0;
}
