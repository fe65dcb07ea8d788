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
    return names;
}

void setSerialPortNamesOverride(std::optional<QStringList> names)
{
    override() = std::move(names);
}

} // namespace platform
