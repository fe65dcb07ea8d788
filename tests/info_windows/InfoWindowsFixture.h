#pragma once

#include "core/MeterWindowHost.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

// A stand-in for the meter window: a real top-level widget that records what the command
// path writes to its TCP link.
class FakeMeterWindow : public QWidget, public MeterWindowHost {
public:
    FakeMeterWindow();
    ~FakeMeterWindow() override;

    MeterControls& controls() override { return controls_; }
    QWidget* window() override { return this; }
    void Socket1_Write(const QByteArray& bytes) override { written += bytes; }

    // Gives the window the controls a status record writes, so the real parser can
    // apply one.
    void addStatusControls();

    QByteArray written;

private:
    MeterControls controls_;
};

namespace fixture {

// Start values, hooks installed, no information window left open.
void reset();
void closeInfoWindows();
// The visible top-level windows named `objectName`.
QList<QWidget*> visibleWindows(const QString& objectName);

} // namespace fixture
