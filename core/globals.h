#pragma once

// Shared state of the application: plain variables that every window reads and writes,
// on the main thread only, and the core operations that work on them. Each variable and
// its start value stand once, in core/globalsList.h.

#include "core/Variables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace globals {

using Integer = std::int64_t;

// Link mode: 0 stand-alone, 1 CLIENT, 2 SERVER.
inline constexpr Integer StandAlone = 0;
inline constexpr Integer Client = 1;
inline constexpr Integer Server = 2;

#define VARIABLE VEXLO_DECLARE_VARIABLE
#include "core/globalsList.h"
#undef VARIABLE

// Puts every variable back to its start value (tests start each case from here).
void resetToStartValues();

// The serial port chosen by the index `m_Port` in `ports` (the start-up list
// `m_PortNames`, or the system's list as it is now); none when the index is outside the
// list, which bounds the lookup itself.
std::optional<QString> chosenPortName(const QStringList& ports);

// Command path: writes `cmd` unchanged to the active link.
void Send(const QByteArray& cmd);
inline void Send(const char* cmd) { Send(QByteArray(cmd)); }
// Sends `cmd` `n` times, letting the event loop run 25 ms after each.
void SendInitCommand(const QByteArray& cmd, Integer n);

// Record parser: frames globals::m_vexlodata into ";"-ended records and applies them.
void processvexlodata();

// Runs the decay ticks owed (the decay timer ticks on demand). Called before the bars'
// positions or the decay rate are read or changed.
void settleDecay();

// Bar painter: redraws the bar "FWD", "REF" or "SWR" of the meter window.
void PaintBar(const QString& bar);
void bufferedPaint(const QString& bar);

// Shows (true) or clears (false) the help tags of the meter window's controls.
void SetToolTips(bool show);

} // namespace globals
