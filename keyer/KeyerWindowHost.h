#pragma once

// What the keyer link needs of the meter window in use: its keyer port, router socket and
// timers. The meter window implements this beside the core's MeterWindowHost; the link
// finds it through windows::meterWindow().

class QSerialPort;
class QUdpSocket;
namespace platform {
class ModeTimer;
}

namespace uH {

struct KeyerControls {
    QSerialPort* uHSerial = nullptr;
    QUdpSocket* UDPClient = nullptr;
    platform::ModeTimer* radioDataTimer = nullptr;
    platform::ModeTimer* uHutcTimer = nullptr;
};

class KeyerWindowHost {
public:
    virtual ~KeyerWindowHost() = default;
    virtual KeyerControls keyerControls() = 0;
};

// The keyer controls of the meter window in use; all nullptr when there is none.
KeyerControls keyerControls();

} // namespace uH
