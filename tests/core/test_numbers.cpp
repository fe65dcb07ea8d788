// Text-to-number conversion and number masks.

#include "platform/Numbers.h"

#include <QTest>
#include <limits>

class NumbersTest : public QObject {
    Q_OBJECT
private slots:
    // Per the rows, leading blanks are skipped and the longest leading number is read: "12x45"
    // gives 12, an exponent with no digits ("7e") is ignored, text with no number gives 0, and
    // overflow gives ±max double instead of infinity.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "01500" << 1500.0;
        QTest::newRow("fraction") << "2.9" << 2.9;
        QTest::newRow("negative") << "-2.9" << -2.9;
        QTest::newRow("leading blanks") << "  42" << 42.0;
        QTest::newRow("trailing text") << "12x45" << 12.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("dangling exponent") << "7e" << 7.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("huge saturates") << "1e999" << std::numeric_limits<double>::max();
        QTest::newRow("huge negative saturates") << "-1e999" << -std::numeric_limits<double>::max();
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(platform::val(text), value);
    }

    // Truncates toward zero, clamps to the int64 range (infinity included), and maps NaN to 0.
    void truncToInt64()
    {
        QCOMPARE(platform::truncToInt64(2.9), 2);
        QCOMPARE(platform::truncToInt64(-2.9), -2);
        QCOMPARE(platform::truncToInt64(1e30), std::numeric_limits<std::int64_t>::max());
        QCOMPARE(platform::truncToInt64(-1e30), std::numeric_limits<std::int64_t>::min());
        QCOMPARE(platform::truncToInt64(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(platform::truncToInt64(std::numeric_limits<double>::infinity()),
                 std::numeric_limits<std::int64_t>::max());
    }

    // Per the rows, "0" forces a digit and "#" only pads, the number of places after the point is
    // fixed, values wider than the mask are shown in full, "##.00" leaves out a leading zero (0.05
    // → ".05"), a backslash makes the next character literal, and 0.0996 rounds to "0.10".
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("watts 0.1") << 199.9 << "###0.0" << "199.9";
        QTest::newRow("watts 0.1 zero") << 0.0 << "###0.0" << "0.0";
        QTest::newRow("watts wider than mask") << 12345.6 << "###0.0" << "12345.6";
        QTest::newRow("watts 0.01") << 15.0 << "##0.00" << "15.00";
        QTest::newRow("watts 0.001") << 1.5 << "#0.000" << "1.500";
        QTest::newRow("watts 0.001 small") << 0.005 << "#0.000" << "0.005";
        QTest::newRow("swr") << 1.5 << "##.00\\:" << "1.50:";
        QTest::newRow("swr below one") << 0.05 << "##.00\\:" << ".05:";
        QTest::newRow("swr ten") << 10.0 << "##.00\\:" << "10.00:";
        QTest::newRow("calibration") << 250.0 << "#####" << "250";
        QTest::newRow("calibration zero") << 0.0 << "#####" << "0";
        QTest::newRow("negative") << -1.5 << "#0.000" << "-1.500";
        QTest::newRow("rounds") << 0.0996 << "#0.00" << "0.10";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(platform::formatNumber(value, mask), text);
    }
};

// Only number formatting is tested, so QCoreApplication suffices.
QTEST_GUILESS_MAIN(NumbersTest)
#include "test_numbers.moc"
