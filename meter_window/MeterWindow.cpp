#include "meter_window/MeterWindow.h"

#include "core/Canvas.h"
#include "core/Windows.h"
#include "meter_window/RelaySocket.h"
#include "platform/ModeTimer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

MeterWindow::MeterWindow(Style style, QWidget* parent)
    : QMainWindow(parent)
    , style_(style)
{
    Layout();
    CreateControls();

    controls_.StatusText = StatusText;
    controls_.SensorTypeText = SensorTypeText;
    controls_.FWDwatts = FWDwatts;
    controls_.REFwatts = REFwatts;
    controls_.SWRtext = SWRtext;
    controls_.CALstatetext = CALstatetext;
    controls_.DROPbutton = DROPbutton;
    controls_.PWRSbutton = PWRSbutton;
    controls_.PWRbutton = PWRbutton;
    controls_.PEAKbutton = PEAKbutton;
    controls_.LEDbutton = LEDbutton;
    controls_.ALARMbutton = ALARMbutton;
    controls_.DECAYbutton = DECAYbutton;
    controls_.SETUPbutton = SETUPbutton;
    controls_.CalUpButton = CalUpButton;
    controls_.CalDownButton = CalDownButton;
    controls_.GroupBox4 = GroupBox4;
    controls_.RangeButtons = RangeButtons;
    controls_.S1Button = S1Button;
    controls_.S2Button = S2Button;
    controls_.myFWDprogress = myFWDprogress;
    controls_.myREFprogress = myREFprogress;
    controls_.mySWRprogress = mySWRprogress;
    controls_.Timer1 = Timer1;
    controls_.ALARMtimer = ALARMtimer;
    controls_.PeakTimer = PeakTimer;
    controls_.Serial1 = Serial1;

    windows::registerMeterWindow(this);
}

MeterWindow::~MeterWindow()
{
    windows::unregisterMeterWindow(this);
}

void MeterWindow::Socket1_Write(const QByteArray&) {}

// Behaviour comes with the meter link; until then the handlers do nothing.
void MeterWindow::Event_Open() {}
void MeterWindow::Event_Close() {}
bool MeterWindow::Event_KeyDown(const QString&) { return false; }
bool MeterWindow::Event_MouseDown(int, int) { return false; }
void MeterWindow::RangeButtons_Action(int) {}
void MeterWindow::myFWDprogress_Paint() {}
void MeterWindow::myREFprogress_Paint() {}
void MeterWindow::mySWRprogress_Paint() {}
void MeterWindow::S1Button_Action() {}
void MeterWindow::S2Button_Action() {}
void MeterWindow::Serial1_DataAvailable() {}
void MeterWindow::Timer1_Action() {}
void MeterWindow::GroupBox3_Open() {}
void MeterWindow::DROPbutton_Action() {}
void MeterWindow::PWRbutton_Action() {}
void MeterWindow::PEAKbutton_Action() {}
void MeterWindow::DECAYbutton_Action() {}
void MeterWindow::LEDbutton_Action() {}
void MeterWindow::ALARMbutton_Action() {}
bool MeterWindow::CalDownButton_MouseDown(int, int, bool) { return false; }
void MeterWindow::CalDownButton_Action() {}
void MeterWindow::CalUpButton_Action() {}
bool MeterWindow::CalUpButton_MouseDown(int, int, bool) { return false; }
void MeterWindow::PWRSbutton_Action() {}
void MeterWindow::StatusText_Open() {}
void MeterWindow::PeakTimer_Action() {}
void MeterWindow::SensorTypeText_Open() {}
void MeterWindow::SETUPbutton_Action() {}
void MeterWindow::Socket1_DataAvailable() {}
void MeterWindow::Socket1_Connected() {}
void MeterWindow::Socket1_Error(int) {}
void MeterWindow::decayTimer_Action() {}
void MeterWindow::ALARMtimer_Action() {}

void MeterWindow::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void MeterWindow::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty())
        Event_KeyDown(event->text());
    QMainWindow::keyPressEvent(event);
}

void MeterWindow::mousePressEvent(QMouseEvent* event)
{
    Event_MouseDown(int(event->position().x()), int(event->position().y()));
    QMainWindow::mousePressEvent(event);
}
