#include "info_windows/InfoWindows.h"

namespace info_windows {

void install() {}

} // namespace info_windows
