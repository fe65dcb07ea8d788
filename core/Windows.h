#pragma once

// Which windows are open, and how the core reaches the windows it does not own. The
// meter window and the message box register themselves; the application (and tests)
// fill the hooks for what no open window can answer, so the core depends on no window
// folder.

#include <QString>
#include <functional>

class QLabel;
class QWidget;
class MeterWindowHost;

// The message box the core shows for an SWR alarm.
class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    virtual void setButtonCaption(const QString& caption) = 0;
    virtual void setMessageText(const QString& text) = 0;
    // Shows the box modally; returns when it has been closed. Events keep running.
    virtual void showModal() = 0;
    // True while a showModal() on this box has not returned.
    virtual bool isShowingModal() const = 0;
    virtual void closeBox() = 0;
};

namespace windows {

// The open meter window, or nullptr. A window registers itself when it is built and
// unregisters when it is destroyed, so the core never reaches a destroyed window.
MeterWindowHost* meterWindow();
void registerMeterWindow(MeterWindowHost* window);
void unregisterMeterWindow(MeterWindowHost* window);

// The open message box, or nullptr. A box registers itself when it is built and
// unregisters when it closes or is destroyed.
MessageBoxHost* openMessageBox();
void registerMessageBox(MessageBoxHost* box);
void unregisterMessageBox(MessageBoxHost* box);

struct Hooks {
    // Creates the meter window of the style in use and runs its Open event.
    std::function<MeterWindowHost*()> createMeterWindow;
    // The SWR alarm's message box of the style in use, created when none is open.
    std::function<MessageBoxHost*()> messageBox;
    // Shows the setup window's restart notice modally, in a box of its own.
    std::function<void()> showRestartNotice;
    // The status label of the open setup window, or nullptr.
    std::function<QLabel*()> setupStatusLabel;
    // The open setup window, or nullptr; the restart notice centres on it.
    std::function<QWidget*()> setupWindow;
    // Shows the About box and the help window of the style in use.
    std::function<void()> showAbout;
    std::function<void()> showHelp;
    // Shows the setup window; `parent` is the window it belongs to, or nullptr.
    std::function<void(QWidget* parent)> showSetup;
    std::function<void()> closeSetup;
};

Hooks& hooks();

} // namespace windows
