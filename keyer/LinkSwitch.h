#pragma once

// Switches the keyer link on for tests. No user path reaches this: in a run the link
// stays off (globals::m_uH is cleared when the meter window opens).

#include <QString>
#include <cstdint>

namespace uH {

struct LinkOptions {
    // The keyer's serial port; empty leaves the keyer port closed.
    QString keyerPort;
    // Router transport, and the router's UDP port on 127.0.0.1.
    bool useRouter = false;
    std::int64_t routerPort = 0;
    // Binds the router socket on 127.0.0.1 to `receivePort` (0: any free port).
    bool bindReceive = false;
    quint16 receivePort = 0;
};

// Sets globals::m_uH and opens what `options` asks for on the meter window in use.
// Returns false when there is no meter window or a port or socket does not open.
bool switchLinkOnForTesting(const LinkOptions& options);

} // namespace uH
