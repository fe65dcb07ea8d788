#pragma once

// A modal wait whose box never closes would hold the test until CTest kills the whole
// program, with no word on why. A watchdog bounds one such wait: when its time is up
// while a modal box is still open, it closes the box, which ends the wait, and fails the
// running test, naming what the test was waiting for and where the watchdog was set.

#include "core/Windows.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <source_location>

class ModalWatchdog {
public:
    explicit ModalWatchdog(QString awaited, int timeoutMs = 10000,
        std::source_location where = std::source_location::current())
        : awaited_(std::move(awaited))
        , where_(where)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, timeoutMs] { expire(timeoutMs); });
        timer_.start(timeoutMs);
    }

    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

    // True once the watchdog has had to close a box.
    bool fired() const { return fired_; }

private:
    static QWidget* openModalBox()
    {
        if (auto* box = dynamic_cast<QWidget*>(windows::openMessageBox()))
            return box;
        return QApplication::activeModalWidget();
    }

    void expire(int timeoutMs)
    {
        // A box that closes does not always go at once; a few rounds are enough.
        for (int round = 0; round < 5; ++round) {
            QPointer<QWidget> box = openModalBox();
            if (!box)
                break;
            fired_ = true;
            if (auto* host = dynamic_cast<MessageBoxHost*>(box.data()))
                host->closeBox();
            else
                box->close();
        }
        if (!fired_)
            return; // no modal wait is open: the test's own bounds apply
        const QByteArray message = QStringLiteral("a modal box was still open after %1 ms; waited for: %2")
                                       .arg(timeoutMs)
                                       .arg(awaited_)
                                       .toUtf8();
        QTest::qFail(message.constData(), where_.file_name(), int(where_.line()));
    }

    QString awaited_;
    std::source_location where_;
    QTimer timer_;
    bool fired_ = false;
};
