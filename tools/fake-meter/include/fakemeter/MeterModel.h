#pragma once

#include <QByteArray>

// The meter's inner working, without any I/O: what it holds and how it
// answers each one-character command. Transports feed it bytes and send
// back what handle() returns.
//
// Choices where the meter's behaviour is ours to define:
// - Sensors are slots 1 and 2; a slot's type is '0' (HF 200 W), '1' (HF 2 kW)
//   or '2' (VHF 200 W). A 200 W sensor covers ranges 1..3 (2 W, 20 W, 200 W),
//   the 2 kW sensor ranges 2..4 (20 W, 200 W, 2 kW). The range commands '1'..'3'
//   pick the sensor's first, second or third range and switch autorange off;
//   '0' switches autorange on.
// - Autorange takes the lowest range of the active sensor whose full scale is
//   above the present forward power, at once in both directions. The drop rate
//   is kept and reported but does not slow the range down.
// - Power records carry three decimals below 100 W, two below 1000 W, one
//   above; values saturate at 9999.9 W. The emulated signal is a carrier, so
//   PEP and average are the same number whichever the meter is told to send.
// - SWR is 0 while there is no forward power, and saturates at 99.99.
// - Calibration is a number per sensor, 0..9999 (default 1000), that does not
//   change the readings: '+'/'-' step it by 1, '>'/'<' by 10.
// - The SWR alarm trips when it is enabled and the SWR is above the threshold
//   at the moment a 'Z' or 'I' is answered. From then on it is locked until
//   'C': a 'Z' answer carries "A!" after its readings and an 'I' is answered
//   with "A!" instead of the status. Switching the alarm off does not unlock
//   it. Unknown command bytes are ignored.
class MeterModel
{
public:
    static constexpr int kMaxCalibration = 9999;

    MeterModel();

    // Answer bytes for one command; empty when the meter says nothing.
    QByteArray handle(char command);

    // Sensors, 1 or 2. Types other than '0', '1', '2' are refused.
    bool setSensorType(int sensor, char type);
    char sensorType(int sensor) const;
    void setActiveSensor(int sensor);
    int activeSensor() const { return m_active; }

    // Range 1..4 (2 W, 20 W, 200 W, 2 kW); setRange clamps to the active
    // sensor's ranges and switches autorange off.
    void setRange(int range);
    int range() const;
    void setAutorange(bool on);
    bool autorange() const { return m_autorange; }

    void setLedOn(bool on) { m_ledOn = on; }
    bool ledOn() const { return m_ledOn; }
    void setPeakHold(bool on) { m_peakHold = on; }
    bool peakHold() const { return m_peakHold; }
    void setLedPep(bool pep) { m_ledPep = pep; }
    bool ledPep() const { return m_ledPep; }
    void setSerialPep(bool pep) { m_serialPep = pep; }
    bool serialPep() const { return m_serialPep; }

    // Decay 4..6, drop 7..9 (the command digits); other values are refused.
    bool setDecay(int command);
    int decay() const { return m_decay; }
    bool setDrop(int command);
    int drop() const { return m_drop; }

    void setCalibration(int sensor, int value);
    int calibration(int sensor) const;

    void setAlarmEnabled(bool on) { m_alarmEnabled = on; }
    bool alarmEnabled() const { return m_alarmEnabled; }
    void setAlarmThreshold(double swr) { m_alarmThreshold = swr; }
    double alarmThreshold() const { return m_alarmThreshold; }
    bool alarmTripped() const { return m_alarmTripped; }

    // ';' and anything unprintable are dropped, so the text cannot break a record.
    void setVersion(const QByteArray &text);
    QByteArray version() const { return m_version; }

    // Power in watts; negative or non-finite values count as 0.
    void setPower(double forward, double reflected);
    // Keeps forward power and sets reflected power for this SWR (>= 1).
    void setSwr(double swr);
    double forward() const;
    double reflected() const;
    double swr() const;

    // A slowly varying signal around the set power: forward swings by a
    // quarter over 8 s, the SWR wanders a little over 13 s. Time only moves
    // through advance(), so the model stays deterministic for tests.
    void setVarying(bool on) { m_varying = on; }
    bool varying() const { return m_varying; }
    void advance(qint64 ms);

    // The records, each ending with ';'.
    QByteArray readingsRecords() const;
    QByteArray statusRecord() const;

private:
    QByteArray calibrationRecord(char tag) const;
    bool checkAlarm();
    int lowestRange() const;
    int sensorIndex(int sensor) const;

    char m_types[2] = {'0', '1'};
    int m_active = 1;
    int m_range = 3;
    bool m_autorange = true;
    bool m_ledOn = true;
    bool m_peakHold = false;
    bool m_ledPep = true;
    bool m_serialPep = true;
    int m_decay = 4;
    int m_drop = 7;
    int m_calibration[2] = {1000, 1000};
    bool m_alarmEnabled = false;
    double m_alarmThreshold = 3.0;
    bool m_alarmTripped = false;
    QByteArray m_version = "1.03";
    double m_forward = 0.0;
    double m_reflected = 0.0;
    bool m_varying = false;
    qint64 m_timeMs = 0;
};
