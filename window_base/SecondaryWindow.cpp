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
    platform::floatingWindowMouseDown(this);
    return false;
}

void SecondaryWindow::followMouseDown()
{
    if (isFloating())
        new MousePressWatcher(this, [this](QPoint at) { Event_MouseDown(at.x(), at.y()); });
}

void SecondaryWindow::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        windowClosing();
    }
    event->accept();
}

} // namespace window_base
