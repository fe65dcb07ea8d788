/*
 * Tests the emulated meter: each test builds a fresh MeterModel, sets it up through its setters,
 * then feeds single command bytes to handle() and checks the framed replies. The model keeps its
 * state between calls, so toggles, sensor switches and the alarm latch depend on the order of the
 * bytes sent. The helpers read power records by value rather than by exact text, so rounding and
 * scale changes can be checked against watts.
 */
#include "fakemeter/MeterModel.h"

#include <QtTest>

namespace {

// Reads records the way the application does: positions count from 1 at the
// tag, a missing position reads as empty, a number stops at the first non-digit.
int leadingNumber(const QByteArray &text)
{
    int value = 0;
    for (char c : text) {
        // Stops at the first non-digit, so "12x" gives 12 and an empty array gives 0.
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

double powerWatts(const QByteArray &record)
{
    // For "F15000P2" the digits at positions 1 to 5 give 15000, and the scale '2' at position 7
    // turns that into 150.00 W.
    const int value = leadingNumber(record.mid(1, 5));
    // A record shorter than 8 bytes reads its scale as a space and falls to the default, so a
    // truncated record can never pass as a power.
    switch (record.size() >= 8 ? record.at(7) : ' ') {
    case '1':
        return value / 10.0;
    case '2':
        return value / 100.0;
    case '3':
        return value / 1000.0;
    default:
        return -1.0; // no scale the application knows
    }
}

// Replies are joined in command order, and each byte sees the state left by the ones before it, so
// "PP" answers "P1;P0;".
QByteArray answers(MeterModel &model, const QByteArray &commands)
{
    QByteArray out;
    for (char c : commands)
        out += model.handle(c);
    return out;
}

} // namespace

class TestMeterModel : public QObject
{
    Q_OBJECT
private slots:
    void commandTable_data();
    void commandTable();
    void powerRecordsReadBack_data();
    void powerRecordsReadBack();
    void autorangeFollowsPower_data();
    void autorangeFollowsPower();
    void alarmTripsLocksAndClears();
    void alarmThreshold_data();
    void alarmThreshold();
    void versionTextCannotBreakFraming();
    void varyingSignalStaysNearSetPower();
};

void TestMeterModel::commandTable_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QByteArray>("expected");

    // Fresh meter at 150 W forward, 6 W reflected (SWR 1.50), HF 200 W on S1,
    // HF 2 kW on S2, autorange on, LED on, everything else off or slow.
    QTest::newRow("probe") << QByteArray(";") << QByteArray(";");
    // 150 W is 15000 at scale 2, 6 W is 06000 at scale 3, and SWR 1.50 is sent as 0150.
    QTest::newRow("readings") << QByteArray("Z") << QByteArray("F15000P2;R06000P3;S0150;");
    // I, peak hold, range 3, autorange, type 0, alarm off, LED on, sensor 1.
    QTest::newRow("status") << QByteArray("I") << QByteArray("I0310011;");
    QTest::newRow("version") << QByteArray("V") << QByteArray("V1.03;");
    QTest::newRow("peak hold toggles") << QByteArray("PP") << QByteArray("P1;P0;");
    QTest::newRow("LED power mode toggles") << QByteArray("MM") << QByteArray("MA;MP;");
    QTest::newRow("serial power mode toggles") << QByteArray("NN") << QByteArray("NA;NP;");
    // In serial power mode the mode letter in both power records changes from P to A.
    QTest::newRow("serial mode shows in readings")
        << QByteArray("NZ") << QByteArray("NA;F15000A2;R06000A3;S0150;");
    QTest::newRow("LED toggles and shows in status") << QByteArray("LIL") << QByteArray("L0;I0310001;L1;");
    QTest::newRow("alarm switch toggles") << QByteArray("AIA") << QByteArray("A1;I0310111;A0;");
    QTest::newRow("peak hold shows in status") << QByteArray("PI") << QByteArray("P1;I1310011;");
    QTest::newRow("clear without a trip") << QByteArray("C") << QByteArray("C;");
    QTest::newRow("decay rates") << QByteArray("456") << QByteArray("4S;5M;6F;");
    QTest::newRow("drop rates") << QByteArray("798") << QByteArray("7S;9F;8M;");
    // '+' and '-' move the calibration value by 1 and '>' and '<' by 10: 1000, 1001, 1000, 1010,
    // 1000.
    QTest::newRow("calibration steps")
        << QByteArray("+-><") << QByteArray("+01001;-01000;>01010;<01000;");
    QTest::newRow("manual range ends autorange") << QByteArray("1I") << QByteArray("I0100011;");
    QTest::newRow("autorange again") << QByteArray("10I") << QByteArray("I0310011;");
    QTest::newRow("second sensor, 2 kW type") << QByteArray("OI") << QByteArray("I0311012;");
    QTest::newRow("2 kW sensor: first range is 20 W") << QByteArray("O1I") << QByteArray("I0201012;");
    QTest::newRow("2 kW sensor: third range is 2 kW") << QByteArray("O3I") << QByteArray("I0401012;");
    // After range 3 on sensor 2 (shown as 4), switching back to sensor 1 shows range 3 with
    // autorange still off.
    QTest::newRow("manual range kept within the new sensor")
        << QByteArray("O3OI") << QByteArray("I0300011;");
    // Each sensor keeps its own value: sensor 1 goes to 1001, sensor 2 starts at 1000 and drops to
    // 999, and sensor 1 then continues to 1002.
    QTest::newRow("calibration per sensor")
        << QByteArray("+O-O+") << QByteArray("+01001;-00999;+01002;");
    QTest::newRow("range and sensor commands answer nothing") << QByteArray("0123O") << QByteArray();
    // The explicit length keeps the embedded NUL, which would otherwise end the array after
    // "zi?\r\n".
    QTest::newRow("unknown bytes answer nothing")
        << QByteArray("zi?\r\n\x00\xff", 7) << QByteArray();
}

void TestMeterModel::commandTable()
{
    QFETCH(QByteArray, commands);
    QFETCH(QByteArray, expected);
    MeterModel model;
    // Every row starts from the same 150 W forward and 6 W reflected that the expected replies
    // encode.
    model.setPower(150.0, 6.0);
    QCOMPARE(answers(model, commands), expected);
}

void TestMeterModel::powerRecordsReadBack_data()
{
    QTest::addColumn<double>("forward");
    QTest::addColumn<double>("reflected");
    QTest::addColumn<double>("readForward");
    QTest::addColumn<double>("readReflected");
    // SWR times 100 as sent: 1500 W with 60 W reflected gives a reflection of sqrt(0.04) = 0.2 and
    // an SWR of 1.2 / 0.8 = 1.50, so 150.
    QTest::addColumn<int>("swr100");

    QTest::newRow("no signal: SWR 0") << 0.0 << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("reflected only: SWR 0") << 0.0 << 5.0 << 0.0 << 5.0 << 0;
    QTest::newRow("milliwatts") << 1.5 << 0.0 << 1.5 << 0.0 << 100;
    // sqrt(0.1 / 99.9) is about 0.0316, giving an SWR of about 1.065, which is sent rounded as
    // 107.
    QTest::newRow("just below 100 W keeps 3 decimals") << 99.9 << 0.1 << 99.9 << 0.1 << 107;
    QTest::newRow("rounds up into 2 decimals") << 99.9996 << 0.0 << 100.0 << 0.0 << 100;
    QTest::newRow("kilowatt, 1 decimal") << 1500.0 << 60.0 << 1500.0 << 60.0 << 150;
    // 9999.9 W is 99999 at scale 1, the largest value five digits can hold.
    QTest::newRow("saturates at 9999.9 W") << 50000.0 << 0.0 << 9999.9 << 0.0 << 100;
    QTest::newRow("total reflection saturates SWR") << 10.0 << 10.0 << 10.0 << 10.0 << 9999;
    QTest::newRow("negative counts as 0") << -5.0 << -1.0 << 0.0 << 0.0 << 0;
    QTest::newRow("not a number counts as 0") << qQNaN() << 0.0 << 0.0 << 0.0 << 0;
}

void TestMeterModel::powerRecordsReadBack()
{
    QFETCH(double, forward);
    QFETCH(double, reflected);
    QFETCH(double, readForward);
    QFETCH(double, readReflected);
    QFETCH(int, swr100);

    MeterModel model;
    model.setPower(forward, reflected);
    const QList<QByteArray> fields = model.handle('Z').split(';');
    // Exactly four pieces means three records and a closing ';', so no alarm record was appended.
    QCOMPARE(fields.size(), 4);
    QVERIFY(fields.last().isEmpty());
    QCOMPARE(fields[0].left(1), QByteArray("F"));
    QCOMPARE(fields[1].left(1), QByteArray("R"));
    QCOMPARE(fields[2].left(1), QByteArray("S"));
    QCOMPARE(fields[0].size(), 8);
    QCOMPARE(fields[2].size(), 5);
    // The 0.0006 margin covers the rounding of a three-decimal record plus floating-point error.
    QVERIFY2(qAbs(powerWatts(fields[0]) - readForward) < 0.0006, fields[0]);
    QVERIFY2(qAbs(powerWatts(fields[1]) - readReflected) < 0.0006, fields[1]);
    // The four SWR digits follow the 'S' tag.
    QCOMPARE(leadingNumber(fields[2].mid(1, 4)), swr100);
}

void TestMeterModel::autorangeFollowsPower_data()
{
    QTest::addColumn<char>("type");
    QTest::addColumn<double>("watts");
    QTest::addColumn<int>("range");

    // On the 200 W sensor the switch to range 2 happens at 2 W exactly, and overload stays on the
    // top range 3.
    QTest::newRow("200 W sensor, idle") << '0' << 0.0 << 1;
    QTest::newRow("200 W sensor, below 2 W") << '0' << 1.99 << 1;
    QTest::newRow("200 W sensor, at 2 W") << '0' << 2.0 << 2;
    QTest::newRow("200 W sensor, 150 W") << '0' << 150.0 << 3;
    QTest::newRow("200 W sensor, overload") << '0' << 600.0 << 3;
    QTest::newRow("VHF sensor, 10 W") << '2' << 10.0 << 2;
    QTest::newRow("2 kW sensor, 1 W") << '1' << 1.0 << 2;
    QTest::newRow("2 kW sensor, 199 W") << '1' << 199.0 << 3;
    // The 2 kW sensor's ranges are numbered 2 to 4, matching the status digits in the command
    // table.
    QTest::newRow("2 kW sensor, 1500 W") << '1' << 1500.0 << 4;
}

void TestMeterModel::autorangeFollowsPower()
{
    QFETCH(char, type);
    QFETCH(double, watts);
    QFETCH(int, range);

    MeterModel model;
    QVERIFY(model.setSensorType(1, type));
    model.setPower(watts, 0.0);
    // Status byte 2 is the range digit and byte 3 the autorange flag, which must stay on after the
    // model picks a range.
    QCOMPARE(model.handle('I').at(2), char('0' + range));
    QCOMPARE(model.handle('I').at(3), '1');
}

void TestMeterModel::alarmTripsLocksAndClears()
{
    MeterModel model;
    model.setPower(100.0, 0.0);
    model.setAlarmThreshold(2.0);
    model.setSwr(3.0);
    // setSwr recomputes the reflected power: SWR 3 gives a reflection of 2 / 4 = 0.5, so 100 W ×
    // 0.25 = 25 W.
    QCOMPARE(model.handle('Z'), QByteArray("F10000P2;R25000P3;S0300;"));
    // The SWR of 3.0 is above the threshold of 2.0, yet with the alarm switch off nothing latches.
    QVERIFY2(!model.alarmTripped(), "an alarm that is off never trips");

    QCOMPARE(model.handle('A'), QByteArray("A1;"));
    // The trip rides on the readings that show the SWR which tripped it.
    QCOMPARE(model.handle('Z'), QByteArray("F10000P2;R25000P3;S0300;A!;"));
    QVERIFY(model.alarmTripped());

    // Locked: status is withheld and readings carry the trip, even after the
    // SWR fell and the alarm was switched off.
    model.setSwr(1.2);
    QCOMPARE(model.handle('I'), QByteArray("A!;"));
    QCOMPARE(model.handle('A'), QByteArray("A0;"));
    QVERIFY(model.handle('Z').endsWith("S0120;A!;"));

    // Only 'C' releases the latch; switching the alarm off did not.
    QCOMPARE(model.handle('C'), QByteArray("C;"));
    QVERIFY(!model.alarmTripped());
    QCOMPARE(model.handle('I'), QByteArray("I0310011;"));

    // Switched on again with the SWR still high: trips on the next status request.
    model.setSwr(2.5);
    QCOMPARE(model.handle('A'), QByteArray("A1;"));
    // A status request checks the SWR too, so the trip can appear without any readings being
    // requested.
    QCOMPARE(model.handle('I'), QByteArray("A!;"));
    QCOMPARE(model.handle('C'), QByteArray("C;"));
    // Cleared while the SWR is still above the threshold: the next reading trips again.
    QVERIFY(model.handle('Z').endsWith("A!;"));
}

void TestMeterModel::alarmThreshold_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("swr");
    QTest::addColumn<bool>("trips");

