#include "window_base/WindowSupport.h"

#include "core/Ui.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QRegion>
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

// Squared distance between the nearest pixels of two rectangles (0 when they meet).
std::int64_t distanceSquared(const QRect& a, const QRect& b)
{
    auto along = [](std::int64_t aFirst, std::int64_t aLast, std::int64_t bFirst, std::int64_t bLast) -> std::int64_t {
        return aLast < bFirst ? bFirst - aLast : bLast < aFirst ? aFirst - bLast : 0;
    };
    const std::int64_t dx = along(a.left(), a.right(), b.left(), b.right());
    const std::int64_t dy = along(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

// Whether every pixel of `frame` lies on one screen or another.
bool wholeOnDesktop(const QRect& frame, const QList<QRect>& screens)
{
    QRegion uncovered(frame);
    for (const QRect& screen : screens)
        uncovered -= screen;
    return uncovered.isEmpty();
}

std::int64_t area(const QRect& r)
{
    return r.isEmpty() ? 0 : std::int64_t(r.width()) * r.height();
}

// The screen a frame that is not whole on the desktop goes onto: the one holding most of
// it, or the nearest when none holds any of it. `screens` is not empty.
const QRect& screenFor(const QRect& frame, const QList<QRect>& screens)
{
    const QRect* most = nullptr;
    std::int64_t mostArea = 0;
    for (const QRect& screen : screens) {
        const std::int64_t held = area(frame & screen);
        if (held > mostArea) {
            most = &screen;
            mostArea = held;
        }
    }
    if (most)
        return *most;
    const QRect* nearest = &screens.first();
    for (const QRect& screen : screens) {
        if (distanceSquared(frame, screen) < distanceSquared(frame, *nearest))
            nearest = &screen;
    }
    return *nearest;
}

QList<QRect> desktopScreens()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    return screens;
}

// Watches a window placed from a stored position until the window system has framed it,
// and then, should the frame reach off the desktop, brings the whole frame onto a screen.
// The frame is known only once a window manager has framed the window, and window managers
// report it at different moments (before mapping the window, as they map it, or later), so
// every move, resize and a short poll look again until it is known. A window whose frame
// lies whole on the desktop is left exactly where it is. A window that never gets a frame
// is left as it was placed; the watch then ends a while after the window is shown.
class WholeOnceFramed : public QObject {
public:
    explicit WholeOnceFramed(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        setObjectName(QLatin1String(placementWatchName));
        poll_.setInterval(pollMs);
        connect(&poll_, &QTimer::timeout, this, [this] { lookAgain(); });
        giveUp_.setSingleShot(true);
        giveUp_.setInterval(frameWaitMs);
        connect(&giveUp_, &QTimer::timeout, this, [this] { finish(); });
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            lookAgain();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A window manager frames a window well within this even on a loaded machine.
    static constexpr int frameWaitMs = 10000;
    static constexpr int pollMs = 50;
    // A window manager that keeps putting the window back is not fought for ever.
    static constexpr int mostMoves = 3;

    void lookAgain()
    {
        if (done_ || !window_->isVisible())
            return;
        if (!giveUp_.isActive()) {
            giveUp_.start();
            poll_.start();
        }
        // Asked of the window itself: the widget's own frame geometry is brought up to
        // date only later.
        const QWindow* handle = window_->windowHandle();
        if (!handle || handle->frameMargins().isNull())
            return; // not framed yet
        const QRect frame = handle->frameGeometry();
        const DesktopPlace place = placeOnDesktop(frame.x(), frame.y(), frame.size(), desktopScreens());
        if (place.broughtOnto.isEmpty() || moves_ == mostMoves) {
            finish();
            return;
        }
        ++moves_;
        if (place.at != frame.topLeft())
            window_->move(place.at);
    }

    void finish()
    {
        done_ = true;
        poll_.stop();
        giveUp_.stop();
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QTimer poll_;
    QTimer giveUp_;
    int moves_ = 0;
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
    // A window of no size still has a corner that must be on the desktop.
    const QRect frame(QPoint(bounded(left), bounded(top)), frameSize.expandedTo(QSize(1, 1)));
    if (screens.isEmpty() || wholeOnDesktop(frame, screens))
        return {frame.topLeft(), QRect()};
    const QRect& onto = screenFor(frame, screens);
    return {wholeOnScreen(onto, frame.topLeft(), frameSize), onto};
}

void moveToStoredPlace(QWidget* window, std::int64_t left, std::int64_t top)
{
    // Before it is shown a window knows only its own size; the frame is added once known.
    window->move(placeOnDesktop(left, top, window->frameGeometry().size(), desktopScreens()).at);
    new WholeOnceFramed(window);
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
