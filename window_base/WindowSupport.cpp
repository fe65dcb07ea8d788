#include "window_base/WindowSupport.h"

#include "core/Ui.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>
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

namespace {

// Stored coordinates are bounded to this before they become ints: far beyond any desktop,
// yet a window's far edge from there (sizes are below it too) stays within int.
constexpr std::int64_t farthestCoordinate = QWIDGETSIZE_MAX;

int bounded(std::int64_t coordinate)
{
    return int(std::clamp(coordinate, -farthestCoordinate, farthestCoordinate));
}

// A frame of `frameSize` placed from `start` on a screen spanning `screenStart` and
// `screenSize` along one axis.
int wholeAlong(int start, int frameSize, int screenStart, int screenSize)
{
    const std::int64_t last = std::int64_t(screenStart) + screenSize - frameSize;
    return int(std::max<std::int64_t>(screenStart, std::min<std::int64_t>(start, last)));
}

// Squared distance from `point` to the nearest pixel of `screen`.
std::int64_t distanceSquared(QPoint point, const QRect& screen)
{
    auto along = [](std::int64_t value, std::int64_t first, std::int64_t last) -> std::int64_t {
        return value < first ? first - value : value > last ? value - last : 0;
    };
    const std::int64_t dx = along(point.x(), screen.left(), screen.right());
    const std::int64_t dy = along(point.y(), screen.top(), screen.bottom());
    return dx * dx + dy * dy;
}

// Watches a window brought onto `screen` until its frame is known, then makes the whole
// frame fit, once. A window that never gets a frame is not moved; the watch then ends a
// while after the window is shown.
class WholeOnceFramed : public QObject {
public:
    WholeOnceFramed(QWidget* window, const QRect& screen)
        : QObject(window)
        , window_(window)
        , screen_(screen)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (done_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            break;
        default:
            return false;
        }
        if (!window_->isVisible())
            return false;
        if (!waiting_) {
            waiting_ = true;
            QTimer::singleShot(frameWaitMs, this, [this] { finish(); });
        }
        // Asked of the window itself: the widget's own frame geometry is brought up to
        // date only later.
        const QWindow* handle = window_->windowHandle();
        const QMargins margins = handle ? handle->frameMargins() : QMargins();
        if (margins.isNull())
            return false; // the window manager has not framed it yet
        finish();
        const QPoint framedAt = handle->framePosition();
        const QPoint at = wholeOnScreen(screen_, framedAt, window_->size().grownBy(margins));
        if (at != framedAt)
            window_->move(at);
        return false;
    }

private:
    // A window manager frames a window as it maps it, well within this even on a loaded
    // machine.
    static constexpr int frameWaitMs = 10000;

    void finish()
    {
        done_ = true;
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    const QRect screen_;
    bool waiting_ = false;
    bool done_ = false;
};

} // namespace

QPoint wholeOnScreen(const QRect& screen, QPoint at, const QSize& frameSize)
{
    return {wholeAlong(at.x(), frameSize.width(), screen.x(), screen.width()),
            wholeAlong(at.y(), frameSize.height(), screen.y(), screen.height())};
}

DesktopPlace placeOnDesktop(std::int64_t left, std::int64_t top, const QSize& frameSize, const QList<QRect>& screens)
{
    const QPoint stored(bounded(left), bounded(top));
    const QRect* nearest = nullptr;
    std::int64_t nearestDistance = 0;
    for (const QRect& screen : screens) {
        if (screen.contains(stored))
            return {stored, QRect()};
        const std::int64_t distance = distanceSquared(stored, screen);
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return {stored, QRect()};
    return {wholeOnScreen(*nearest, stored, frameSize), *nearest};
}

void moveToStoredPlace(QWidget* window, std::int64_t left, std::int64_t top)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    const DesktopPlace place = placeOnDesktop(left, top, window->frameGeometry().size(), screens);
    window->move(place.at);
    if (!place.broughtOnto.isEmpty())
        new WholeOnceFramed(window, place.broughtOnto);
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
