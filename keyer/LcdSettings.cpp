// The keyer's two-line LCD: the settings block, the line texts and the UTC clock line,
// all sent as ControlCommands.

#include "keyer/Detail.h"
#include "keyer/KeyerDisplaySettings.h"
#include "keyer/uH.h"

#include "platform/EventLoop.h"

#include <QStringList>

namespace uH {

namespace {

constexpr UInt8 storeSettingsCommand = 0x08;
constexpr UInt8 applySettingsCommand = 0x09;
constexpr UInt8 showLineCommand = 0x2C;
constexpr UInt8 restoreLineCommand = 0x2D;
constexpr UInt8 storeLineCommand = 0x2E;
constexpr UInt8 endOf = 0x80; // end byte: the code plus 0x80

constexpr int welcomeMessage = 1; // the LcdLineFunction that shows the welcome text
constexpr int lineLength = 16;
constexpr int storePauseMs = 150;

std::function<QDateTime()> utcClock;

// Puts the data between the code byte and its end byte. Code 0x09 with a 26-byte block gives 28
// bytes that start with 0x09 and end with 0x89.
QByteArray command(UInt8 code, const QByteArray& data)
{
    return char(code) + data + char(code + endOf);
}

// ShowLineCommand or StoreLineCommand for LCD line 0 or 1.
QByteArray lineCommand(UInt8 code, int line, const QByteArray& text16)
{
    // The data is the line byte, 16 text bytes and two zero bytes, 19 bytes in all, so a line
    // command is 21 bytes with its code and end byte.
    return command(code, char(line) + text16 + QByteArray(2, '\0'));
}

void send(const QByteArray& cmd)
{
    sendControl(cmd, cmd.size());
}

} // namespace

namespace detail {

void resetUtcClock()
{
    utcClock = nullptr;
}

} // namespace detail

QByteArray lineText(const QString& text)
{
    QByteArray bytes;
    // Works on code points rather than UTF-16 units, so a character outside the basic plane counts
    // once. U+00E9 keeps its byte 0xE9, while U+20AC keeps only 0xAC.
    for (char32_t c : text.toUcs4()) {
        if (bytes.size() == lineLength)
            break;
        bytes.append(char(c & 0xFF));
    }
    // A short text is padded with blanks: "ABC" becomes ABC followed by 13 blanks.
    return bytes.leftJustified(lineLength, ' ');
}

QByteArray settingsBlock(int contrast, int brightness, int line1Function, int line2Function)
{
    QByteArray block(26, '\0'); // block byte n at index n - 1
    // Bytes 1 to 8 come from the hex words of microKeyer2Default. A missing word leaves 00, and a
    // word that is not hex gives 0.
    const QStringList defaults = microKeyer2Default.split(QLatin1Char(' '));
    for (qsizetype n = 0; n < 8 && n < defaults.size(); ++n)
        block[n] = char(defaults[n].toUInt(nullptr, 16) & 0xFF);
    // Contrast is stored inverted: slider 5 gives byte 14 = 8, slider 12 gives 1 and slider 1
    // gives 12.
    block[13] = char(13 - contrast);
    block[14] = char(brightness);
    block[15] = char(line1Function);
    block[16] = char(line2Function);
    const QByteArray tail = QByteArray::fromHex("DFFFFAFFFFFFFFFF50");
    block.replace(17, tail.size(), tail);
    // The welcome rule: which of bytes 22 to 25 turn to 00.
    const bool line1Welcome = line1Function == welcomeMessage;
    const bool line2Welcome = line2Function == welcomeMessage;
    if (line1Welcome && line2Welcome) {
        block[21] = 0;
        block[22] = 0;
    } else if (line2Welcome) {
        block[23] = 0;
        block[24] = 0;
    }
    return block;
}

void setSettings(bool store, bool factoryReset)
{
    KeyerDisplaySettings& window = displaySettings();
    QByteArray block;
    int line1Function = 0;
    int line2Function = 0;
    if (factoryReset) {
        // The window switches to the welcome rows, but the line functions sent and recorded by
        // this call stay 0.
        window.selectWelcomeMessageRows();
        block = QByteArray(reinterpret_cast<const char*>(factory.data()) + 1, 26);
    } else {
        line1Function = window.lineFunction(1);
        line2Function = window.lineFunction(2);
        block = settingsBlock(window.contrast(), window.brightness(), line1Function, line2Function);
    }

    if (store)
        send(command(storeSettingsCommand, block));
    send(command(applySettingsCommand, block));

    if (factoryReset) {
        microKeyer2Line1Message = QStringLiteral("micro KEYER II  ");
        microKeyer2Line2Message = QStringLiteral("   from microHAM");
    }
    const QByteArray texts[2] = {lineText(microKeyer2Line1Message), lineText(microKeyer2Line2Message)};
    for (int line = 0; line < 2; ++line) {
        if (store) {
            // Each stored line is framed by 150 ms pauses that hold the main thread, 600 ms in all
            // for both lines.
            platform::sleepCurrentThread(storePauseMs);
            send(lineCommand(storeLineCommand, line, texts[line]));
            platform::sleepCurrentThread(storePauseMs);
        } else {
            send(lineCommand(showLineCommand, line, texts[line]));
        }
    }

    const int functions[2] = {line1Function, line2Function};
    for (int line = 0; line < 2; ++line) {
        if (functions[line] != welcomeMessage)
            send(command(restoreLineCommand, QByteArray(1, char(line))));
    }

    // Recorded after sending, and the window reads these back when it opens. Contrast keeps the
    // slider value, not the inverted byte.
    kMicroKeyerIILCDClock = window.clockLine();
    kMicroKeyerIILCDContrast = window.contrast();
    kMicroKeyerIILCDBrightness = window.brightness();
    kMicroKeyerIILCDLine1 = line1Function;
    kMicroKeyerIILCDLine2 = line2Function;
    kMicroKeyerIILCDMessage1 = microKeyer2Line1Message;
    kMicroKeyerIILCDMessage2 = microKeyer2Line2Message;
    kMicroKeyerIIString = microKeyer2Default;
}

QByteArray clockText(const QDateTime& utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    // Two-digit month and day, three blanks and hh:mm:ss make 5 + 3 + 8 = 16 bytes, exactly one
    // LCD line.
    return QString::asprintf("%02d/%02d   %02d:%02d:%02d", d.month(), d.day(), t.hour(), t.minute(), t.second())
        .toLatin1();
}

void microKeyerIIClock()
{
    // Only line 1 or 2 has a line byte; the clock timer runs only while one is chosen.
    if (utcSelection != 1 && utcSelection != 2)
        return;
    // toUTC converts a test clock given in local time before it is formatted.
    const QDateTime now = utcClock ? utcClock() : QDateTime::currentDateTimeUtc();
    send(lineCommand(showLineCommand, int(utcSelection - 1), clockText(now.toUTC())));
}

void setUtcClockForTesting(std::function<QDateTime()> clock)
{
    utcClock = std::move(clock);
}

} // namespace uH
