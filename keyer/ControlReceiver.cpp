// The keyer's ControlChannel, received: the flags byte, and ControlCommands followed byte
// by byte, of which only the IdentificationCommand is decoded.

#include "keyer/Detail.h"
#include "keyer/uH.h"

namespace uH {

namespace {

constexpr UInt8 identificationCommand = 0x05;
constexpr qsizetype maxDataIndex = 17;

// First and last bytes of a command alternate; there is no resynchronisation.
struct ControlReceiver {
    UInt8 cmd = 0;          // code of the command being received
    bool cmdStart = false;  // between a command's first and last byte
    UInt8 currentCmd = 0;   // 5 once identification data have been collected
    qsizetype bytecount = 0;
    std::array<UInt8, 19> dataarray{};
};

ControlReceiver receiver;

QString modelName(const std::array<UInt8, 19>& d)
{
    switch (d[2]) {
    case 0x10:
        if (d[17] == 0xF0)
            return QStringLiteral("CW KEYER ");
        if (d[17] == 0x0F)
            return QStringLiteral("DIGI KEYER ");
        return QStringLiteral("micro KEYER ");
    case 0x11:
        if (d[5] == 1)
            return QStringLiteral("micro KEYER 2R ");
        if (d[5] == 2)
            return QStringLiteral("micro KEYER 2R+");
        return {};
    case 0x12: return QStringLiteral("micro KEYER II ");
    default: return {};
    }
}

} // namespace

namespace detail {

void resetControlReceiver()
{
    receiver = ControlReceiver{};
}

} // namespace detail

void receivedFlags(Integer b)
{
    fskActive = (b & 0x20) != 0;
}

void receivedControl(Integer b, bool middle)
{
    const auto byte = UInt8(b & 0xFF);
    if (middle) {
        if (receiver.cmd == identificationCommand) {
            receiver.currentCmd = identificationCommand;
            receiver.dataarray[std::size_t(receiver.bytecount)] = byte;
            receiver.bytecount = std::min(receiver.bytecount + 1, maxDataIndex);
        }
    } else if (!receiver.cmdStart) {
        receiver.cmdStart = true;
        receiver.cmd = byte;
    } else {
        receiver.cmdStart = false;
        if (receiver.currentCmd == identificationCommand)
            identification = identificationText(receiver.dataarray);
        receiver.bytecount = 0;
        receiver.currentCmd = 0;
    }
}

QString identificationText(const std::array<UInt8, 19>& d)
{
    QString text = modelName(d) + QStringLiteral("is running firmware v") + QString::number(d[9])
                   + QLatin1Char('.') + QString::number(d[10]) + QLatin1Char('\n');
    if (!text.startsWith(QLatin1String("DIGI")))
        text += QStringLiteral("Winkey v") + QString::number(d[16]);
    return text;
}

} // namespace uH
