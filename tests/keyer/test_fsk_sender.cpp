// The FSK sender on the meter window, keying onto a pseudo-terminal that plays the keyer.

#include "KeyerFixture.h"

#include "keyer/DiddleThread.h"

namespace {

constexpr char LTRS = 31;
constexpr char FIGS = 27;

QByteArray codes(std::initializer_list<int> list)
{
    QByteArray bytes;
    for (int c : list)
        bytes += char(c);
    return bytes;
}

constexpr qint64 slack = arrivalSlackMs;

} // namespace

class FskSenderTest : public QObject {
    Q_OBJECT
private slots:
    // Nothing runs the sender in a normal start.
    void idleInANormalRun()
    {
        KeyerSession s;
        QVERIFY(s.window->DiddleThread1);
        QVERIFY(!s.window->DiddleThread1->isRunning());
    }

    // Pass by pass: the codes on the wire, the pause after each pass and the case the
    // output is left in.
    void passByPass()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        DiddleThread& sender = *s.window->DiddleThread1;

        const struct {
            const char* name;
            bool figures;
            bool unshiftOnSpace;
            QString queue;
            int passes;
            QByteArray codes;
            QList<int> pauses;
            bool figuresAfter;
        } cases[] = {
            {"empty queue: letters shifts", true, false, "", 2, codes({31, 31}), {165, 165}, false},
            {"A, then 1 with its shift, then idle", false, false, "A1", 3, codes({3, FIGS, 23, LTRS}), {165, 330, 165},
                false},
            {"space in figures keeps figures", true, false, " ", 1, codes({4}), {165}, true},
            {"space shifted when asked", true, true, " ", 1, codes({LTRS, 4}), {330}, false},
            {"carriage return and line feed are letters", true, false, "\r\n", 2, codes({LTRS, 8, 2}), {330, 165},
                false},
            {"two figures, one shift", false, false, "12", 2, codes({FIGS, 23, 19}), {330, 165}, true},
            {"a character without code is dropped", false, false, "1*2", 2, codes({FIGS, 23, 19}), {330, 165}, true},
            {"only characters without code: idle", true, false, "*%\u00E9", 1, codes({LTRS}), {165}, false},
            {"small letters as capitals", true, false, "cq", 2, codes({LTRS, 14, 23}), {330, 165}, false},
            {"figure after a small letter", false, false, "e3", 2, codes({1, FIGS, 1}), {165, 330}, true},
        };
        for (const auto& c : cases) {
            keyer.clearWire();
            uH::figsShift = c.figures;
            uH::unshiftOnSpace = c.unshiftOnSpace;
            uH::fskStream = c.queue;
            QList<int> pauses;
            for (int i = 0; i < c.passes; ++i)
                pauses << sender.keyNextCode();
            // A marker behind the codes shows that all of them have arrived.
            uH::sendRadio("!", 1);
            QVERIFY2(keyer.waitForWire(16 * c.codes.size() + 4), c.name);
            QCOMPARE(keyer.fsk(), c.codes);
            QCOMPARE(pauses, c.pauses);
            QVERIFY2(uH::figsShift == c.figuresAfter, c.name);
            QVERIFY2(uH::fskStream.isEmpty(), c.name);
        }
        QVERIFY(!sender.isRunning());
    }

    // The whole text on the real timer: letters, one figures shift, the figures, then the
    // idle letters shifts, each code 165 ms after the one before (330 ms after a pass
    // that also sent a shift).
    void callsignOnTheWire()
    {
        KeyerSession s;
        TimedKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        DiddleThread& sender = *s.window->DiddleThread1;
        uH::fskStream = QStringLiteral("CQ DE TEST 123");
        sender.Run();
        QVERIFY(sender.isRunning());
        const QByteArray expected = codes({14, 23, 4, 9, 1, 4, 16, 1, 5, 16, 4, FIGS, 23, 19, 1, LTRS, LTRS});
        QVERIFY(keyer.waitFor([&](const KeyerWireDecoder& d) { return d.fsk.size() >= expected.size(); }, 10000));
        sender.Kill();
        const KeyerWireDecoder wire = keyer.decoded();
        QCOMPARE(wire.fsk.left(expected.size()), expected);

        // The gap before each code: the pause of the pass before it; FIGS and its figure
        // go out in one pass.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            const qint64 gap = wire.fskTimes[i] - wire.fskTimes[i - 1];
            qint64 designed = DiddleThread::codeMs;
            if (expected[i] == 23 && expected[i - 1] == FIGS)
                designed = 0;
            else if (expected[i] == 19)
                designed = 2 * DiddleThread::codeMs;
            QVERIFY2(gap >= designed - slack, qPrintable(QStringLiteral("code %1: %2 ms").arg(i).arg(gap)));
        }

        // Killed: no more codes.
        const qsizetype sent = keyer.decoded().fsk.size();
        QTest::qWait(400);
        QCOMPARE(keyer.decoded().fsk.size(), sent);
        QVERIFY(!sender.isRunning());
    }

    // Suspended, the sender keys nothing; resumed, it goes on with the queue.
    void suspendAndResume()
    {
        KeyerSession s;
        PtyKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        DiddleThread& sender = *s.window->DiddleThread1;
        sender.Run();
        QVERIFY(keyer.waitForWire(16));
        sender.Suspend();
        QTest::qWait(50);
        keyer.clearWire();
        uH::fskStream = QStringLiteral("E");
        QTest::qWait(400);
        QCOMPARE(keyer.fsk(), QByteArray());
        sender.Resume();
        QVERIFY(keyer.waitForWire(32));
        QCOMPARE(keyer.fsk(), codes({1, LTRS}));
        sender.Kill();
    }

    // "Update EEPROM" holds the main thread for 600 ms: each stored line leaves before
    // the pause that follows it, and a running sender keeps keying through the pauses.
    void storePauses()
    {
        KeyerSession s;
        TimedKeyer keyer;
        QVERIFY(s.onSerial(keyer));
        DiddleThread& sender = *s.window->DiddleThread1;

        for (bool keying : {false, true}) {
            if (keying) {
                sender.Run();
                QVERIFY(keyer.waitFor([](const KeyerWireDecoder& d) { return d.fsk.size() >= 2; }));
            }
            keyer.clear();
            const qint64 start = keyer.now();
            uH::setSettings(true, false);
            const qint64 end = keyer.now();
            QVERIFY(end - start >= 600);
            QVERIFY(keyer.waitFor([](const KeyerWireDecoder& d) { return d.controlCommands().size() >= 4; }));
            sender.Kill();

            const KeyerWireDecoder wire = keyer.decoded();
            QList<qint64> times;
            const QList<QByteArray> commands = wire.controlCommands(&times);
            QCOMPARE(commands.size(), 4);
            QCOMPARE(quint8(commands[2][0]), quint8(0x2E)); // StoreLineCommand, line 1
            QCOMPARE(quint8(commands[3][0]), quint8(0x2E)); // line 2
            // The first stored line 150 ms in, not at the end of the 600 ms; the second
            // 300 ms after it.
            QVERIFY2(times[2] - start >= 150 - slack, qPrintable(QString::number(times[2] - start)));
            QVERIFY2(times[2] - start < 450, qPrintable(QString::number(times[2] - start)));
            QVERIFY2(times[3] - times[2] >= 300 - slack, qPrintable(QString::number(times[3] - times[2])));
            if (!keying) {
                QVERIFY(wire.fsk.isEmpty());
                continue;
            }

            // Letters shifts while the main thread was held, at their pace.
            QList<qint64> during;
            for (qsizetype i = 0; i < wire.fsk.size(); ++i) {
                if (wire.fskTimes[i] >= start && wire.fskTimes[i] <= end) {
                    QCOMPARE(wire.fsk[i], LTRS);
                    during << wire.fskTimes[i];
                }
            }
            QVERIFY2(during.size() >= 3, qPrintable(QString::number(during.size())));
            for (qsizetype i = 1; i < during.size(); ++i)
                QVERIFY(during[i] - during[i - 1] >= DiddleThread::codeMs - slack);
        }
    }
};

QTEST_MAIN(FskSenderTest)
#include "test_fsk_sender.moc"
