/*
 * Puts the keyer link back to its start state, registers it with the core's command path, supplies
 * the display settings source and switches the link on for tests. keyerControls looks up
 * windows::meterWindow() at every call, so a meter window opened later is found by the next call.
 * displaySettings falls back to the designed values whenever no setup window is registered.
 */
#include "keyer/Detail.h"
#include "keyer/KeyerDisplaySettings.h"
#include "keyer/KeyerWindowHost.h"
#include "keyer/LinkSwitch.h"
#include "keyer/uH.h"

#include "core/KeyerLink.h"
#include "core/MeterWindowHost.h"
#include "core/Windows.h"
#include "core/globals.h"

#include <QHostAddress>
#include <QSerialPort>
#include <QUdpSocket>

namespace uH {

void resetToStartValues()
{
// Expands the variable list once more, now with the reset form of VARIABLE, so each listed
// variable gets its start value.
#define VARIABLE VEXLO_RESET_VARIABLE
#include "keyer/uHList.h"
#undef VARIABLE

    // State kept outside the list: bytes awaiting assembly, the control receiver's own state and
    // any test clock.
    detail::resetFrameAssembly();
    detail::resetControlReceiver();
    detail::resetUtcClock();
}

namespace {

// The core's way to the radio channel.
class RadioChannel : public KeyerLink {
public:
    bool radioParamsSet() const override { return uH::radioParamsSet; }
    void setRadioParams() override { uH::setRadioParams(); }
    void sendRadio(const QByteArray& s, std::int64_t n) override { uH::sendRadio(s, n); }
};

KeyerDisplaySettings* windowSettings = nullptr;

} // namespace

void install()
{
    // A function-local static outlives every caller, so the pointer handed to the core stays
    // valid.
    static RadioChannel channel;
    keyer_link::registerKeyerLink(&channel);
}

KeyerControls keyerControls()
{
    // A meter window that is not a KeyerWindowHost counts as none, and all controls are nullptr.
    auto* window = dynamic_cast<KeyerWindowHost*>(windows::meterWindow());
    return window ? window->keyerControls() : KeyerControls{};
}

void setDisplaySettings(KeyerDisplaySettings* settings)
{
    windowSettings = settings;
}

KeyerDisplaySettings& displaySettings()
{
    static DesignedDisplaySettings designed;
    return windowSettings ? *windowSettings : designed;
}

bool switchLinkOnForTesting(const LinkOptions& options)
{
    const KeyerControls c = keyerControls();
    if (!c.uHSerial || !c.UDPClient)
        return false;
    globals::m_uH = true;
    useRouter = options.useRouter;
    udpMicroKeyerport = options.routerPort;

    if (!options.keyerPort.isEmpty()) {
        c.uHSerial->setPortName(options.keyerPort);
        if (!c.uHSerial->open(QIODevice::ReadWrite))
            return false;
    }
    if (options.bindReceive) {
        // A receivePort of 0 lets the system pick a free port.
        if (!c.UDPClient->bind(QHostAddress::LocalHost, options.receivePort))
            return false;
        // The hop limit the meter window gives the router socket (RouterHops), and no
        // copies of our own datagrams (SendToSelf off).
        c.UDPClient->setSocketOption(QAbstractSocket::MulticastTtlOption,
            c.UDPClient->property("RouterHops"));
        c.UDPClient->setSocketOption(QAbstractSocket::MulticastLoopbackOption,
            c.UDPClient->property("SendToSelf").toBool() ? 1 : 0);
    }
    return true;
}

} // namespace uH
