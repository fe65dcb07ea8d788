/*
 * Simulates the meter's state and answers its one-letter commands: handle changes settings and
 * returns the reply records, built from power, SWR, range, sensor and calibration state. With
 * m_varying set, forward and reflected power swing on sines of 8 s and 13 s driven by advance, and
 * the range in autorange follows the current forward power. Two sensors share m_types and
 * m_calibration through sensorIndex, and m_active selects which one the range, status and
 * calibration records describe.
 */
#include "fakemeter/MeterModel.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSwr100 = 9999;
// The product of the two sine periods, so wrapping the time there leaves both sines continuous.
constexpr qint64 kCommonPeriodMs = 8000LL * 13000LL;

double sane(double watts)
{
    return std::isfinite(watts) && watts > 0.0 ? watts : 0.0;
}

double fullScale(int range)
{
    // Range 1 is 2 W full scale, 2 is 20 W, 3 is 200 W, 4 is 2000 W.
    return 2.0 * std::pow(10.0, range - 1);
}

QByteArray digits(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray flag(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

// "S", "M", "F" for the slow, medium and fast command of a rate triple.
char rateLetter(int command, int first)
{
    static const char letters[] = {'S', 'M', 'F'};
    // Commands outside the triple are clamped to its first or last letter rather than read past
    // the table.
    return letters[std::clamp(command - first, 0, 2)];
}

} // namespace

MeterModel::MeterModel() = default;

int MeterModel::sensorIndex(int sensor) const
{
    // Sensor 2 uses the second slot; any other number falls to the first.
    return sensor == 2 ? 1 : 0;
}

bool MeterModel::setSensorType(int sensor, char type)
{
    if (type != '0' && type != '1' && type != '2')
        return false;
    m_types[sensorIndex(sensor)] = type;
    return true;
}

char MeterModel::sensorType(int sensor) const
{
    return m_types[sensorIndex(sensor)];
}

void MeterModel::setActiveSensor(int sensor)
{
    m_active = sensor == 2 ? 2 : 1;
}

int MeterModel::lowestRange() const
{
    // A sensor of type '1' has ranges 2 to 4; the others 1 to 3.
    return sensorType(m_active) == '1' ? 2 : 1;
}

void MeterModel::setRange(int range)
{
    m_range = std::clamp(range, lowestRange(), lowestRange() + 2);
    m_autorange = false;
}

int MeterModel::range() const
{
    const int lowest = lowestRange();
    const int highest = lowest + 2;
    if (!m_autorange)
        return std::clamp(m_range, lowest, highest);
    const double watts = forward();
    // Picks the lowest range whose full scale exceeds the power; with lowest 1, 15 W fails 2 W and
    // passes 20 W, giving 2, while 150 W ends the loop and gets the highest range.
    for (int r = lowest; r < highest; ++r) {
        if (watts < fullScale(r))
            return r;
    }
    return highest;
}

void MeterModel::setAutorange(bool on)
{
    // Leaving autorange freezes the range it had chosen for the current power.
    if (!on)
        m_range = range();
    m_autorange = on;
}

bool MeterModel::setDecay(int command)
{
    if (command < 4 || command > 6)
        return false;
    m_decay = command;
    return true;
}

bool MeterModel::setDrop(int command)
{
    if (command < 7 || command > 9)
        return false;
    m_drop = command;
    return true;
}

void MeterModel::setCalibration(int sensor, int value)
{
    m_calibration[sensorIndex(sensor)] = std::clamp(value, 0, kMaxCalibration);
}

int MeterModel::calibration(int sensor) const
{
    return m_calibration[sensorIndex(sensor)];
}

void MeterModel::setVersion(const QByteArray &text)
{
    m_version.clear();
    for (char c : text) {
        // Only printable characters other than space and ';' are kept, so the version reply stays
        // one record.
        if (c > ' ' && c < 0x7f && c != ';')
            m_version.append(c);
    }
}

void MeterModel::setPower(double forward, double reflected)
{
    m_forward = sane(forward);
    m_reflected = sane(reflected);
}

void MeterModel::setSwr(double swr)
{
    if (!std::isfinite(swr) || swr < 1.0)
        swr = 1.0;
    // From SWR back to power: SWR 3 gives rho 0.5, so reflected becomes a quarter of forward.
    const double rho = (swr - 1.0) / (swr + 1.0);
    m_reflected = m_forward * rho * rho;
}

double MeterModel::forward() const
{
    if (!m_varying)
        return m_forward;
    return m_forward * (1.0 + 0.25 * std::sin(2.0 * kPi * double(m_timeMs) / 8000.0));
}

double MeterModel::reflected() const
{
    // While varying, the reflected to forward ratio is kept and wanders by up to 30% on its own
    // period.
    if (!m_varying || m_forward <= 0.0)
        return m_reflected;
    const double wander = 1.0 + 0.3 * std::sin(2.0 * kPi * double(m_timeMs) / 13000.0);
    return forward() * (m_reflected / m_forward) * wander;
}

double MeterModel::swr() const
{
    const double f = forward();
    if (f <= 0.0)
        return 0.0;
    const double rho = std::sqrt(reflected() / f);
    // Reflected power at or above forward caps SWR at 99.99 rather than dividing by zero or going
    // negative.
    if (rho >= 1.0)
        return kMaxSwr100 / 100.0;
    return std::min((1.0 + rho) / (1.0 - rho), kMaxSwr100 / 100.0);
}

void MeterModel::advance(qint64 ms)
{
    // Taking the remainder first keeps the sum from overflowing; zero or negative steps leave the
    // time alone.
    if (ms > 0)
        m_timeMs = (m_timeMs + ms % kCommonPeriodMs) % kCommonPeriodMs;
}

QByteArray MeterModel::readingsRecords() const
{
    // Tag, five digits, the serial power mode letter, the decimals digit.
    const auto power = [this](char tag, double watts) {
        int decimals = 3;
        // Decimals drop so the value fits five digits: 99.9995 W at three decimals would round to
        // 100000, so from there two are used, giving "F10000A2;" for it; 12.3456 W gives
        // "F12346A3;".
        if (watts >= 99.9995)
            decimals = 2;
        if (watts >= 999.995)
            decimals = 1;
        const qint64 value = std::min<qint64>(std::llround(watts * std::pow(10.0, decimals)), 99999);
        return QByteArray(1, tag) + digits(value, 5) + (m_serialPep ? 'P' : 'A')
               + char('0' + decimals) + ';';
    };
    const qint64 swr100 = std::min<qint64>(std::llround(swr() * 100.0), kMaxSwr100);
    return power('F', forward()) + power('R', reflected()) + 'S' + digits(swr100, 4) + ';';
}

QByteArray MeterModel::statusRecord() const
{
    // Positions 2 and 6 are free for the meter: peak hold and alarm switch.
    return QByteArrayLiteral("I") + flag(m_peakHold) + char('0' + range()) + flag(m_autorange)
           + sensorType(m_active) + flag(m_alarmEnabled) + flag(m_ledOn) + char('0' + m_active)
           + ';';
}

QByteArray MeterModel::calibrationRecord(char tag) const
{
    return QByteArray(1, tag) + digits(calibration(m_active), 5) + ';';
}

bool MeterModel::checkAlarm()
{
    // The alarm latches: once tripped it stays so until 'C', and is compared in hundredths, so an
    // SWR equal to the threshold at two decimals does not trip it.
    if (m_alarmEnabled && !m_alarmTripped && forward() > 0.0
        && std::llround(swr() * 100.0) > std::llround(m_alarmThreshold * 100.0)) {
        m_alarmTripped = true;
    }
    return m_alarmTripped;
}

QByteArray MeterModel::handle(char command)
{
    switch (command) {
    case ';':
        return QByteArrayLiteral(";");
    case 'Z': {
        const bool tripped = checkAlarm();
        return readingsRecords() + (tripped ? QByteArrayLiteral("A!;") : QByteArray());
    }
    case 'I':
        // While the alarm is tripped, the status request is answered with the alarm record
        // instead.
        return checkAlarm() ? QByteArrayLiteral("A!;") : statusRecord();
    case 'V':
        return 'V' + m_version + ';';
    case 'P':
        m_peakHold = !m_peakHold;
        return 'P' + flag(m_peakHold) + ';';
    case 'M':
        m_ledPep = !m_ledPep;
        return m_ledPep ? QByteArrayLiteral("MP;") : QByteArrayLiteral("MA;");
    case 'N':
        m_serialPep = !m_serialPep;
        return m_serialPep ? QByteArrayLiteral("NP;") : QByteArrayLiteral("NA;");
    case 'L':
        m_ledOn = !m_ledOn;
        return 'L' + flag(m_ledOn) + ';';
    case 'A':
        m_alarmEnabled = !m_alarmEnabled;
        return 'A' + flag(m_alarmEnabled) + ';';
    case 'C':
        m_alarmTripped = false;
        return QByteArrayLiteral("C;");
    case '0':
        m_autorange = true;
        // Range commands send no reply; an empty answer is never queued.
        return {};
    case '1':
    case '2':
    case '3':
        // '1' selects the active sensor's lowest range and '3' its highest, leaving autorange.
        setRange(lowestRange() + (command - '1'));
        return {};
    case '4':
    case '5':
    case '6':
        m_decay = command - '0';
        return QByteArray(1, command) + rateLetter(m_decay, 4) + ';';
    case '7':
    case '8':
    case '9':
        m_drop = command - '0';
        return QByteArray(1, command) + rateLetter(m_drop, 7) + ';';
    case 'O':
        m_active = m_active == 1 ? 2 : 1;
        return {};
    case '+':
    case '-':
    case '>':
    case '<': {
        // '+' and '-' step calibration by 1, '>' and '<' by 10; setCalibration clamps the result
        // and the reply echoes the command letter.
        const int step = (command == '+' || command == '-') ? 1 : 10;
        const int sign = (command == '+' || command == '>') ? 1 : -1;
        setCalibration(m_active, calibration(m_active) + sign * step);
        return calibrationRecord(command);
    }
    default:
        return {};
    }
}
