#pragma once

// What the core needs of the meter window: its controls, its serial port and socket,
// and its timers. The meter window is its own MeterControls: its design fills them.

#include <QByteArray>
#include <array>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSerialPort;
class QWidget;
class Canvas;
namespace platform {
class ModeTimer;
}

struct MeterControls {
    QLabel* StatusText = nullptr;
    QLabel* SensorTypeText = nullptr;
    QLabel* FWDwatts = nullptr;
    QLabel* REFwatts = nullptr;
    QLabel* SWRtext = nullptr;
    QLabel* CALstatetext = nullptr;

    QPushButton* DROPbutton = nullptr;
    QPushButton* PWRSbutton = nullptr;
    QPushButton* PWRbutton = nullptr;
    QPushButton* PEAKbutton = nullptr;
    QPushButton* LEDbutton = nullptr;
    QPushButton* ALARMbutton = nullptr;
    QPushButton* DECAYbutton = nullptr;
    QPushButton* SETUPbutton = nullptr;
    QAbstractButton* CalUpButton = nullptr;
    QAbstractButton* CalDownButton = nullptr;

    QGroupBox* GroupBox4 = nullptr;
    std::array<QRadioButton*, 5> RangeButtons{};
    QRadioButton* S1Button = nullptr;
    QRadioButton* S2Button = nullptr;

    Canvas* myFWDprogress = nullptr;
    Canvas* myREFprogress = nullptr;
    Canvas* mySWRprogress = nullptr;

    platform::ModeTimer* Timer1 = nullptr;
    platform::ModeTimer* ALARMtimer = nullptr;
    platform::ModeTimer* PeakTimer = nullptr;
    // Ticks on demand: whoever reads the bars' positions or changes the decay rate
    // catches it up first (see settleDecay).
    platform::ModeTimer* decayTimer = nullptr;

    QSerialPort* Serial1 = nullptr;
};

class MeterWindowHost {
public:
    virtual ~MeterWindowHost() = default;

    virtual MeterControls& controls() = 0;
    virtual QWidget* window() = 0;

    // Writes bytes to the TCP link; dropped when it is not connected.
    virtual void Socket1_Write(const QByteArray& bytes) = 0;
};
