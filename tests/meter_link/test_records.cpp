// The record parser on the real meter window: framing, each record kind, peak hold and
// decay through the window's timers, and input the meter should never send.

#include "LinkSession.h"

#include "core/BarPictures.h"
#include "core/Canvas.h"
#include "core/Ui.h"
#include "platform/ModeTimer.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <ctime>
#include <map>

namespace {

// A window with the link up, fed by hand. Without a meter nothing it sends goes
// anywhere; with one, the meter stays silent and records what reaches it.
struct ParserSession : LinkSession {
    // Each test builds its own session, so the globals and the window start from the session's
    // setup, not from the previous test. The constructor empties `messages`, raises `m_Connected`
    // directly, and stops the three window timers before any record is fed.
    explicit ParserSession(bool withMeter = false)
        : LinkSession({.withMeter = withMeter, .silentMeter = true})
    {
        messages.clear();
        globals::m_Connected = true;
        // Only the records move the state in these tests.
        window->Timer1->setMode(platform::ModeTimer::Off);
        window->decayTimer->setMode(platform::ModeTimer::Off);
        window->PeakTimer->setMode(platform::ModeTimer::Off);
    }
};

// What the records leave behind, for comparing two runs.
QStringList snapshot(MeterWindow* w)
{
    // The order of this list is fixed, so two snapshots line up field by field and one QCOMPARE
    // covers captions, radio states and parser globals together.
    QStringList s{w->FWDwatts->text(), w->REFwatts->text(), w->SWRtext->text(), w->StatusText->text(),
                  w->SensorTypeText->text(), w->CALstatetext->text(), w->DROPbutton->text(),
                  w->DECAYbutton->text(), w->PEAKbutton->text(), w->LEDbutton->text(), w->PWRbutton->text(),
                  w->PWRSbutton->text(), w->ALARMbutton->text()};
    // Each range radio adds one "0"/"1" entry, so a change in which button is checked shows as a
    // differing element.
    for (QRadioButton* b : w->RangeButtons)
        s << QString::number(b->isChecked());
    s << QString::number(w->S1Button->isChecked()) << QString::number(w->S2Button->isChecked());
    for (globals::Integer v : {globals::m_Range, globals::m_FWDprogress, globals::m_REFprogress,
                               globals::m_SWRprogress, globals::m_DROPcnt, globals::m_DECAYcnt,
                               globals::m_peakHoldPos, globals::peakcnt})
        s << QString::number(v);
    s << globals::m_SensorType << globals::m_version << QString::number(globals::m_PeakHold);
    return s;
}

// The stream holds each record kind plus an empty record (";;") and an unknown tag ("X12"). It
// ends in "F0001" with no ';', which must stay behind in `m_vexlodata` however the bytes are
// split.
const QByteArray stream = "V1.03;I0310011;P1;M P;NA;8M;5F;+00250;A1;L0;F01500P3;R00200P3;S0150;"
                          "I0200021;F00150P2;;X12;S0095;F0001";

// Counts events of one type per receiver.
class EventCounter : public QObject {
public:
    // Only a reference to `counts` is kept, so the caller's map must outlive the filter and every
    // object it is installed on.
    EventCounter(QEvent::Type type, std::map<QObject*, int>& counts)
        : type_(type)
        , counts_(counts)
    {
    }

protected:
    // Returning false lets every event, counted or not, reach its receiver, so installing the
    // filter does not change what gets painted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_)
            ++counts_[watched];
        return false;
    }

private:
    QEvent::Type type_;
    std::map<QObject*, int>& counts_;
};