    QTest::newRow("below") << 2.0 << 1.99 << false;
    QTest::newRow("at the threshold") << 2.0 << 2.0 << false;
    QTest::newRow("one step above") << 2.0 << 2.01 << true;
    // Tripping needs an SWR strictly above the threshold, and 2.01 is the smallest step the
    // two-decimal SWR field can show.
    QTest::newRow("threshold 1 and a perfect match") << 1.0 << 1.0 << false;
}

void TestMeterModel::alarmThreshold()
{
    QFETCH(double, threshold);
    QFETCH(double, swr);
    QFETCH(bool, trips);

    MeterModel model;
    model.setAlarmEnabled(true);
    model.setAlarmThreshold(threshold);
    model.setPower(100.0, 0.0);
    model.setSwr(swr);
    QCOMPARE(model.handle('Z').endsWith("A!;"), trips);
}

void TestMeterModel::versionTextCannotBreakFraming()
{
    MeterModel model;
    model.setVersion("2.1;b\n7");
    // ';' and '\n' are dropped so the version cannot end the frame early or start a new one.
    QCOMPARE(model.handle('V'), QByteArray("V2.1b7;"));
    model.setVersion("");
    QCOMPARE(model.handle('V'), QByteArray("V;"));
}

void TestMeterModel::varyingSignalStaysNearSetPower()
{
    MeterModel model;
    model.setPower(100.0, 4.0);
    model.setVarying(true);
    QCOMPARE(model.forward(), 100.0);
    model.advance(2000); // a quarter of the forward period: the top of the swing
    QVERIFY(qAbs(model.forward() - 125.0) < 1e-9);
    // Another 4000 ms lands at 6000 ms, three quarters of the period, the bottom of the 25 W
    // swing.
    model.advance(4000);
    QVERIFY(qAbs(model.forward() - 75.0) < 1e-9);

    double lowest = 1e9;
    double highest = 0.0;
    // 200 steps of 97 ms span over two periods, and because 97 does not divide 8000 the samples
    // land at many different phases.
    for (int i = 0; i < 200; ++i) {
        model.advance(97);
        QVERIFY(model.forward() >= 75.0 - 1e-9 && model.forward() <= 125.0 + 1e-9);
        QVERIFY(model.swr() > 1.0 && model.swr() < 2.0);
        lowest = qMin(lowest, model.swr());
        highest = qMax(highest, model.swr());
    }
    QVERIFY2(highest - lowest > 0.1, "the SWR wanders too");

    model.setVarying(false);
    // Turning variation off returns the exact set values, not the last values of the swing.
    QCOMPARE(model.forward(), 100.0);
    QCOMPARE(model.reflected(), 4.0);
}

QTEST_GUILESS_MAIN(TestMeterModel)
#include "tst_meter_model.moc"
