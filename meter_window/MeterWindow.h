#pragma once

#include "core/MeterWindowHost.h"
#include "core/globals.h"
#include "keyer/KeyerWindowHost.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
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
class DiddleThread;
namespace platform {
class ModeTimer;
}

// A role of the meter window on its link. Stand-alone and SERVER show the local meter
// (a SERVER relays it to one client on `port`); a CLIENT shows the meter that the SERVER
// at `address`:`port` relays.
struct LinkRole {
    globals::Integer mode = globals::StandAlone;
    QString address; // a CLIENT's server
    qint64 port = 0; // the relay port of a SERVER or a CLIENT

    // Whether a window that showed the meter behind `before` shows another one in this
    // role: a change between CLIENT and the local meter is one, and so is a CLIENT of
    // another server (another address or another port). Stand-alone and SERVER show the
    // same local meter.
    bool showsAnotherMeterThan(const LinkRole& before) const;
};

// The meter window. One implementation for both styles; DefaultWindow (a document
// window) and FloatingWindow (always on top) only choose the style. Controls and
// handlers carry their design names, and each control's objectName is its name. The
// window is its own MeterControls, so each control is declared once.
class MeterWindow : public QMainWindow,
                    public MeterWindowHost,
                    public MeterControls,
                    public uH::KeyerControls,
                    public uH::KeyerWindowHost {
    Q_OBJECT
public:
    enum class Style { Document, Floating };

    // Poll timer periods in milliseconds for the poll settings 0 to 5.
    static constexpr std::array<int, 6> pollPeriods{40, 50, 60, 70, 80, 100};

    Style style() const { return style_; }
    bool isFloating() const { return style_ == Style::Floating; }

    // MeterWindowHost
    MeterControls& controls() override { return *this; }
    QWidget* window() override { return this; }
    void Socket1_Write(const QByteArray& bytes) override;

    // The serial link as the setup window moves it. Closing discards what is pending,
    // waits (bounded) for what was sent and leaves no retry behind. Opening attaches
    // `portName` when one is given, then opens the port last attached with RTS off; a
    // port that is open already stays as it is, and one that does not open is looked
    // for again by the probe, as after an unplug.
    void closeSerialLink();
    bool openSerialLink(const QString& portName = QString());
    QString attachedSerialPort() const;
    // Opens the serial port of the local meter (stand-alone or SERVER use): the port last
    // attached or, when none is (a copy that started as CLIENT, or at the opening), the
    // start-up list's port at the chosen index; outside the list nothing is opened. A
    // port that does not open is not reported here: the probe looks for it again, as
    // after an unplug. Returns whether the port is open.
    bool openSerialForLocalMeter();

    // When a role is taken: at the window's opening, or as a change (the setup window's
    // Apply). The local meter's serial port is opened either way; what differs is a port
    // that does not open, and so when a SERVER listens:
    //  - Opening: reported ("Error opening serial port"), and a SERVER listens only once
    //    it has its meter, now or when the probe opens the port (lookForSerialPort).
    //  - Change: quiet, left to the probe, and a SERVER listens at once.
    // At the opening no meter was shown before, so none is replaced.
    enum class RoleTaking { Opening, Change };
    // Takes `role`, and keeps it to compare the next one with. Stand-alone ends the relay,
    // SERVER listens on its port, and both open the local meter's serial port; a CLIENT
    // connects to its server. What the old role left behind is ended, while the same
    // role again keeps its connection. When the meter behind the window is another one
    // from now on (LinkRole::showsAnotherMeterThan), meterReplaced() follows. A mode that
    // is none of the three (a stored value) takes no link, as the opening always did.
    void takeRole(const LinkRole& role, RoleTaking taking);
    // The meter behind the window is another one from now on (a role change between the
    // local meter and a relayed one, or to another server): what the old one reported
    // counts no more. The link is shown down and comes up anew, with the probe and the
    // whole burst for a local meter, so every caption and the version are the new one's.
    void meterReplaced();

    // uH::KeyerWindowHost
    uH::KeyerControls keyerControls() override;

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
    // Keyer link (MeterWindowKeyer.cpp).
    void uHSerial_DataAvailable();
    void UDPClient_DataAvailable();
    void HeartBeat_Action();
    void radioDataTimer_Action();
    void uHutcTimer_Action();

    // ---- controls (design names) ----
    // The controls the core reaches are the MeterControls members; these are the rest.
    QGroupBox* GroupBox1 = nullptr;
    QWidget* Canvas1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    RelaySocket* Socket1 = nullptr;
    // Keyer link controls, the uH::KeyerControls members and the heartbeat: built with
    // their design values; nothing opens or starts them in a run.
    platform::ModeTimer* HeartBeat = nullptr;
    DiddleThread* DiddleThread1 = nullptr; // the FSK sender; nothing runs it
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
    bool eventFilter(QObject* watched, QEvent* event) override;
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

    // Opens the port last attached to Serial1, with RTS off; one that does not open is
    // looked for again by the probe.
    bool openAttachedSerialPort();
    // Waits, bounded, until Serial1 has sent what it was given.
    void waitUntilSerialSent();
    // The port is closed against the user's choice: the probe reopens it, at most once
    // a second, until it opens.
    void retrySerialPort();
    void lookForSerialPort();
    void onSerialError();
    void showLinkLost();
    // A SERVER's client bytes for the meter behind the keyer.
    void relayToKeyer(const QByteArray& bytes);

    // A SERVER's client may have at most this many bytes waiting for the meter; a client
    // sends one-character commands, so anything beyond is a flood and is dropped.
    static constexpr qint64 maxRelayedToMeter = 4096;

    const Style style_;

    // The role last taken (takeRole), or the stored one before any is.
    LinkRole role_;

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
