#pragma once

#include <QString>
#include <functional>

namespace platform {

// The alert sound followed by a modal message box with one button.
void alertAndMessage(const QString& text);

// Tests replace the box (which would wait for a click) with their own handler;
// an empty function restores the real box.
void setMessageHandlerForTesting(std::function<void(const QString&)> handler);

} // namespace platform
