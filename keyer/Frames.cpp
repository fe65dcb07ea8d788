// Frames on the keyer port: four bytes, a header (bit 7 clear) and three data bytes (bit
// 7 set) that carry seven bits each; the header carries the eighth bits and says what
// the data bytes hold.

#include "keyer/Detail.h"
#include "keyer/KeyerWindowHost.h"
#include "keyer/uH.h"

#include <QSerialPort>

namespace uH {

namespace {

// Header bits.
constexpr UInt8 continuesGroup = 0x40;
constexpr UInt8 carriesRadio = 0x20;
constexpr UInt8 carriesSecondChannel = 0x10;
constexpr UInt8 carriesByte3 = 0x08; // at group position 1: the middle-byte mark
constexpr UInt8 radioBit7 = 0x04;
constexpr UInt8 byte3Bit7 = 0x01;

constexpr UInt8 dataMark = 0x80;

bool bit7(UInt8 b)
{
    return (b & 0x80) != 0;
}

// Bytes read from the keyer port and not yet assembled, from `pendingPos` on.
QByteArray pending;
qsizetype pendingPos = 0;

void assembleOne(UInt8 x)
{
    if (!bit7(x)) {
        frame[0] = x;
        byteOrderinFrame = 1;
    } else if (byteOrderinFrame <= 3) {
        frame[std::size_t(byteOrderinFrame)] = x;
        byteOrderinFrame += 1;
        if (byteOrderinFrame == 4)
            ParseFrame(frame);
    }
    // A data byte after a complete frame is dropped until the next header.
}

} // namespace

namespace detail {

void resetFrameAssembly()
{
    pending.clear();
    pendingPos = 0;
}

} // namespace detail

Integer appendRadio(UInt8 d, QByteArray& buffer)
{
    UInt8 header = 0x28;
    if (bit7(flagByte))
        header |= byte3Bit7;
    if (bit7(d))
        header |= radioBit7;
    buffer.append(char(header));
    buffer.append(char(dataMark | d));
    buffer.append(char(dataMark));
    buffer.append(char(dataMark | flagByte));
    return 4;
}

namespace {

// A group's first frame: the flags byte at position 0.
void appendFlagsFrame(QByteArray& buffer)
{
    buffer.append(char(bit7(flagByte) ? 0x09 : 0x08));
    buffer.append(char(dataMark));
    buffer.append(char(dataMark));
    buffer.append(char(dataMark | flagByte));
}

// A frame that continues the group, with `d` in its third data byte; `middle` marks it
// as the group's middle byte.
void appendContinuingFrame(UInt8 d, QByteArray& buffer, bool middle)
{
    UInt8 header = continuesGroup;
    if (middle)
        header |= carriesByte3;
    if (bit7(d))
        header |= byte3Bit7;
    buffer.append(char(header));
    buffer.append(char(dataMark));
    buffer.append(char(dataMark));
    buffer.append(char(dataMark | d));
}

} // namespace

Integer appendControl(UInt8 d, QByteArray& buffer, bool middle)
{
    appendFlagsFrame(buffer);
    appendContinuingFrame(d, buffer, middle); // the command byte at position 1
    return 8;
}

Integer appendFsk(UInt8 code, QByteArray& buffer)
{
    appendFlagsFrame(buffer);
    appendContinuingFrame(0, buffer, false);
    appendContinuingFrame(0, buffer, false);
    appendContinuingFrame(code, buffer, true);
    return 16;
}

void writeFrames(const QByteArray& s, Integer)
{
    QSerialPort* port = keyerControls().uHSerial;
    if (port && port->isOpen())
        port->write(s);
}

void pushWrites()
{
    QSerialPort* port = keyerControls().uHSerial;
    if (port && port->isOpen())
        port->flush();
}

DecodedFrame decodeFrame(const std::array<UInt8, 6>& f, Integer& position)
{
    DecodedFrame decoded;
    const UInt8 h = f[0];
    if (bit7(h))
        return decoded;
    position = (h & continuesGroup) ? position + 1 : 0;
    if (h & carriesRadio)
        decoded.radio = UInt8((f[1] & 0x7F) | ((h & radioBit7) ? 0x80 : 0));
    // The second data channel (bit 0x10) is not used.
    if ((h & carriesByte3) || position == 1) {
        const UInt8 v = UInt8((f[3] & 0x7F) | ((h & byte3Bit7) ? 0x80 : 0));
        if (position == 0) {
            decoded.flags = v;
        } else if (position == 1) {
            decoded.control = v;
            decoded.middle = (h & carriesByte3) != 0;
        }
    }
    return decoded;
}

void ParseFrame(const std::array<UInt8, 6>& f)
{
    // Decoded whole before anything is delivered: a receiver may let the event loop run,
    // and frames assembled meanwhile overwrite uH::frame.
    const DecodedFrame decoded = decodeFrame(f, sequence);
    if (decoded.radio)
        receivedRadio(*decoded.radio);
    if (decoded.flags)
        receivedFlags(*decoded.flags);
    if (decoded.control)
        receivedControl(*decoded.control, decoded.middle);
}

void assembleFrames(const QByteArray& bytes)
{
    pending += bytes;
    // A nested call (from a receiver that let the event loop run) takes over the bytes
    // that remain and adds its own behind them; the outer call then finds none left.
    while (pendingPos < pending.size()) {
        const auto x = UInt8(pending[pendingPos]);
        ++pendingPos;
        assembleOne(x);
    }
    pending.clear();
    pendingPos = 0;
}

} // namespace uH
