/*
 * Drives the application's serial parser, globals::processvexlodata(), with byte streams for tests
 * and fuzzing, without a serial port. The constructor points the configuration at config_'s
 * folder, hides serial ports, silences messages and installs the meter window along with a message
 * box that answers at once. feed() hands the bytes over in slices through queued calls, so each
 * parsing pass runs from the event loop. feedFuzzInput() uses its first byte to choose the link
 * state and the slice size.
 */
#include "parserfeed/ParserFeed.h"

#include "core/EasyPrefs.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "meter_window/MeterWindow.h"
#include "meter_window/MeterWindows.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/SerialPortList.h"

#include <QEventLoop>
#include <QMetaObject>

#include <functional>

namespace {

// Closes as soon as it is shown, after doing what its button does; it never stays open,
// so it never registers as the open box.
class AnsweringAlarmBox : public MessageBoxHost {
public:
    void setButtonCaption(const QString&) override {}
    void setMessageText(const QString&) override {}
    void showModal() override
    {
        // Sends "C" only while globals::m_Alarm is set; otherwise showing the box does nothing.
        if (globals::m_Alarm)
            globals::Send("C");
    }
    bool isShowingModal() const override { return false; }
    void closeBox() override {}
};

// A single static box, returned by the messageBox hook on every call.
AnsweringAlarmBox alarmBox;

} // namespace

ParserFeed::ParserFeed(int pauseScalePercent)
{
    platform::setPauseScaleForTesting(pauseScalePercent);
    // Set before InitPrefFile(), so preferences are read and written under config_'s folder.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    // An empty port list, so the application finds no serial ports.
    platform::setSerialPortNamesOverride(QStringList{});
    platform::setMessageHandlerForTesting([](const QString&) {}); // "no serial ports"

    // Start values come first, before the window is installed and created.
    globals::resetToStartValues();
    meter_window::install();
    windows::hooks().messageBox = [] { return static_cast<MessageBoxHost*>(&alarmBox); };
    EasyPrefs::InitPrefFile(QStringLiteral("VexloPrefs"));
    window_ = static_cast<MeterWindow*>(meter_window::create());
    window_->show();
}

ParserFeed::~ParserFeed()
{
    delete static_cast<QWidget*>(window_); // its destructor is for the window classes only
    platform::setMessageHandlerForTesting({});
    // Restores the normal pause scale that the constructor changed.
    platform::setPauseScaleForTesting(100);
}

void ParserFeed::reset(bool linkUp)
{
    // The drop and decay counts survive the reset, while every other global returns to its start
    // value.
    const globals::Integer drop = globals::m_DROPcnt;
    const globals::Integer decay = globals::m_DECAYcnt;
    globals::resetToStartValues();
    globals::m_DROPcnt = drop;
    globals::m_DECAYcnt = decay;
    globals::m_Connected = linkUp;
    window_->Timer1->setMode(platform::ModeTimer::Multiple);
    window_->ALARMtimer->setMode(platform::ModeTimer::Off);
}

void ParserFeed::feed(const QByteArray& bytes, qsizetype readSize)
{
    // A read size below 1 is treated as 1.
    if (readSize < 1)
        readSize = 1;
    qsizetype next = 0;
    int parsing = 0;
    QEventLoop done;
    // Each pass queues the next slice before parsing its own. If parsing runs the event loop, the
    // next slice arrives inside it; `parsing` counts the nesting, and the loop quits only when the
    // outermost pass ends with every byte delivered. For example, 10 bytes at read size 4 arrive
    // as 4, 4 and 2.
    std::function<void()> deliver = [&] {
        if (next >= bytes.size())
            return;
        const QByteArray read = bytes.mid(next, readSize);
        next += read.size();
        if (next < bytes.size())
            QMetaObject::invokeMethod(&context_, deliver, Qt::QueuedConnection);
        ++parsing;
        globals::m_vexlodata += read;
        globals::processvexlodata();
        --parsing;
        if (parsing == 0 && next >= bytes.size())
            done.quit();
    };
    // Empty input returns before exec(), since no pass would ever quit the loop.
    if (bytes.isEmpty())
        return;
    QMetaObject::invokeMethod(&context_, deliver, Qt::QueuedConnection);
    done.exec();
}

void ParserFeed::feedFuzzInput(QByteArrayView input)
{
    if (input.isEmpty())
        return;
    // Bit 0 clear means the link is up; the read size is 1 + choice / 2, from 1 to 128. For
    // example, 0x07 gives link down and slices of 4 bytes.
    const auto choice = quint8(input[0]);
    reset((choice & 1) == 0);
    feed(input.sliced(1).toByteArray(), 1 + (choice >> 1));
}
