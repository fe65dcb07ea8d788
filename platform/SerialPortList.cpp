#include "platform/SerialPortList.h"

#include <QSerialPortInfo>

namespace platform {

namespace {
std::optional<QStringList>& override()
{
    static std::optional<QStringList> names;
    return names;
}
} // namespace

QStringList serialPortNames()
{
    if (override())
        return *override();
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.portName();
    // Devices the system does not list (a meter emulator's pseudo-terminal) can be
    // added by full path.
    const QString extra = qEnvironmentVariable("VEXLO_EXTRA_SERIAL_PORTS");
    for (const QString& path : extra.split(u':', Qt::SkipEmptyParts)) {
        if (path.startsWith(u'/'))
            names << path;
    }
    return names;
}

void setSerialPortNamesOverride(std::optional<QStringList> names)
{
    override() = std::move(names);
}

} // namespace platform
