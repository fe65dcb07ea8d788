#pragma once

#include <QString>

namespace platform {

// The application's short version text, shown in the meter window's title.
QString shortVersion();

} // namespace platform
