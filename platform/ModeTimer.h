#pragma once

#include <QTimer>

namespace platform {

// A timer driven by a mode: 0 off, 1 one shot, 2 repeating. Setting the mode a timer
// already runs in leaves it alone, so a running timer is not restarted by a request to
// keep running.
class ModeTimer : public QTimer {
    Q_OBJECT
public:
    enum Mode { Off = 0, Single = 1, Multiple = 2 };

    explicit ModeTimer(QObject* parent = nullptr);

    void setMode(int mode);
    int mode() const;

    // The period in milliseconds; a running timer keeps its phase until its next start.
    void setPeriod(int ms);
    int period() const { return interval(); }

signals:
    void action();
};

} // namespace platform
