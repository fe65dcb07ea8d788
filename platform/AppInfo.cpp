/*
 * Returns the short version text, a literal fixed when the program is built.
 */
#include "platform/AppInfo.h"

namespace platform {

QString shortVersion()
{
    return QStringLiteral(VEXLO_SHORT_VERSION);
}

} // namespace platform
