#pragma once

// Shared state of the application: plain variables that every window reads and writes,
// on the main thread only, and the core operations that work on them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace globals {

using Integer = std::int64_t;

// Link mode: 0 stand-alone, 1 CLIENT, 2 SERVER.
inline constexpr Integer StandAlone = 0;
inline constexpr Integer Client = 1;
inline constexpr Integer Server = 2;

// Link mode, window style, title and server address.
inline Integer networkStatus = 0;
inline bool isFloat = false;
inline bool m_isFloat = false;
inline QString m_title;
inline QString NetworkIP;
inline Integer NetworkPort = 0;

// Serial port.
inline Integer m_Port = 0;
inline Integer m_PortCount = 0;
inline QStringList m_PortNames;
inline bool m_PortCheck = false;
inline QString m_PortField;

// Meter link.
inline QByteArray m_vexlodata;
inline Integer m_TimeOut = 0;
inline bool m_Connected = false;
inline bool m_initializing = false;
inline bool m_uH = false;

// Meter state, as the meter last reported it.
inline QString m_version;
inline QString m_SensorType;
inline QString m_LEDstate;
inline Integer m_Range = 0;
inline bool m_PeakHold = false;
inline bool m_Alarm = false;
inline Integer m_DROPcnt = 0;
inline Integer m_DECAYcnt = 0;
inline bool m_SetExternal = false;

// Bars: power bars in steps of 1/200 of full scale, the SWR bar in 16 steps.
inline Integer m_FWDprogress = 0;
inline Integer m_REFprogress = 0;
inline Integer m_SWRprogress = 0;
inline bool m_PeakHoldDisplay = false;
inline bool m_REFPeakHoldDisplay = false;
inline bool m_SWRPeakHoldDisplay = false;
inline Integer m_peakHoldPos = 0;
inline Integer m_REFpeakHoldPos = 0;
inline Integer m_SWRpeakHoldPos = 0;
inline Integer m_oldPeakHoldPos = 0;
inline Integer m_oldREFPeakHoldPos = 0;
inline Integer m_oldSWRPeakHoldPos = 0;
inline Integer peakcnt = 0;

// Display options and poll rate.
inline Integer m_BarColor = 0;
inline bool m_PeakHoldText = false;
inline bool m_ShowToolTips = false;
inline QString m_HF200text;
inline QString m_HF2Ktext;
inline QString m_VHF200text;
inline Integer m_pollRate = 0;

// Window positions and the setup window.
inline Integer m_aboutLeft = 0;
inline Integer m_aboutTop = 0;
inline Integer m_setupLeft = 0;
inline Integer m_setupTop = 0;
inline bool mOpen = false;

// Puts every variable back to its start value (tests start each case from here).
void resetToStartValues();

// Command path: writes `cmd` unchanged to the active link.
void Send(const QByteArray& cmd);
inline void Send(const char* cmd) { Send(QByteArray(cmd)); }
// Sends `cmd` `n` times, letting the event loop run 25 ms after each.
void SendInitCommand(const QByteArray& cmd, Integer n);

// Record parser: frames globals::m_vexlodata into ";"-ended records and applies them.
void processvexlodata();

// Bar painter: redraws the bar "FWD", "REF" or "SWR" of the meter window.
void PaintBar(const QString& bar);
void bufferedPaint(const QString& bar);

// Shows (true) or clears (false) the help tags of the meter window's controls.
void SetToolTips(bool show);

} // namespace globals
