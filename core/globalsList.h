// The shared variables of namespace globals with their start values, one a line:
// VARIABLE(type, name, start value). No include guard: globals.h and globals.cpp each
// expand it (see core/Variables.h).

// Link mode, window style, title and server address.
VARIABLE(Integer, networkStatus, 0)
VARIABLE(bool, isFloat, false)
VARIABLE(bool, m_isFloat, false)
VARIABLE(QString, m_title, QString())
VARIABLE(QString, NetworkIP, QString())
VARIABLE(Integer, NetworkPort, 0)

// Serial port.
VARIABLE(Integer, m_Port, 0)
VARIABLE(Integer, m_PortCount, 0)
VARIABLE(QStringList, m_PortNames, QStringList())
VARIABLE(bool, m_PortCheck, false)
VARIABLE(QString, m_PortField, QString())

// Meter link.
VARIABLE(QByteArray, m_vexlodata, QByteArray())
VARIABLE(Integer, m_TimeOut, 0)
VARIABLE(bool, m_Connected, false)
VARIABLE(bool, m_initializing, false)
VARIABLE(bool, m_uH, false)

// Meter state, as the meter last reported it.
VARIABLE(QString, m_version, QString())
VARIABLE(QString, m_SensorType, QString())
VARIABLE(QString, m_LEDstate, QString())
VARIABLE(Integer, m_Range, 0)
VARIABLE(bool, m_PeakHold, false)
VARIABLE(bool, m_Alarm, false)
VARIABLE(Integer, m_DROPcnt, 0)
VARIABLE(Integer, m_DECAYcnt, 0)
VARIABLE(bool, m_SetExternal, false)

// Bars: power bars in steps of 1/200 of full scale, the SWR bar in 16 steps.
VARIABLE(Integer, m_FWDprogress, 0)
VARIABLE(Integer, m_REFprogress, 0)
VARIABLE(Integer, m_SWRprogress, 0)
VARIABLE(bool, m_PeakHoldDisplay, false)
VARIABLE(bool, m_REFPeakHoldDisplay, false)
VARIABLE(bool, m_SWRPeakHoldDisplay, false)
VARIABLE(Integer, m_peakHoldPos, 0)
VARIABLE(Integer, m_REFpeakHoldPos, 0)
VARIABLE(Integer, m_SWRpeakHoldPos, 0)
VARIABLE(Integer, m_oldPeakHoldPos, 0)
VARIABLE(Integer, m_oldREFPeakHoldPos, 0)
VARIABLE(Integer, m_oldSWRPeakHoldPos, 0)
VARIABLE(Integer, peakcnt, 0)

// Display options and poll rate.
VARIABLE(Integer, m_BarColor, 0)
VARIABLE(bool, m_PeakHoldText, false)
VARIABLE(bool, m_ShowToolTips, false)
VARIABLE(QString, m_HF200text, QString())
VARIABLE(QString, m_HF2Ktext, QString())
VARIABLE(QString, m_VHF200text, QString())
VARIABLE(Integer, m_pollRate, 0)

// Window positions and the setup window.
VARIABLE(Integer, m_aboutLeft, 0)
VARIABLE(Integer, m_aboutTop, 0)
VARIABLE(Integer, m_setupLeft, 0)
VARIABLE(Integer, m_setupTop, 0)
VARIABLE(bool, mOpen, false)

