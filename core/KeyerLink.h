#pragma once

// What the core needs of the keyer link: the radio channel that carries meter commands
// while globals::m_uH is set. The keyer module registers itself, so the core depends on
// no keyer code.

#include <QByteArray>
#include <cstdint>

class KeyerLink {
public:
    virtual ~KeyerLink() = default;
    // True once the keyer's radio port has been given its line parameters.
    virtual bool radioParamsSet() const = 0;
    virtual void setRadioParams() = 0;
    // Sends the first `n` bytes of `s` to the device on the keyer's radio port.
    virtual void sendRadio(const QByteArray& s, std::int64_t n) = 0;
};

namespace keyer_link {

// The registered keyer link, or nullptr.
KeyerLink* keyerLink();
void registerKeyerLink(KeyerLink* link);

} // namespace keyer_link
