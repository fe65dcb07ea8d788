#pragma once

// One run of the meter window against the fake meter on a pseudo-terminal, with its own
// preferences folder. Tests build one per case and let it go out of scope to close it.

#include "DesignFaces.h"

#include "core/EasyPrefs.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "fakemeter/PtyMeter.h"
#include "info_windows/InfoWindows.h"
#include "meter_window/MeterWindow.h"
#include "meter_window/MeterWindows.h"
#include "meter_window/RelaySocket.h"
#include "platform/MessageBox.h"
#include "platform/SerialPortList.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

struct SessionOptions {
    bool floating = false;
    globals::Integer mode = globals::StandAlone;
    QByteArray prefs;     // preferences file contents, name and value lines
    bool withMeter = true; // false: the system has no serial port
    bool silentMeter = false;
    std::optional<QStringList> ports; // the system's port list, instead of the meter's
    bool listenOnAnyPort = false; // a SERVER listens on a port the system picks, not NetPort
};

class LinkSession {
public:
    explicit LinkSession(const SessionOptions& options = {})
    {
        requireDesignFaces();
        globals::resetToStartValues();
        EasyPrefs::reset();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        if (!options.prefs.isEmpty()) {
            QFile file(prefsPath());
            if (file.open(QIODevice::WriteOnly))
                file.write(options.prefs);
        }
        if (options.withMeter) {
            meter.setSilent(options.silentMeter);
            if (!meter.open())
                qFatal("fake meter did not open: %s", qPrintable(meter.errorString()));
            platform::setSerialPortNamesOverride(QStringList{meter.portPath()});
        } else {
            platform::setSerialPortNamesOverride(options.ports.value_or(QStringList{}));
        }
        platform::setMessageHandlerForTesting([this](const QString& text) { messages << text; });
        RelaySocket::listenOnAnyPortForTesting(options.listenOnAnyPort);
        info_windows::install();
        meter_window::install();

        EasyPrefs::InitPrefFile(QStringLiteral("VexloPrefs"));
        globals::isFloat = options.floating;
        globals::m_isFloat = options.floating;
        globals::networkStatus = options.mode;
        window = static_cast<MeterWindow*>(meter_window::create());
        window->show();
    }

    ~LinkSession()
    {
        if (window)
            window->close();
        // No check can fail a test from here: say it, so a window left open to spoil the
        // next test is seen in the log.
        if (!QTest::qWaitFor([this] { return window.isNull(); }, 2000))
            qWarning("LinkSession: the meter window did not close within 2 s");
        platform::setMessageHandlerForTesting({});
        RelaySocket::listenOnAnyPortForTesting(false);
    }

    QString prefsPath() const { return config.filePath(QStringLiteral("VexloPrefs")); }

    QByteArray prefsFile() const
    {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Waits until the link is up and the burst is over. The probe, the answer and the
    // burst's 25 ms steps take about a second on an idle machine, twice that beside a
    // second copy of the suite, and a machine busy with other work has overrun 5 s. The
    // wait ends as soon as the link is up, so the long bound costs a passing run nothing.
    static constexpr int linkUpTimeoutMs = 20000;
    bool waitForLinkUp(int timeoutMs = linkUpTimeoutMs)
    {
        return QTest::qWaitFor([] { return globals::m_Connected && !globals::m_initializing; }, timeoutMs);
    }

    // Hands bytes straight to the receive path, as if they had just been read.
    static void feed(const QByteArray& bytes)
    {
        globals::m_vexlodata += bytes;
        globals::processvexlodata();
    }

    QTemporaryDir config;
    PtyMeter meter;
    QStringList messages;
    QPointer<MeterWindow> window;
};

// The open message box as a widget, or nullptr.
inline QWidget* openMessageBox()
{
    return dynamic_cast<QWidget*>(windows::openMessageBox());
}

// Runs `action` once `condition` holds, checking every 10 ms from the event loop, so it
// also runs inside a modal wait. The returned object stops the check when destroyed.
inline std::unique_ptr<QTimer> whenTrue(std::function<bool()> condition, std::function<void()> action)
{
    auto timer = std::make_unique<QTimer>();
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, condition, action] {
        if (condition()) {
            t->stop();
            action();
        }
    });
    t->start(10);
    return timer;
}
