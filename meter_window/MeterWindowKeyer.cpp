// The meter window's keyer link handlers: they carry bytes between the window's keyer
// port, router socket and timers and module uH.

#include "meter_window/MeterWindow.h"

#include "keyer/uH.h"

#include <QSerialPort>
#include <QUdpSocket>

uH::KeyerControls MeterWindow::keyerControls()
{
    return *this;
}

void MeterWindow::uHSerial_DataAvailable()
{
    if (!uHSerial->isOpen())
        return;
    const QByteArray bytes = uHSerial->readAll();
    if (!bytes.isEmpty())
        uH::assembleFrames(bytes);
}

void MeterWindow::UDPClient_DataAvailable()
{
    uH::readDatagrams(*UDPClient);
}

void MeterWindow::HeartBeat_Action()
{
    uH::sendHeartBeat();
}

void MeterWindow::radioDataTimer_Action()
{
    uH::radioDataCheck();
}

void MeterWindow::uHutcTimer_Action()
{
    uH::microKeyerIIClock();
}

void MeterWindow::relayToKeyer(const QByteArray& bytes)
{
    // Each byte leaves the keyer port as a frame of four.
    constexpr qint64 frameBytes = 4;
    if (uHSerial->bytesToWrite() + frameBytes * bytes.size() <= frameBytes * maxRelayedToMeter)
        uH::sendRadio(bytes, bytes.size());
}
