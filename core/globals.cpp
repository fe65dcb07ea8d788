#include "core/globals.h"

namespace globals {

void resetToStartValues()
{
    networkStatus = 0;
    isFloat = false;
    m_isFloat = false;
    m_title.clear();
    NetworkIP.clear();
    NetworkPort = 0;

    m_Port = 0;
    m_PortCount = 0;
    m_PortNames.clear();
    m_PortCheck = false;
    m_PortField.clear();

    m_vexlodata.clear();
    m_TimeOut = 0;
    m_Connected = false;
    m_initializing = false;
    m_uH = false;

    m_version.clear();
    m_SensorType.clear();
    m_LEDstate.clear();
    m_Range = 0;
    m_PeakHold = false;
    m_Alarm = false;
    m_DROPcnt = 0;
    m_DECAYcnt = 0;
    m_SetExternal = false;

    m_FWDprogress = 0;
    m_REFprogress = 0;
    m_SWRprogress = 0;
    m_PeakHoldDisplay = false;
    m_REFPeakHoldDisplay = false;
    m_SWRPeakHoldDisplay = false;
    m_peakHoldPos = 0;
    m_REFpeakHoldPos = 0;
    m_SWRpeakHoldPos = 0;
    m_oldPeakHoldPos = 0;
    m_oldREFPeakHoldPos = 0;
    m_oldSWRPeakHoldPos = 0;
    peakcnt = 0;

    m_BarColor = 0;
    m_PeakHoldText = false;
    m_ShowToolTips = false;
    m_HF200text.clear();
    m_HF2Ktext.clear();
    m_VHF200text.clear();
    m_pollRate = 0;

    m_aboutLeft = 0;
    m_aboutTop = 0;
    m_setupLeft = 0;
    m_setupTop = 0;
    mOpen = false;
}

} // namespace globals
