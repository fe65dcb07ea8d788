#pragma once

#include "core/MeterWindowHost.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSerialPort;
class QUdpSocket;
class Canvas;
class RelaySocket;
namespace platform {
class ModeTimer;
}

// The meter window. One implementation for both styles; DefaultWindow (a document
// window) and FloatingWindow (always on top) only choose the style. Controls and
// handlers carry their design names, and each control's objectName is its name.
class MeterWindow : public QMainWindow, public MeterWindowHost {
    Q_OBJECT
public:
    enum class Style { Document, Floating };

    Style style() const { return style_; }
    bool isFloating() const { return style_ == Style::Floating; }

    // MeterWindowHost
    MeterControls& controls() override { return controls_; }
    QWidget* window() override { return this; }
    void Socket1_Write(const QByteArray& bytes) override;

    // Window events.
    void Event_Open();
    void Event_Close();
    bool Event_KeyDown(const QString& key);
    bool Event_MouseDown(int x, int y);

    // Control handlers.
    void RangeButtons_Action(int index);
    void myFWDprogress_Paint();
    void myREFprogress_Paint();
    void mySWRprogress_Paint();
    void S1Button_Action();
    void S2Button_Action();
    void Serial1_DataAvailable();
    void Timer1_Action();
    void GroupBox3_Open();
    void DROPbutton_Action();
    void PWRbutton_Action();
    void PEAKbutton_Action();
    void DECAYbutton_Action();
    void LEDbutton_Action();
    void ALARMbutton_Action();
    bool CalDownButton_MouseDown(int x, int y, bool contextual);
    void CalDownButton_Action();
    void CalUpButton_Action();
    bool CalUpButton_MouseDown(int x, int y, bool contextual);
    void PWRSbutton_Action();
    void StatusText_Open();
    void PeakTimer_Action();
    void SensorTypeText_Open();
    void SETUPbutton_Action();
    void Socket1_DataAvailable();
    void Socket1_Connected();
    void Socket1_Error(int code);
    void decayTimer_Action();
    void ALARMtimer_Action();

    // ---- controls (design names) ----
    // Range group and readouts.
    QGroupBox* GroupBox1 = nullptr;
    std::array<QRadioButton*, 5> RangeButtons{};
    QWidget* Canvas1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* FWDwatts = nullptr;
    QLabel* REFwatts = nullptr;
    QLabel* SWRtext = nullptr;
    // Bars, sensor group, serial port, poll timer.
    Canvas* myFWDprogress = nullptr;
    Canvas* myREFprogress = nullptr;
    Canvas* mySWRprogress = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QRadioButton* S1Button = nullptr;
    QRadioButton* S2Button = nullptr;
    QSerialPort* Serial1 = nullptr;
    platform::ModeTimer* Timer1 = nullptr;
    // Command row, status line, timers and sockets.
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* DROPbutton = nullptr;
    QPushButton* PWRbutton = nullptr;
    QPushButton* PEAKbutton = nullptr;
    QPushButton* DECAYbutton = nullptr;
    QPushButton* LEDbutton = nullptr;
    QPushButton* ALARMbutton = nullptr;
    QPushButton* PWRSbutton = nullptr;
    QAbstractButton* CalDownButton = nullptr;
    QAbstractButton* CalUpButton = nullptr;
    QLabel* CALstatetext = nullptr;
    QLabel* StatusText = nullptr;
    QLabel* SensorTypeText = nullptr;
    QPushButton* SETUPbutton = nullptr;
    platform::ModeTimer* PeakTimer = nullptr;
    platform::ModeTimer* decayTimer = nullptr;
    platform::ModeTimer* ALARMtimer = nullptr;
    RelaySocket* Socket1 = nullptr;
    // Keyer link controls: built with their design values, switched off for the run.
    QSerialPort* uHSerial = nullptr;
    platform::ModeTimer* HeartBeat = nullptr;
    QUdpSocket* UDPClient = nullptr;
    platform::ModeTimer* radioDataTimer = nullptr;
    platform::ModeTimer* uHutcTimer = nullptr;
    // DESIGN-ONLY CONTROLS BEGIN (labels and frames that no code reaches at run time)
    // The numbered labels (StaticText1 to StaticText41: row names, units, scales) are
    // reached by their objectName only.
    QLabel* CALtext = nullptr;
    QLabel* ALARMstate = nullptr;
    QLabel* LEDstate = nullptr;
    QLabel* DECAYstate = nullptr;
    QLabel* PEAKstate = nullptr;
    QLabel* PWRstate = nullptr;
    QLabel* DROPstate = nullptr;
    QLabel* PWRSstate = nullptr;
    QWidget* PeakMarker = nullptr;
    QWidget* Canvas2 = nullptr; // document style only
    // DESIGN-ONLY CONTROLS END

protected:
    explicit MeterWindow(Style style, QWidget* parent = nullptr);
    ~MeterWindow() override;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Design: window values, then every control in creation order (MeterWindowDesign.cpp).
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();

    // Opens Serial1 on the chosen port with RTS off; false when it does not open.
    bool openSerialPort();
    // Opens Serial1 again on the port it has.
    bool reopenSerialPort();
    // The port is closed against the user's choice: the probe reopens it, at most once
    // a second, until it opens.
    void retrySerialPort();
    void lookForSerialPort();
    void onSerialError();
    void showLinkLost();

    const Style style_;
    MeterControls controls_;

    // Polls since the last status request; one count per window class.
    static inline std::array<std::int64_t, 2> pollCount_{};
    // The serial device went away or did not open: the probe reopens the port.
    bool serialLost_ = false;
    QElapsedTimer serialRetry_;
    // A SERVER's client's bytes on their way to the meter.
    QByteArray relayedCommands_;
};

class DefaultWindow : public MeterWindow {
    Q_OBJECT
public:
    explicit DefaultWindow(QWidget* parent = nullptr)
        : MeterWindow(Style::Document, parent)
    {
    }
};

class FloatingWindow : public MeterWindow {
    Q_OBJECT
public:
    explicit FloatingWindow(QWidget* parent = nullptr)
        : MeterWindow(Style::Floating, parent)
    {
    }
};
