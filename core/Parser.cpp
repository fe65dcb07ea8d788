// The command path to the meter and the record parser.

#include "core/KeyerLink.h"
#include "core/MeterWindowHost.h"
#include "core/Ui.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "platform/EventLoop.h"
#include "platform/ModeTimer.h"
#include "platform/Numbers.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

namespace globals {

namespace {

// The unfinished tail of the receive buffer is kept only up to this size: a link that
// never sends ";" must not grow memory without bound.
constexpr qsizetype maxUnfinishedRecord = 4096;
// A buffer up to this size is kept for the next read instead of being freed.
constexpr qsizetype maxRecycledBuffer = 64 * 1024;

// How long a command may take to leave the serial port before the sender gives up.
constexpr int sendTimeoutMs = 1000;

// The initial query's pause after its version requests when the meter is behind the keyer.
constexpr int keyerVersionPauseMs = 500;

MeterControls* meterControls()
{
    MeterWindowHost* window = windows::meterWindow();
    return window ? &window->controls() : nullptr;
}

void setTimerMode(platform::ModeTimer* timer, int mode)
{
    if (timer)
        timer->setMode(mode);
}

// Discards whatever the serial port holds in either direction.
void flushSerial(MeterControls& c)
{
    if (c.Serial1 && c.Serial1->isOpen())
        c.Serial1->clear();
}

// Characters `count` from position `pos` (1 at the tag); positions past the end read empty.
QByteArrayView field(QByteArrayView record, qsizetype pos, qsizetype count)
{
    if (pos < 1 || pos > record.size())
        return {};
    return record.sliced(pos - 1, std::min(count, record.size() - pos + 1));
}

double numericValue(QByteArrayView text)
{
    return platform::val(QString::fromLatin1(text));
}

// The digit at a position, 0 for any other byte or an empty position.
int digitValue(QByteArrayView record, qsizetype pos)
{
    const QByteArrayView c = field(record, pos, 1);
    return (c.size() == 1 && c[0] >= '0' && c[0] <= '9') ? c[0] - '0' : 0;
}

void showConnected(QLabel* label)
{
    if (!label)
        return;
    ui::setTextColor(label, ui::statusGreen);
    label->setText(QStringLiteral("Connected to Vexlo v") + m_version);
}

// Peak hold of one bar, after a record left it at position `p`.
void holdPeak(Integer p, bool& held, Integer& heldPos, Integer& previousPos)
{
    if (!m_PeakHold) {
        held = false;
        return;
    }
    if (held) {
        if (heldPos < p) {
            held = false;
            heldPos = 0;
        }
    } else if (p < previousPos) {
        held = true;
        heldPos = previousPos;
        peakcnt = 0;
    } else {
        heldPos = 0;
    }
    previousPos = p;
}

struct PowerBar {
    Integer& position;
    bool& held;
    Integer& heldPos;
    Integer& previousPos;
    QLabel* MeterControls::*readout;
    const char* name;
};

void powerRecord(QByteArrayView record, const PowerBar& bar)
{
    const double v = numericValue(field(record, 2, 5));
    double p = 0;
    QString text;
    const QByteArrayView decimals = field(record, 8, 1);
    if (decimals == "1") {
        p = v / 10;
        text = platform::formatNumber(p, u"###0.0");
    } else if (decimals == "2") {
        p = v / 100;
        text = platform::formatNumber(p, u"##0.00");
    } else if (decimals == "3") {
        p = v / 1000;
        text = platform::formatNumber(p, u"#0.000");
    } else {
        return; // no scale: the record carries no value we can show
    }

    static constexpr double fullScale[] = {2, 20, 200, 2000};
    if (m_Range >= 1 && m_Range <= 4) {
        if (p >= fullScale[m_Range - 1]) {
            bar.position = 200;
        } else {
            double x = 0;
            switch (m_Range) {
            case 1: x = 100 * p; break;
            case 2: x = std::floor(10 * p); break;
            case 3: x = std::floor(p); break;
            default: x = std::floor(p / 10); break;
            }
            if (x > double(bar.position))
                bar.position = platform::truncToInt64(x);
        }
    }

    holdPeak(bar.position, bar.held, bar.heldPos, bar.previousPos);

    MeterControls* c = meterControls();
    if (c && !(bar.held && m_PeakHoldText))
        (c->*bar.readout)->setText(text);
    PaintBar(QString::fromLatin1(bar.name));
}

// SWR bar step for an SWR of v/100; bounds held as hundredths so 1.10 is exactly step 2.
Integer swrStep(double v)
{
    static constexpr double lowerBounds[] = {100, 110, 120, 130, 140, 150, 160, 170,
                                             180, 190, 200, 250, 300, 350, 400, 500};
    if (v < 0)
        return 16;
    Integer step = 0;
    for (double bound : lowerBounds) {
        if (v >= bound)
            ++step;
    }
    return step;
}

void swrRecord(QByteArrayView record)
{
    double v = numericValue(field(record, 2, 4));
    if (v < 10 && m_REFprogress == 0)
        v = 0;
    const QString text = platform::formatNumber(v / 100, u"##.00\\:") + QLatin1Char('1');

    m_SWRprogress = swrStep(v);
    holdPeak(m_SWRprogress, m_SWRPeakHoldDisplay, m_SWRpeakHoldPos, m_oldSWRPeakHoldPos);

    MeterControls* c = meterControls();
    if (c && !(m_SWRPeakHoldDisplay && m_PeakHoldText) && !m_Alarm)
        c->SWRtext->setText(text);
    PaintBar(QStringLiteral("SWR"));
}

void endAlarm(MeterControls* c)
{
    m_Alarm = false;
    if (c) {
        setTimerMode(c->Timer1, platform::ModeTimer::Multiple);
        setTimerMode(c->ALARMtimer, platform::ModeTimer::Off);
    }
}

void statusRecord(QByteArrayView record)
{
    MeterControls* c = meterControls();
    if (m_Alarm) {
        endAlarm(c);
        if (MessageBoxHost* box = windows::openMessageBox())
            box->closeBox();
        c = meterControls(); // closing the box can let a close of the window through
    }
    if (!c)
        return;

    if (!c->StatusText->text().startsWith(QLatin1String("Con")))
        showConnected(c->StatusText);

    m_SetExternal = true;

    const QString sensor = QString::fromLatin1(field(record, 5, 1));
    if (sensor != m_SensorType) {
        QString description;
        if (sensor == QLatin1String("0"))
            description = m_HF200text;
        else if (sensor == QLatin1String("1"))
            description = m_HF2Ktext;
        else if (sensor == QLatin1String("2"))
            description = m_VHF200text;
        m_SensorType = sensor;
        c->SensorTypeText->setText(description);
    }

    switch (digitValue(record, 8)) {
    case 0:
        ui::setRadioValue(c->S1Button, false);
        ui::setRadioValue(c->S2Button, false);
        break;
    case 1: ui::setRadioValue(c->S1Button, true); break;
    case 2: ui::setRadioValue(c->S2Button, true); break;
    default: break;
    }

    m_Range = std::max(digitValue(record, 3), 1);
    // Ranges 1 to 4 have a button; 5 names the AUTO button, whose value the autorange
    // flag sets next; a higher digit has no button and changes none.
    if (m_Range <= Integer(c->RangeButtons.size()))
        ui::setRadioValue(c->RangeButtons[m_Range - 1], true);
    ui::setRadioValue(c->RangeButtons[4], field(record, 4, 1) == "1");

    const QString led = QString::fromLatin1(field(record, 7, 1));
    if (led != m_LEDstate) {
        if (led == QLatin1String("1"))
            c->LEDbutton->setText(QStringLiteral("ON"));
        else if (led == QLatin1String("0"))
            c->LEDbutton->setText(QStringLiteral("OFF"));
        m_LEDstate = led;
    }

    m_SetExternal = false;
}

void onOffCaption(QPushButton* button, QByteArrayView value)
{
    if (value == "1")
        button->setText(QStringLiteral("ON"));
    else if (value == "0")
        button->setText(QStringLiteral("OFF"));
}

void powerModeCaption(QPushButton* button, QByteArrayView value)
{
    if (value == "P")
        button->setText(QStringLiteral("PEP"));
    else if (value == "A")
        button->setText(QStringLiteral("AVG"));
}

// A rate record's letter: "S", "M" or "F" give SLOW, MED, FAST and the rate command
// `first`, `first`+1 or `first`+2.
void rateRecord(QPushButton* button, Integer& rate, Integer first, QByteArrayView letter)
{
    static const char* const letters[] = {"S", "M", "F"};
    static const char* const captions[] = {"SLOW", "MED", "FAST"};
    for (int k = 0; k < 3; ++k) {
        if (letter == QByteArrayView(letters[k])) {
            button->setText(QLatin1String(captions[k]));
            rate = first + k;
            return;
        }
    }
}

void peakHoldRecord(MeterControls& c, QByteArrayView value)
{
    if (value != "1" && value != "0")
        return;
    c.PEAKbutton->setText(value == "1" ? QStringLiteral("ON") : QStringLiteral("OFF"));
    setTimerMode(c.PeakTimer, platform::ModeTimer::Multiple);
    m_PeakHold = value == "1";
}

void versionRecord(QByteArrayView record)
{
    m_version = QString::fromLatin1(field(record, 2, 4));
    if (MeterControls* c = meterControls())
        showConnected(c->StatusText);
    if (mOpen && windows::hooks().setupStatusLabel)
        showConnected(windows::hooks().setupStatusLabel());
}

void alarmTrip()
{
    if (m_Alarm)
        return;
    m_Alarm = true;
    MeterControls* c = meterControls();
    if (c) {
        setTimerMode(c->Timer1, platform::ModeTimer::Off);
        setTimerMode(c->ALARMtimer, platform::ModeTimer::Multiple);
        flushSerial(*c);
    }
    m_vexlodata.clear();
    if (!c || !windows::hooks().messageBox)
        return;

    MessageBoxHost* box = windows::hooks().messageBox();
    if (!box)
        return;
    box->setButtonCaption(QStringLiteral("Clear"));
    box->setMessageText(QStringLiteral("The Vexlo has detected a SWR of ") + c->SWRtext->text()
                        + QStringLiteral(" !!\n\nClick the 'Clear' button to reset the Vexlo."));
    // A box still open from an alarm that has already ended shows the new alarm; waiting
    // on it a second time would leave this parse stuck after the box closes.
    if (!box->isShowingModal())
        box->showModal();
}

void alarmRecord(QByteArrayView record)
{
    const QByteArrayView value = field(record, 2, 1);
    if (value == "!") {
        alarmTrip();
        return;
    }
    if (MeterControls* c = meterControls())
        onOffCaption(c->ALARMbutton, value);
}

void alarmClearedRecord()
{
    if (m_Alarm)
        endAlarm(meterControls());
}

void handleRecord(QByteArrayView record)
{
    if (record.isEmpty())
        return;
    MeterControls* c = meterControls();
    if (!c)
        return;
    settleDecay();

    switch (record[0]) {
    case 'F':
        powerRecord(record, {m_FWDprogress, m_PeakHoldDisplay, m_peakHoldPos, m_oldPeakHoldPos,
                             &MeterControls::FWDwatts, "FWD"});
        break;
    case 'R':
        powerRecord(record, {m_REFprogress, m_REFPeakHoldDisplay, m_REFpeakHoldPos, m_oldREFPeakHoldPos,
                             &MeterControls::REFwatts, "REF"});
        break;
    case 'S': swrRecord(record); break;
    case 'I': statusRecord(record); break;
    case 'L': onOffCaption(c->LEDbutton, field(record, 2, 1)); break;
    case 'P': peakHoldRecord(*c, field(record, 2, 1)); break;
    case 'M': powerModeCaption(c->PWRbutton, field(record, 2, 1)); break;
    case 'N': powerModeCaption(c->PWRSbutton, field(record, 2, 1)); break;
    case '7':
    case '8':
    case '9':
        rateRecord(c->DROPbutton, m_DROPcnt, 7, field(record, record.size() < 3 ? 2 : 3, 1));
        break;
    case '4':
    case '5':
    case '6': rateRecord(c->DECAYbutton, m_DECAYcnt, 4, field(record, 2, 1)); break;
    case 'V': versionRecord(record); break;
    case '+':
    case '-':
    case '<':
    case '>':
        c->CALstatetext->setText(platform::formatNumber(numericValue(field(record, 2, 5)), u"#####"));
        break;
    case 'A': alarmRecord(record); break;
    case 'C': alarmClearedRecord(); break;
    default: break;
    }
}

// Every field from `start` to the ";" at `end`, an empty one included.
void handleRecords(QByteArrayView records, qsizetype start, qsizetype end)
{
    while (start <= end) {
        const qsizetype stop = records.indexOf(';', start);
        handleRecord(records.sliced(start, stop - start));
        start = stop + 1;
    }
}

// Set when the link went down and came back while a burst was running (a SERVER's
// new client): that burst starts over, so the client gets the answers to a whole one.
bool burstAgain = false;

// The first reply after the link was down: stop polling, discard what is pending, ask
// the meter for its whole state, then poll again. The burst's pauses run the event
// loop, so its answers are parsed by nested calls meanwhile.
void linkUp()
{
    MeterControls* c = meterControls();
    if (!c)
        return;
    setTimerMode(c->Timer1, platform::ModeTimer::Off);
    if (networkStatus == StandAlone || networkStatus == Server)
        flushSerial(*c);
    m_Connected = true;
    m_initializing = true;

    if (networkStatus != Client) {
        const QByteArray initialQuery[][2] = {
            {"V", "3"}, {"P", "2"}, {"M", "2"}, {"N", "2"},
            {QByteArray::number(m_DECAYcnt), "2"}, {QByteArray::number(m_DROPcnt), "2"},
            {"+", "1"}, {"-", "1"}, {"L", "2"}, {"A", "2"},
        };
        do {
            burstAgain = false;
            for (const auto& [command, times] : initialQuery) {
                if (!windows::meterWindow() || burstAgain)
                    break; // the window closed, or the burst must start over
                SendInitCommand(command, times.toLongLong());
                // Through the keyer the version answers take longer to come back.
                if (command == "V" && m_uH)
                    platform::doEvents(keyerVersionPauseMs);
            }
        } while (burstAgain && windows::meterWindow());
    }

    m_initializing = false;
    // An alarm that tripped during the burst keeps polling stopped until it is cleared.
    if ((c = meterControls()) && !m_Alarm)
        setTimerMode(c->Timer1, platform::ModeTimer::Multiple);
}

} // namespace

void Send(const QByteArray& cmd)
{
    MeterWindowHost* window = windows::meterWindow();
    if (!window)
        return;
    if (networkStatus == StandAlone || networkStatus == Server) {
        if (m_uH) {
            // The meter sits on the keyer's radio port.
            if (KeyerLink* keyer = keyer_link::keyerLink()) {
                if (!keyer->radioParamsSet())
                    keyer->setRadioParams();
                keyer->sendRadio(cmd, cmd.size());
            }
            return;
        }
        QSerialPort* port = window->controls().Serial1;
        if (!port || !port->isOpen())
            return; // nothing to write to: the command is lost
        port->write(cmd);
        // Usually the port takes the command at once, and nothing is left to wait for.
        port->flush();
        const QDeadlineTimer deadline(sendTimeoutMs);
        while (port->isOpen() && port->bytesToWrite() > 0 && !deadline.hasExpired()) {
            if (!port->waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
                break;
        }
    } else {
        window->Socket1_Write(cmd);
    }
}

void SendInitCommand(const QByteArray& cmd, Integer n)
{
    for (Integer k = 1; k <= n; ++k) {
        if (!windows::meterWindow())
            return;
        Send(cmd);
        platform::doEvents(25);
    }
}

void processvexlodata()
{
    m_TimeOut = 0;

    const qsizetype end = m_vexlodata.lastIndexOf(';');
    if (end < 0) {
        if (m_vexlodata.size() > maxUnfinishedRecord)
            m_vexlodata.clear();
        return; // no ";" yet: the bytes wait for the rest of their record
    }

    // This call takes its complete records out of the buffer and leaves the unfinished
    // tail there: nested calls (during the burst's pauses and the alarm box) take the
    // buffer as they find it, so no byte is handled twice.
    QByteArray records;
    records.swap(m_vexlodata);
    if (end + 1 < records.size()) {
        const QByteArrayView tail = QByteArrayView(records).sliced(end + 1);
        if (tail.size() <= maxUnfinishedRecord)
            m_vexlodata = tail.toByteArray();
    }

    if (!m_Connected) {
        if (m_initializing) {
            // Inside a running burst's pause: a second burst nested in it would end
            // first and let the poll timer run into the rest of the outer one.
            m_Connected = true;
            burstAgain = true;
        } else {
            linkUp();
            // A CLIENT asks nothing at its link-up: a late read can hold the answers to
            // the burst its arrival made the SERVER send, which come only once. The first
            // field may be the end of a record the relay began inside.
            if (networkStatus == Client)
                handleRecords(records, records.indexOf(';') + 1, end);
        }
    } else {
        handleRecords(records, 0, end);
    }

    // Nothing arrived meanwhile: the next read reuses this storage.
    if (m_vexlodata.isEmpty() && records.capacity() <= maxRecycledBuffer) {
        records.resize(0);
        m_vexlodata.swap(records);
    }
}

} // namespace globals
