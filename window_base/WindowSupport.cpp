#include "window_base/WindowSupport.h"

#include "core/Ui.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace window_base {

int centredCoordinate(int parentPos, int parentSize, int ownSize)
{
    const double value = std::trunc(double(parentPos) + double(parentSize) / 2.0 - double(ownSize) / 2.0);
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

QPoint firstPlacement(const QSize& size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0};
    const QRect area = screen->availableGeometry();
    return {centredCoordinate(area.x(), area.width(), size.width()),
            centredCoordinate(area.y(), area.height(), size.height())};
}

QRect mainScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

int keptOnScreen(std::int64_t value, int screenStart, int screenSize, int ownSize)
{
    const std::int64_t last = std::int64_t(screenStart) + screenSize - ownSize;
    return int(std::max<std::int64_t>(screenStart, std::min(value, last)));
}

Qt::WindowFlags windowFlags(Style style, bool minimiseButton, Qt::WindowType kind)
{
    Qt::WindowFlags flags = kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style == Style::Floating)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void setFont(QWidget* widget, int pixelSize, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    widget->setFont(font);
}

void setBold(QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    ui::setColor(widget, QPalette::WindowText, colour);
    ui::setColor(widget, QPalette::Text, colour);
}

void placeAt(QWidget* child, QWidget* window, int x, int y, int width, int height)
{
    QPoint offset(0, 0);
    for (QWidget* w = child->parentWidget(); w && w != window; w = w->parentWidget())
        offset += w->pos();
    child->setGeometry(x - offset.x(), y - offset.y(), width, height);
}

MousePressWatcher::MousePressWatcher(QWidget* window, std::function<void(QPoint)> onPress)
    : QObject(window)
    , window_(window)
    , onPress_(std::move(onPress))
{
    window->installEventFilter(this);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(this);
}

bool MousePressWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        const QPoint at = widget ? widget->mapTo(window_, press->position().toPoint()) : QPoint();
        onPress_(at);
    }
    return false;
}

} // namespace window_base
