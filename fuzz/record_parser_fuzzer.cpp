// Fuzzes the record parser through the real meter window, fed as the serial path feeds
// it. The first byte of an input chooses the run: bit 0 set starts with the link down,
// so the first ";" runs the link-up burst with the rest of the input arriving during its
// pauses; the other bits give the read size (1 to 128 bytes). The rest is what the meter
// sent.

#include "parserfeed/ParserFeed.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

namespace {
ParserFeed* feed = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "record_parser_fuzzer";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down among the exit handlers crashes in Qt.
    new QApplication(argc, argv);
    // The burst's pauses handle what is waiting and return: thousands of runs a second.
    feed = new ParserFeed(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool linkDown = (data[0] & 1) != 0;
    const qsizetype readSize = 1 + (data[0] >> 1);
    feed->reset(!linkDown);
    feed->feed(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), readSize);
    return 0;
}
