/*
 * Expands the variable list into reset assignments, and looks up the chosen serial port only when
 * its index lies inside the list.
 */
#include "core/globals.h"

namespace globals {

void resetToStartValues()
{
#define VARIABLE VEXLO_RESET_VARIABLE
#include "core/globalsList.h"
#undef VARIABLE
}

std::optional<QString> chosenPortName(const QStringList& ports)
{
    if (m_Port < 0 || m_Port >= ports.size())
        return std::nullopt;
    return ports[m_Port];
}

} // namespace globals