// Uses the calling thread's CPU time, not wall time, so waiting on a busy machine does not enter
// the comparison. Seconds times 1e9 fits a qint64 for any realistic thread time.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    // One fresh session reads the stream in a single feed. Then, for every split point, a new
    // session gets the same bytes in two feeds. For example, cut 5 delivers "V1.03" and then
    // ";I03…", so the version record is completed across the two reads and must end with the same
    // snapshot.
    void framingDoesNotDependOnHowTheBytesArrive()
    {
        QStringList whole;
        {
            ParserSession s;
            LinkSession::feed(stream);
            whole = snapshot(s.window);
            QCOMPARE(globals::m_vexlodata, QByteArray("F0001"));
        }
        // Cut runs from 1 to size-1, so neither half is ever empty and every boundary inside the
        // stream, including inside ";;", is tried once.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            ParserSession s;
            LinkSession::feed(stream.left(cut));
            LinkSession::feed(stream.mid(cut));
            QCOMPARE(snapshot(s.window), whole);
            QCOMPARE(globals::m_vexlodata, QByteArray("F0001"));
        }
    }

    // `range` and `barBefore` are written to the globals before the record is fed. `readout` is
    // the caption of FWDwatts or REFwatts, and `bar` is the bar value afterwards.
    void powerRecords_data()
    {
        QTest::addColumn<globals::Integer>("range");
        QTest::addColumn<globals::Integer>("barBefore");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("readout");
        QTest::addColumn<globals::Integer>("bar");
        // The digits are 01500 and P3 puts three decimals, giving "1.500". On the 2 W range, 2 W
        // is bar 200, so 1.5 W is bar 150.
        QTest::newRow("2 W range, 1.5 W") << 1L << 0L << QByteArray("F01500P3") << "1.500" << 150L;
        QTest::newRow("2 W range, exactly full scale") << 1L << 0L << QByteArray("F02000P3") << "2.000" << 200L;
        // 1.505 W scales to 150.5. The bar stays 150, so the already-equal bar before it is
        // neither raised nor lowered.
        QTest::newRow("2 W range, keeps the fraction to compare") << 1L << 150L << QByteArray("F01505P3") << "1.505" << 150L;
        QTest::newRow("20 W range") << 2L << 0L << QByteArray("F01234P2") << "12.34" << 123L;
        QTest::newRow("200 W range, 199.9 W") << 3L << 0L << QByteArray("F01999P1") << "199.9" << 199L;
        // 1995.0 W on the 2 kW range scales to 199.5, and the bar holds the whole part, 199.
        QTest::newRow("2 kW range, 1995 W") << 4L << 0L << QByteArray("F19950P1") << "1995.0" << 199L;
        // 2500 W would be bar 250, but the bar stops at 200.
        QTest::newRow("2 kW range, over full scale") << 4L << 0L << QByteArray("F25000P1") << "2500.0" << 200L;
        QTest::newRow("a reading never lowers the bar") << 3L << 150L << QByteArray("F01200P1") << "120.0" << 150L;
        // With `m_Range` still 0, the readout is written but the bar is left untouched.
        QTest::newRow("no range yet: readout only") << 0L << 0L << QByteArray("F01500P3") << "1.500" << 0L;
        QTest::newRow("reflected record") << 3L << 0L << QByteArray("R00500P1") << "50.0" << 50L;
        // A bar driven below 0 by decay counts as lower than any reading, so a 0 W record sets it
        // to 0.
        QTest::newRow("a decayed bar below 0 is replaced") << 3L << -3L << QByteArray("F00000P1") << "0.0" << 0L;
        // A decimals digit the meter never sends: the record is skipped.
        QTest::newRow("decimals digit 4") << 3L << 10L << QByteArray("F01500P4") << "0.000" << 10L;
        QTest::newRow("no decimals digit") << 3L << 10L << QByteArray("F01500") << "0.000" << 10L;
        QTest::newRow("tag alone") << 3L << 10L << QByteArray("F") << "0.000" << 10L;
    }

    // The record gets its ';' appended here. An 'R' tag switches both the seeded global and the
    // checked readout to the reflected side.
    void powerRecords()
    {
        QFETCH(globals::Integer, range);
        QFETCH(globals::Integer, barBefore);
        QFETCH(QByteArray, record);
        QFETCH(QString, readout);
        QFETCH(globals::Integer, bar);
        ParserSession s;
        globals::m_Range = range;
        const bool reflected = record.startsWith('R');
        (reflected ? globals::m_REFprogress : globals::m_FWDprogress) = barBefore;
        LinkSession::feed(record + ';');
        QCOMPARE((reflected ? s.window->REFwatts : s.window->FWDwatts)->text(), readout);
        QCOMPARE(reflected ? globals::m_REFprogress : globals::m_FWDprogress, bar);
    }

    // `reflectedBar` seeds `m_REFprogress`, which decides whether small SWR values are shown.
    // `step` is the expected SWR bar value.
    void swrRecords_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<globals::Integer>("reflectedBar");
        QTest::addColumn<QString>("readout");
        QTest::addColumn<globals::Integer>("step");
        // Between 1.00 and 1.99 the step is the hundredths over 10, plus 1. So 1.50 gives 50/10+1
        // = 6, 1.10 gives 2, and 1.99 gives 10.
        QTest::newRow("1.50") << QByteArray("S0150") << 10L << "1.50:1" << 6L;
        QTest::newRow("exactly 1.10 is step 2") << QByteArray("S0110") << 10L << "1.10:1" << 2L;
        QTest::newRow("1.00") << QByteArray("S0100") << 10L << "1.00:1" << 1L;
        QTest::newRow("1.99") << QByteArray("S0199") << 10L << "1.99:1" << 10L;
        QTest::newRow("2.00") << QByteArray("S0200") << 10L << "2.00:1" << 11L;
        QTest::newRow("3.49") << QByteArray("S0349") << 10L << "3.49:1" << 13L;
        QTest::newRow("4.99") << QByteArray("S0499") << 10L << "4.99:1" << 15L;
        QTest::newRow("5.00 and above") << QByteArray("S0500") << 10L << "5.00:1" << 16L;
        // With no reflected power, a value under 1.00 shows as ".00:1" and the bar is set to 0.
        // The readout never carries a leading zero.
        QTest::newRow("no reflected power: small values are 0") << QByteArray("S0005") << 0L << ".00:1" << 0L;
        QTest::newRow("small value with reflected power") << QByteArray("S0005") << 10L << ".05:1" << 0L;
        QTest::newRow("negative") << QByteArray("S-100") << 10L << "-1.00:1" << 16L;
        QTest::newRow("tag alone") << QByteArray("S") << 10L << ".00:1" << 0L;
    }

    // The SWR bar starts at 9, so an expected step of 0 proves the record overwrote it rather than
    // leaving it.
    void swrRecords()
    {
        QFETCH(QByteArray, record);
        QFETCH(globals::Integer, reflectedBar);
        QFETCH(QString, readout);
        QFETCH(globals::Integer, step);
        ParserSession s;
        globals::m_SWRprogress = 9;
        globals::m_REFprogress = reflectedBar;
        LinkSession::feed(record + ';');
        QCOMPARE(s.window->SWRtext->text(), readout);
        QCOMPARE(globals::m_SWRprogress, step);

        globals::m_Alarm = true; // the alarm keeps the readout it quoted
        LinkSession::feed("S0420;");
        QCOMPARE(s.window->SWRtext->text(), readout);
        // 4.20 falls between 3.49 (step 13) and 4.99 (step 15) and lands on 15. The bar moves on
        // while the alarm keeps the text.
        QCOMPARE(globals::m_SWRprogress, 15);
    }

    // `rangeButtons` has one digit per range radio in the order shown, and `sensorButtons` one
    // each for S1 and S2. Rows that feed two records check what the second one changes or keeps.
    void statusRecords_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<globals::Integer>("range");
        QTest::addColumn<QString>("rangeButtons"); // 2W 20W 200W 2KW AUTO
        QTest::addColumn<QString>("sensorButtons"); // S1 S2
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("led");
        QTest::newRow("200W with autorange, S1, HF 2 kW") << QByteArray("I0311011;") << 3L << "00101" << "10" << "Sensor2 = HF 2KW" << "ON";
        QTest::newRow("20W, S2, VHF, LED off") << QByteArray("I0202002;") << 2L << "01000" << "01" << "Sensor1 = VHF 200W" << "OFF";
        QTest::newRow("active sensor 0 turns both off") << QByteArray("I0200011;I0200010;") << 2L << "01000" << "00" << "Sensor1 = HF 200W" << "ON";
        QTest::newRow("range digit 0 counts as 1") << QByteArray("I0000011;") << 1L << "10000" << "10" << "Sensor1 = HF 200W" << "ON";
        QTest::newRow("range letter counts as 1") << QByteArray("I0x00011;") << 1L << "10000" << "10" << "Sensor1 = HF 200W" << "ON";
        // After a 200W record, a range of 5 sets `m_Range` to 5. The checked buttons stay "00100",
        // so AUTO follows the record's flag, not the range value.
        QTest::newRow("range 5 names AUTO, the flag decides") << QByteArray("I0300011;I0500011;") << 5L << "00100" << "10" << "Sensor1 = HF 200W" << "ON";
        QTest::newRow("range 9 has no button") << QByteArray("I0300011;I0910011;") << 9L << "00101" << "10" << "Sensor1 = HF 200W" << "ON";
        // A status record too short to read still leaves `m_Range` at 1 with the 2W button
        // checked. It checks no sensor and sets no description or LED caption.
        QTest::newRow("short record") << QByteArray("I0;") << 1L << "10000" << "00" << "" << "";
        QTest::newRow("unknown sensor type") << QByteArray("I0309011;") << 3L << "00100" << "10" << "" << "ON";
        QTest::newRow("LED byte unchanged keeps the caption an L record set")
            << QByteArray("I0300011;L0;I0300011;") << 3L << "00100" << "10" << "Sensor1 = HF 200W" << "OFF";
    }

    // Uses a session with a meter, so anything the record handling sends can be seen. The three
    // description globals are set before feeding because the status record chooses among them.
    void statusRecords()
    {
        QFETCH(QByteArray, records);
        QFETCH(globals::Integer, range);
        QFETCH(QString, rangeButtons);
        QFETCH(QString, sensorButtons);
        QFETCH(QString, description);
        QFETCH(QString, led);
        ParserSession s(true);
        globals::m_HF200text = "Sensor1 = HF 200W";
        globals::m_HF2Ktext = "Sensor2 = HF 2KW";
        globals::m_VHF200text = "Sensor1 = VHF 200W";
        // Received bytes are cleared after setup, so only sends caused by the fed records and the
        // marker are checked.
        s.meter.clearReceived();
        LinkSession::feed(records);
        QCOMPARE(globals::m_Range, range);
        QString on;
        for (QRadioButton* b : s.window->RangeButtons)
            on += b->isChecked() ? u'1' : u'0';
        QCOMPARE(on, rangeButtons);
        QCOMPARE(QString("%1%2").arg(int(s.window->S1Button->isChecked())).arg(int(s.window->S2Button->isChecked())),
                 sensorButtons);
        QCOMPARE(s.window->SensorTypeText->text(), description);
        QCOMPARE(s.window->LEDbutton->text(), led);
        // No version record is fed, so the status text ends right after "v". It must be the
        // connected text in green.
        QCOMPARE(s.window->StatusText->text(), QStringLiteral("Connected to Vexlo v"));
        QCOMPARE(ui::textColor(s.window->StatusText), QColor(0, 128, 0));
        QVERIFY(!globals::m_SetExternal);
        // Buttons set from a record send nothing: the marker arrives alone.
        globals::Send("Z");
        QVERIFY(s.meter.waitForReceived("Z"));
        QCOMPARE(s.meter.received(), QByteArray("Z"));
    }

    // `control` is a widget object name looked up in the window. `caption` is its expected text,
    // with "" meaning the record left it unchanged.
    void settingRecords_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("LED on") << QByteArray("L1;") << "LEDbutton" << "ON";
        QTest::newRow("LED off") << QByteArray("L1;L0;") << "LEDbutton" << "OFF";
        QTest::newRow("LED, tag alone") << QByteArray("L;") << "LEDbutton" << "";
        QTest::newRow("peak on") << QByteArray("P1;") << "PEAKbutton" << "ON";
        QTest::newRow("peak 2 is ignored") << QByteArray("P2;") << "PEAKbutton" << "";
        QTest::newRow("LED power PEP") << QByteArray("MP;") << "PWRbutton" << "PEP";
        QTest::newRow("serial power AVG") << QByteArray("NA;") << "PWRSbutton" << "AVG";
        QTest::newRow("M leaves PWR(ser)") << QByteArray("MA;") << "PWRSbutton" << "";
        // "7xM" and "9F" both set the drop caption, from the letter at position 3 and position 2.
        // "4xF" in the decay rows shows decay reads only position 2.
        QTest::newRow("drop, letter at 3") << QByteArray("7xM;") << "DROPbutton" << "MED";
        QTest::newRow("drop, two characters") << QByteArray("9F;") << "DROPbutton" << "FAST";
        QTest::newRow("drop, the letter decides") << QByteArray("9S;") << "DROPbutton" << "SLOW";
        QTest::newRow("decay at 2") << QByteArray("4M;") << "DECAYbutton" << "MED";
        QTest::newRow("decay ignores 3") << QByteArray("4xF;") << "DECAYbutton" << "";
        QTest::newRow("alarm on") << QByteArray("A1;") << "ALARMbutton" << "ON";
        QTest::newRow("alarm 10 reads 1") << QByteArray("A10;") << "ALARMbutton" << "ON";
        QTest::newRow("alarm 5 ignored") << QByteArray("A5;") << "ALARMbutton" << "";
        QTest::newRow("calibration") << QByteArray("+00250;") << "CALstatetext" << "250";
        // The tag character is not checked for calibration. The digits after it are shown without
        // leading zeros, and the last record wins: "-00125" gives "125".
        QTest::newRow("calibration, any tag") << QByteArray("<00250;-00125;") << "CALstatetext" << "125";
        QTest::newRow("calibration stops at text") << QByteArray(">12x45;") << "CALstatetext" << "12";
        QTest::newRow("version") << QByteArray("V1.03b2;") << "StatusText" << "Connected to Vexlo v1.03";
        QTest::newRow("version, tag alone") << QByteArray("V;") << "StatusText" << "Connected to Vexlo v";
        QTest::newRow("meter text stays plain") << QByteArray("V<b>X;") << "StatusText" << "Connected to Vexlo v<b>X";
        // Empty records and the unknown tag change nothing, so the status text keeps the window's
        // searching caption.
        QTest::newRow("unknown tags and empty records") << QByteArray(";;X12;") << "StatusText" << "Looking for a Vexlo...";
    }

    // Labels are also checked for Qt::PlainText, so meter text such as "<b>X" is shown literally
    // and never as markup.
    void settingRecords()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        ParserSession s;
        LinkSession::feed(records);
        QWidget* w = s.window->findChild<QWidget*>(control);
        QVERIFY(w);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        } else {
            QCOMPARE(qobject_cast<QAbstractButton*>(w)->text(), caption);
        }
    }

    // The leading digit of the drop and decay records is stored as the rate: "8M" gives
    // `m_DROPcnt` 8 and "6F" gives `m_DECAYcnt` 6.
    void settingRecordsSetTheRates()
    {
        ParserSession s;
        LinkSession::feed("8M;6F;P1;");
        QCOMPARE(globals::m_DROPcnt, 8);
        QCOMPARE(globals::m_DECAYcnt, 6);
        QVERIFY(globals::m_PeakHold);
        QCOMPARE(s.window->PeakTimer->mode(), int(platform::ModeTimer::Multiple));
        LinkSession::feed("P0;");
        QVERIFY(!globals::m_PeakHold);
        // Turning peak hold off clears the flag but leaves PeakTimer in Multiple mode.
        QCOMPARE(s.window->PeakTimer->mode(), int(platform::ModeTimer::Multiple));
    }

    // 10000 bytes with no ';' follow a complete record. The complete record is still applied, and
    // the held tail never grows past 4096 bytes, even after 1000 further reads of 100 bytes.
    void receiveBufferStaysBounded()
    {
        ParserSession s;
        LinkSession::feed("L1;" + QByteArray(10000, 'x'));
        QCOMPARE(s.window->LEDbutton->text(), QStringLiteral("ON")); // complete records are kept
        QVERIFY(globals::m_vexlodata.size() <= 4096);
        for (int i = 0; i < 1000; ++i)
            LinkSession::feed(QByteArray(100, 'y'));
        QVERIFY(globals::m_vexlodata.size() <= 4096);
        // The leading ';' closes the long unterminated run as one record, so "L0" after it must
        // still be parsed once the cap has been hit.
        LinkSession::feed(";L0;");
        QCOMPARE(s.window->LEDbutton->text(), QStringLiteral("OFF"));
    }

    // The hold length is measured in wall time on the real PeakTimer, so the window is wide. With
    // no drop rate, the release comes on the next tick.
    void peakHoldAndDecayThroughTheTimers_data()
    {
        QTest::addColumn<QByteArray>("dropRecord");
        QTest::addColumn<int>("minHoldMs");
        QTest::addColumn<int>("maxHoldMs");
        QTest::newRow("no drop rate yet: next tick") << QByteArray() << 0 << 700;
        QTest::newRow("FAST: 6 ticks") << QByteArray("9F;") << 1900 << 3500;
    }

    // Decay is ticked by hand and PeakTimer runs for real, so only the hold release depends on
    // timing.
    void peakHoldAndDecayThroughTheTimers()
    {
        QFETCH(QByteArray, dropRecord);
        QFETCH(int, minHoldMs);
        QFETCH(int, maxHoldMs);
        ParserSession s;
        globals::m_PeakHoldText = true;
        LinkSession::feed("I0300011;P1;4F;" + dropRecord); // 200 W range, FAST decay
        // 150 W on the 200 W range gives bar 150.
        LinkSession::feed("F01500P1;");
        QCOMPARE(globals::m_FWDprogress, 150);

        // 6 steps a decay tick, ticked here: a loaded machine's late catch-up could let the
        // bar fall below the reading that follows.
        for (int tick = 0; tick < 100 && globals::m_FWDprogress > 100; ++tick)
            s.window->decayTimer->action();
        const globals::Integer decayed = globals::m_FWDprogress;
        // The loop stops at the first value not above 100: 150 - 9×6 = 96.
        QCOMPARE(decayed, 96);

        // A reading below the bar's last record starts a hold at that record's height.
        s.window->PeakTimer->setMode(platform::ModeTimer::Multiple);
        // 50 W is below the last recorded 150 W. It starts a hold at 150, leaves the decayed bar
        // at 96 and shows the held "150.0".
        LinkSession::feed("F00500P1;");
        QVERIFY(globals::m_PeakHoldDisplay);
        QCOMPARE(globals::m_peakHoldPos, 150);
        QCOMPARE(globals::m_FWDprogress, decayed);
        QCOMPARE(s.window->FWDwatts->text(), QStringLiteral("150.0")); // held readout
        QCOMPARE(globals::peakcnt, 0);

        QElapsedTimer held;
        held.start();
        // Waits up to 6 s for the running PeakTimer to clear the hold, then checks the elapsed
        // time against the row's window.
        QTRY_VERIFY_WITH_TIMEOUT(!globals::m_PeakHoldDisplay, 6000);
        QVERIFY2(held.elapsed() >= minHoldMs && held.elapsed() <= maxHoldMs, qPrintable(QString::number(held.elapsed())));

        // After the release, the same 50 W reading shows as itself instead of the held value.
        LinkSession::feed("F00500P1;");
        QCOMPARE(s.window->FWDwatts->text(), QStringLiteral("50.0"));
    }

    // The bar is lowered by hand to stand in for decay, so the 100 W reading falls below the bar's
    // last 150 W record and starts a hold.
    void aHigherReadingEndsTheHold()
    {
        ParserSession s;
        globals::m_PeakHoldText = true;
        LinkSession::feed("I0300011;P1;F01500P1;");
        globals::m_FWDprogress = 100; // decayed
        LinkSession::feed("F01000P1;");
        QVERIFY(globals::m_PeakHoldDisplay);
        // 160 W is above the held 150 W. It ends the hold, resets `m_peakHoldPos` to 0 and shows
        // the live reading.
        LinkSession::feed("F01600P1;");
        QVERIFY(!globals::m_PeakHoldDisplay);
        QCOMPARE(globals::m_peakHoldPos, 0);
        QCOMPARE(s.window->FWDwatts->text(), QStringLiteral("160.0"));
    }

    // The window must be exposed so paints actually happen. The first feed gives each bar its
    // picture before the counter is installed, so those paints are not counted.
    void barsRepaintOnlyWhenTheirPictureChanges()
    {
        ParserSession s;
        QVERIFY(QTest::qWaitForWindowExposed(s.window));
        LinkSession::feed("I0300011;F00500P1;R00100P1;S0120;");
        QTest::qWait(50);
        std::map<QObject*, int> paints;
        auto counter = std::make_unique<EventCounter>(QEvent::Paint, paints);
        for (Canvas* bar : {s.window->myFWDprogress, s.window->myREFprogress, s.window->mySWRprogress})
            bar->installEventFilter(counter.get());

        // A burst of rising readings: one repaint of each bar that moved.
        QByteArray burst;
        // w from 60 to 159 gives "F00600P1;" to "F01590P1;", a rising 60.0–159.0 W on the 200 W
        // range. The REF and SWR records repeat unchanged values.
        for (int w = 60; w < 160; ++w)
            burst += "F" + QByteArray::number(w * 10).rightJustified(5, '0') + "P1;R00100P1;S0120;";
        LinkSession::feed(burst);
        QTRY_COMPARE(paints[s.window->myFWDprogress], 1);
        QTest::qWait(50);
        // The extra 50 ms wait catches a second, late paint of the forward bar after the first
        // one.
        QCOMPARE(paints[s.window->myFWDprogress], 1);
        QCOMPARE(paints[s.window->myREFprogress], 0);
        QCOMPARE(paints[s.window->mySWRprogress], 0);

        // The same readings again leave every bar alone.
        LinkSession::feed(burst);
        QTest::qWait(50);
        QCOMPARE(paints[s.window->myFWDprogress], 1);

        // A new bar colour changes every picture.
        globals::m_BarColor = 1;
        for (const char* bar : {"FWD", "REF", "SWR"})
            globals::PaintBar(QString::fromLatin1(bar));
        QTRY_COMPARE(paints[s.window->mySWRprogress], 1);
        QCOMPARE(paints[s.window->myFWDprogress], 2);
        QCOMPARE(paints[s.window->myREFprogress], 1);
        // Both images go to ARGB32, so the pixel values compare in one format. Canvas pixel (5,8)
        // is expected to equal the green picture's (4,7), one pixel across and down.
        const QImage drawn = s.window->myREFprogress->graphics().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage green = pictures::progressbar2grn().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.pixel(5, 8), green.pixel(4, 7));
    }

    // Compares thread CPU time for 1 MiB of real records with 1 MiB of bytes holding no ';'. Both
    // are fed in 512-byte reads, and the unterminated input may cost at most twice as much.
    void inputWithoutRecordEndsCostsNoMoreThanRecords()
    {
        ParserSession s;
        const QByteArray records = "F01500P1;R00200P1;S0150;F01400P1;R00100P1;S0130;I0300011;";
        // Same length as the records, so both patterns build streams of equal size.
        const QByteArray noEnds(records.size(), 'x');
        constexpr qsizetype total = 1024 * 1024;
        constexpr qsizetype read = 512; // bytes per serial read
        auto feedInReads = [&](const QByteArray& pattern) {
            QByteArray stream;
            // The stream may pass 1 MiB by up to one pattern, and both runs overshoot the same
            // way.
            while (stream.size() < total)
                stream += pattern;
            const qint64 start = threadCpuNs();
            for (qsizetype at = 0; at < stream.size(); at += read)
                LinkSession::feed(QByteArrayView(stream).sliced(at, std::min(read, stream.size() - at)).toByteArray());
            return threadCpuNs() - start;
        };
        const qint64 withEnds = feedInReads(records);
        const qint64 without = feedInReads(noEnds);
        QVERIFY(globals::m_vexlodata.size() <= 4096);
        qInfo("1 MiB in reads of %lld bytes: %.1f ms of records, %.1f ms without \";\"", qlonglong(read),
              withEnds / 1e6, without / 1e6);
        // Only the ratio of the two times is checked, so the test does not depend on how fast the
        // machine is.
        QVERIFY2(without <= 2 * withEnds, qPrintable(QString("%1 ms without \";\", %2 ms of records")
                                                       .arg(without / 1000000).arg(withEnds / 1000000)));
    }
};

// QTEST_MAIN runs each private slot in turn. Each slot with a _data function runs once per row.
QTEST_MAIN(RecordsTest)
#include "test_records.moc"
