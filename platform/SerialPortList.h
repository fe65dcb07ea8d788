#pragma once

#include <QStringList>
#include <optional>

namespace platform {

// Names of the system's serial ports, in the system's order, followed by the full paths
// listed in $VEXLO_EXTRA_SERIAL_PORTS (colon-separated). Each name can be given to
// QSerialPort::setPortName as it is.
QStringList serialPortNames();

// Tests put their own list here (pseudo-terminals are never listed by the system);
// std::nullopt goes back to the real list.
void setSerialPortNamesOverride(std::optional<QStringList> names);

} // namespace platform
