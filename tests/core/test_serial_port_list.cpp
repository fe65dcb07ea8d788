// The serial port list that the stored `Port` index counts in: the system's ports first,
// in the system's order, then the extra ports named in VEXLO_EXTRA_SERIAL_PORTS. Trying
// the application on the meter emulator relies on that order: an index past the end
// picks the last port, which must be an extra port and never one of the system's.

#include "platform/SerialPortList.h"

#include <QSerialPortInfo>
#include <QTest>

class SerialPortListTest : public QObject {
    Q_OBJECT

    static QStringList systemPorts()
    {
        QStringList names;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            names << info.portName();
        return names;
    }

private slots:
    void extraPortsFollowTheSystemsPorts_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QStringList>("appended");
        QTest::newRow("none") << QByteArray() << QStringList{};
        QTest::newRow("one") << QByteArray("/tmp/vexlo-meter") << QStringList{"/tmp/vexlo-meter"};
        QTest::newRow("two, in the order given")
            << QByteArray("/tmp/b-meter:/tmp/a-meter") << QStringList{"/tmp/b-meter", "/tmp/a-meter"};
        QTest::newRow("empty entries skipped") << QByteArray("::/tmp/m:") << QStringList{"/tmp/m"};
        // A relative name would be taken as a name under /dev.
        QTest::newRow("relative names dropped") << QByteArray("ttyS0:pts/3:/tmp/m") << QStringList{"/tmp/m"};
    }

    void extraPortsFollowTheSystemsPorts()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QStringList, appended);
        if (extra.isNull())
            qunsetenv("VEXLO_EXTRA_SERIAL_PORTS");
        else
            qputenv("VEXLO_EXTRA_SERIAL_PORTS", extra);
        const QStringList system = systemPorts();
        QCOMPARE(platform::serialPortNames(), system + appended);
        qunsetenv("VEXLO_EXTRA_SERIAL_PORTS");
    }
};

QTEST_GUILESS_MAIN(SerialPortListTest)
#include "test_serial_port_list.moc"
