// Fuzzes the record parser through the real meter window, fed as the serial path feeds
// it (ParserFeed::feedFuzzInput). An input that starts with the link down makes the
// first ";" run the link-up burst with the rest of the input arriving during its pauses.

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
    feed->feedFuzzInput(QByteArrayView(data, qsizetype(size)));
    return 0;
}
