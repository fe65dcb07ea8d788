#include "fakemeter/PtyMeter.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The application's side: a real serial port on the meter's link path that
// collects everything it reads.
struct AppPort
{
    QSerialPort port;
    QByteArray data;
    QList<QSerialPort::SerialPortError> errors;

    explicit AppPort(const QString &path)
    {
        port.setPortName(path);
        QObject::connect(&port, &QSerialPort::readyRead, &port, [this] { data += port.readAll(); });
        QObject::connect(&port, &QSerialPort::errorOccurred, &port,
                         [this](QSerialPort::SerialPortError e) {
                             if (e == QSerialPort::NoError)
                                 return;
                             errors.append(e);
                             // Qt repeats a dead port's error without end; the
                             // application closes on the first one.
                             if (port.isOpen())
                                 port.close();
                         });
    }
    bool open() { return port.open(QIODevice::ReadWrite); }
    void send(const QByteArray &bytes)
    {
        port.write(bytes);
        port.waitForBytesWritten(1000);
    }
};

constexpr int kWait = 3000;

} // namespace

class TestPtyMeter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void carriesBytesBothWays();
    void keepsServingWhenTheApplicationReopens();
    void faultsShapeTheOutput();
    void unplugFailsTheOpenPortAndReplugComesBackOnTheSamePath();
    void linkPathGivenByTheCaller();

private:
    std::unique_ptr<PtyMeter> m_meter;
};

void TestPtyMeter::init()
{
    m_meter = std::make_unique<PtyMeter>();
    QVERIFY2(m_meter->open(), qPrintable(m_meter->errorString()));
    m_meter->model().setPower(150.0, 6.0);
}

void TestPtyMeter::cleanup()
{
    m_meter.reset();
}

void TestPtyMeter::carriesBytesBothWays()
{
    const QFileInfo link(m_meter->portPath());
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), m_meter->devicePath());
    QVERIFY(m_meter->devicePath().startsWith("/dev/pts/"));

    AppPort app(m_meter->portPath());
    QVERIFY2(app.open(), qPrintable(app.port.errorString()));
    QSignalSpy received(m_meter.get(), &MeterLink::bytesReceived);

    app.send(";");
    QTRY_COMPARE_WITH_TIMEOUT(app.data, QByteArray(";"), kWait);
    app.send("VZI");
    QVERIFY(m_meter->waitForReceived("VZI", kWait));
    QTRY_VERIFY_WITH_TIMEOUT(app.data.endsWith("I0310011;"), kWait);
    QCOMPARE(app.data, QByteArray(";V1.03;F15000P2;R06000P3;S0150;I0310011;"));
    QCOMPARE(m_meter->received(), QByteArray(";VZI"));
    QCOMPARE(m_meter->sent(), app.data);
    QVERIFY(!received.isEmpty());

    m_meter->clearReceived();
    QVERIFY(m_meter->received().isEmpty());
}

void TestPtyMeter::keepsServingWhenTheApplicationReopens()
{
    {
        AppPort first(m_meter->portPath());
        QVERIFY(first.open());
        first.send("V");
        QTRY_COMPARE_WITH_TIMEOUT(first.data, QByteArray("V1.03;"), kWait);
    }
    // The application's end was closed. Events run before it opens again, so
    // a master that reads EIO meanwhile would spin or give up here.
    QCoreApplication::processEvents();
    AppPort second(m_meter->portPath());
    QVERIFY(second.open());
    second.send("L");
    QTRY_COMPARE_WITH_TIMEOUT(second.data, QByteArray("L0;"), kWait);
    QVERIFY(second.errors.isEmpty());
}

