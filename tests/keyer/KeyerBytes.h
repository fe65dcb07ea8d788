#pragma once

// Keyer bytes as the tests expect them, written out by hand (not with the keyer module's
// builders) so that they pin the wire format: the LCD settings block and the LCD's
// ControlCommands, without the router's channel byte.

#include <QByteArray>
#include <QList>

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Settings block bytes 1 to 13: the keyer defaults and five zeros.
inline const QByteArray blockHead = hex("95 00 40 00 00 20 01 60 00 00 00 00 00");
// Bytes 14 to 26 of the designed window's block: contrast 5, brightness 22, the welcome
// message on both lines.
inline const QByteArray designedTail = hex("08 16 01 01 DF FF FA FF 00 00 FF FF 50");

// A line text as the keyer is given it: blanks up to 16 bytes.
inline QByteArray text16(const QByteArray& text)
{
    return text.leftJustified(16, ' ');
}

// ControlCommands, as the keyer receives them.
inline QByteArray applySettings(const QByteArray& tail)
{
    return hex("09") + blockHead + tail + hex("89");
}
inline QByteArray storeSettings(const QByteArray& tail)
{
    return hex("08") + blockHead + tail + hex("88");
}
inline QByteArray showLine(int line, const QByteArray& text)
{
    return hex("2C") + char(line) + text16(text) + hex("0000AC");
}
inline QByteArray storeLine(int line, const QByteArray& text)
{
    return hex("2E") + char(line) + text16(text) + hex("0000AE");
}
inline QByteArray restoreLine(int line)
{
    return hex("2D") + char(line) + hex("AD");
}
// The factory text of line 1, "micro KEYER II  ", stored: spelt out byte for byte.
inline const QByteArray storeFactoryLine1 = hex("2E 00 6D 69 63 72 6F 20 4B 45 59 45 52 20 49 49 20 20 00 00 AE");

// The same commands as router datagrams: the ControlChannel's "C" in front.
inline QByteArray routerDatagram(const QByteArray& command)
{
    return "C" + command;
}
inline QList<QByteArray> routerDatagrams(const QList<QByteArray>& commands)
{
    QList<QByteArray> list;
    for (const QByteArray& c : commands)
        list << routerDatagram(c);
    return list;
}
