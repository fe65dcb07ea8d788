#pragma once

// The keyer link to a microHAM microKeyer II: its state as plain variables, and the
// operations that turn the application's intentions into bytes for the keyer and back.
// Everything runs on the main thread. The link is off in a normal run: the meter window
// clears globals::m_uH when it opens and nothing opens the keyer port or the router
// socket (switchLinkOnForTesting in LinkSwitch.h does, for tests).

#include "core/Variables.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QUdpSocket;

namespace uH {

using Integer = std::int64_t;
using UInt8 = std::uint8_t;

// The keyer's factory LCD settings block at indexes 1 to 26: the block that the keyer
// display setup window's designed values give (contrast 5, brightness 22, the welcome
// message on both lines).
inline constexpr std::array<UInt8, 29> factorySettings = {0x00,
    0x95, 0x00, 0x40, 0x00, 0x00, 0x20, 0x01, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 0x16, 0x01, 0x01, 0xDF, 0xFF, 0xFA, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x50,
    0x00, 0x00};

// ---- State, with its start values ----

// Types of the state whose names hold a comma, which a list line cannot.
using FrameBytes = std::array<UInt8, 6>;
using RadioDataBytes = std::array<UInt8, 129>;
using SettingsBytes = std::array<UInt8, 29>;

#define VARIABLE VEXLO_DECLARE_VARIABLE
#include "keyer/uHList.h"
#undef VARIABLE

// Puts every variable, and the receivers' own state, back to its start value.
void resetToStartValues();

// Registers the keyer link with the core's command path.
void install();

// ---- Frames on the keyer port ----

// Appends the RadioFrame of byte `d` (4 bytes) or the ControlFramePair of byte `d`
// (8 bytes); each returns the count appended.
Integer appendRadio(UInt8 d, QByteArray& buffer);
Integer appendControl(UInt8 d, QByteArray& buffer, bool middle);
// Appends the four frames that key FSK code `code` (16 bytes): the flags, two empty
// frames, the code; returns the count appended.
Integer appendFsk(UInt8 code, QByteArray& buffer);

// Writes whole frames to the keyer port of the meter window in use. `n` is the caller's
// count and plays no part: all of `s` is written.
void writeFrames(const QByteArray& s, Integer n);
// Hands what was written to the keyer port on to the port now, without waiting for it
// to leave (a write is otherwise only queued until the event loop next runs).
void pushWrites();
// Holds the main thread for `ms` milliseconds after pushing out what was written; the FSK
// sender keys the codes that fall due meanwhile (DiddleThread.h).
void keyerPause(int ms);

// What one received frame carries.
struct DecodedFrame {
    std::optional<UInt8> radio;
    std::optional<UInt8> flags;
    std::optional<UInt8> control;
    bool middle = false; // the control byte is a middle byte of its command
    bool operator==(const DecodedFrame&) const = default;
};

// Decodes the frame in frame[0..3]; `position` is the group position of the frame
// before and becomes this frame's. A frame whose first byte is not a header carries
// nothing and leaves `position` alone.
DecodedFrame decodeFrame(const std::array<UInt8, 6>& frame, Integer& position);

// Decodes `frame` with uH::sequence and hands its bytes to the receivers: the radio
// byte first, then the flags or control byte.
void ParseFrame(const std::array<UInt8, 6>& frame);

// Bytes read from the keyer port: assembled into frames, each decoded as it completes.
// A call made while an earlier one is still working (a receiver let the event loop run)
// goes on with the earlier call's bytes first, so every byte is taken once, in order.
void assembleFrames(const QByteArray& bytes);

// ---- Channels ----

// ControlChannel: one whole ControlCommand of `n` bytes.
void sendControl(const QByteArray& s, Integer n);
// RadioChannel: the first `n` bytes of `s` for the device on the keyer's radio port.
void sendRadio(const QByteArray& s, Integer n);
// FskChannel: one Baudot code.
void sendFSK(Integer code);
void sendHeartBeat();
// Sends the radio port's line parameters, pauses 50 ms and sets radioParamsSet.
void setRadioParams();

// Takes every datagram waiting on the router socket; radio-channel ("B") data goes to
// the meter receive path.
void readDatagrams(QUdpSocket& socket);
void receivedDatagram(const QByteArray& datagram);

// ---- Radio data receive path ----

void receivedRadio(Integer b);
void radioDataCheck();
// One batch of meter bytes: relayed to a SERVER's client, appended to the receive
// buffer and parsed.
void receivedString(const QByteArray& batch);

// ---- ControlChannel receiver ----

void receivedFlags(Integer b);
void receivedControl(Integer b, bool middle);
// The keyer's identification from the data bytes of its IdentificationCommand.
QString identificationText(const std::array<UInt8, 19>& data);

// ---- LCD settings, lines and clock ----

// The 16 bytes of an LCD line: cut after 16 characters or filled with blanks, each
// character the low eight bits of its code.
QByteArray lineText(const QString& text);

// The 26-byte LcdSettingsBlock for the given window values.
QByteArray settingsBlock(int contrast, int brightness, int line1Function, int line2Function);

// Sends the LCD settings and both line texts; `store` also keeps them in the keyer,
// `factoryReset` sends the factory settings and texts instead.
void setSettings(bool store, bool factoryReset);

// The 16-character clock text of a UTC time: "MM/dd   hh:mm:ss".
QByteArray clockText(const QDateTime& utc);
// Sends the clock line to the LCD line chosen by utcSelection.
void microKeyerIIClock();
// The clock the LCD clock reads; tests set a fixed time. An empty function restores the
// system clock.
void setUtcClockForTesting(std::function<QDateTime()> clock);

// ---- Baudot ----

UInt8 baudot(const QString& c);
bool isLTRS(const QString& c);

} // namespace uH
