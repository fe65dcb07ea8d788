/*
 * Holds one registered keyer link; registering again replaces it, nullptr clears.
 */
#include "core/KeyerLink.h"

namespace keyer_link {

namespace {
KeyerLink* registered = nullptr;
}

KeyerLink* keyerLink()
{
    return registered;
}

void registerKeyerLink(KeyerLink* link)
{
    registered = link;
}

} // namespace keyer_link
