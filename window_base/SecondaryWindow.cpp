#include "window_base/SecondaryWindow.h"

#include "platform/Focus.h"

#include <QCloseEvent>

namespace window_base {

SecondaryWindow::SecondaryWindow(Style style, const Frame& frame)
    : QWidget(nullptr, window_base::windowFlags(style, frame.minimiseButton, frame.kind))
    , style_(style)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(frame.size);
    setWindowTitle(frame.title);
}

bool SecondaryWindow::Event_MouseDown(int, int)
{
    // The application to the front first: bringing it forward re-activates the window
    // that was active, which would take the focus back from this one.
    platform::floatingWindowMouseDown(this);
    return false;
}

void SecondaryWindow::followMouseDown()
{
    if (isFloating())
        new MousePressWatcher(this, [this](QPoint at) { Event_MouseDown(at.x(), at.y()); });
}

void SecondaryWindow::moveToStored(std::int64_t left, std::int64_t top, bool (*isStored)(std::int64_t))
{
    const QPoint first = firstPlacement(size());
    if (!isStored(left) && !isStored(top)) {
        move(first);
        return;
    }
    moveToStoredPlace(this, isStored(left) ? left : first.x(), isStored(top) ? top : first.y());
}

void SecondaryWindow::closeEvent(QCloseEvent* event)
{
    if (!closed_)
        windowClosing();
    closed_ = true;
    event->accept();
}

} // namespace window_base