void TestPtyMeter::faultsShapeTheOutput()
{
    AppPort app(m_meter->portPath());
    QVERIFY(app.open());

    // Chunks: the answer leaves in pieces of at most 4 bytes.
    QList<QByteArray> pieces;
    auto onSent = connect(m_meter.get(), &MeterLink::bytesSent, this,
                          [&](const QByteArray &piece) { pieces.append(piece); });
    m_meter->setChunking(4, 5);
    app.send("Z");
    const QByteArray readings("F15000P2;R06000P3;S0150;");
    QTRY_COMPARE_WITH_TIMEOUT(app.data, readings, kWait);
    disconnect(onSent);
    QCOMPARE(pieces.size(), 6);
    for (const QByteArray &piece : pieces)
        QVERIFY(piece.size() <= 4);
    m_meter->setChunking(0, 0);

    // Late answers: nothing leaves before the delay is over.
    app.data.clear();
    m_meter->setReplyDelay(150);
    QElapsedTimer clock;
    clock.start();
    app.send("V");
    QTRY_COMPARE_WITH_TIMEOUT(app.data, QByteArray("V1.03;"), kWait);
    QVERIFY2(clock.elapsed() >= 140, QByteArray::number(clock.elapsed()));
    m_meter->setReplyDelay(0);

    // Silence: the command is recorded but neither acted on nor answered.
    // Answers keep their order, so the status answer after silence ends proves
    // the silenced one never left.
    app.data.clear();
    m_meter->setSilent(true);
    app.send("VP");
    QVERIFY(m_meter->waitForReceived("VP", kWait));
    m_meter->setSilent(false);
    app.send("I");
    QTRY_COMPARE_WITH_TIMEOUT(app.data, QByteArray("I0310011;"), kWait);
    QVERIFY2(!m_meter->model().peakHold(), "a silent meter does not act");

    // Raw bytes of any kind arrive as given.
    app.data.clear();
    const QByteArray raw("junk\x00\xff;Xq1;F12;", 16);
    m_meter->sendRaw(raw);
    QTRY_COMPARE_WITH_TIMEOUT(app.data, raw, kWait);
}

void TestPtyMeter::unplugFailsTheOpenPortAndReplugComesBackOnTheSamePath()
{
    const QString path = m_meter->portPath();
    AppPort app(path);
    QVERIFY(app.open());
    app.send("V");
    QTRY_COMPARE_WITH_TIMEOUT(app.data, QByteArray("V1.03;"), kWait);

    QVERIFY(m_meter->unplug());
    QVERIFY(!m_meter->isPlugged());
    QTRY_VERIFY_WITH_TIMEOUT(!app.errors.isEmpty(), kWait);
    QVERIFY2(app.errors.first() == QSerialPort::ReadError
                 || app.errors.first() == QSerialPort::ResourceError,
             qPrintable(QString::number(app.errors.first())));
    QVERIFY(!app.port.isOpen());
    // The device is gone, as an unplugged adapter's node is.
    QVERIFY(!QFileInfo::exists(path));
    AppPort meanwhile(path);
    QVERIFY(!meanwhile.open());

    QVERIFY(m_meter->replug());
    QVERIFY(m_meter->isPlugged());
    QCOMPARE(m_meter->portPath(), path);
    QCOMPARE(QFileInfo(path).symLinkTarget(), m_meter->devicePath());
    AppPort again(path);
    QVERIFY2(again.open(), qPrintable(again.port.errorString()));
    again.send("A");
    QTRY_COMPARE_WITH_TIMEOUT(again.data, QByteArray("A1;"), kWait);
}

void TestPtyMeter::linkPathGivenByTheCaller()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("vexlo-meter");
    {
        PtyMeter meter;
        QVERIFY2(meter.open(link), qPrintable(meter.errorString()));
        QCOMPARE(meter.portPath(), link);
        AppPort app(link);
        QVERIFY(app.open());
        app.send("V");
        QTRY_COMPARE_WITH_TIMEOUT(app.data, QByteArray("V1.03;"), kWait);
        // A stale link from an earlier run is taken over.
        PtyMeter successor;
        QVERIFY2(successor.open(link), qPrintable(successor.errorString()));
        QCOMPARE(QFileInfo(link).symLinkTarget(), successor.devicePath());
    }
    QVERIFY2(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink(), "the link goes with the meter");

    // Never clobbers a file that is not a link.
    QFile plain(link);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    PtyMeter meter;
    QVERIFY(!meter.open(link));
    QVERIFY(!meter.errorString().isEmpty());
    QVERIFY(QFileInfo(link).isFile() && !QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestPtyMeter)
#include "tst_pty_meter.moc"
