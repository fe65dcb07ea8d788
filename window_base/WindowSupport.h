#pragma once

// Helpers shared by the secondary windows: placement, fonts and colours, and the
// mouse-press handling of the floating twins.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

class QWidget;

namespace window_base {

enum class Style { Document, Floating };

// One coordinate of a window centred on another: parentPos + parentSize / 2 - ownSize / 2,
// worked in double and truncated toward zero (so -34.5 gives -34, not -35). Saturates at
// the limits of int instead of overflowing.
int centredCoordinate(int parentPos, int parentSize, int ownSize);

// Where a window of `size` goes when nothing places it: centred on the primary screen's
// available area.
QPoint firstPlacement(const QSize& size);

// The place of a window's frame on the desktop, from a stored position: the place, and
// the screen it was brought onto (empty when the stored position was kept).
struct DesktopPlace {
    QPoint at;
    QRect broughtOnto;
};

// Where a window whose frame is `frameSize` goes from the stored position `left`, `top`
// of its frame's top left corner, on a desktop of `screens`: a frame that lies whole on
// the desktop (the union of the screens, so also across two of them) is kept exactly
// where it is; one that does not (a monitor since removed, a number edited by hand, a
// corner on a screen's last pixel) is brought onto one screen, the one holding most of
// it, or the nearest when none holds any, the whole frame on it (its top left corner when
// the frame is the larger). Numbers of any size are bounded before they become window
// coordinates. Without a screen the bounded position.
DesktopPlace placeOnDesktop(std::int64_t left, std::int64_t top, const QSize& frameSize,
                            const QList<QRect>& screens);

// The top left corner of a frame of `frameSize` at `at`, moved so the whole frame is on
// `screen` (its top left corner when the frame is the larger).
QPoint wholeOnScreen(const QRect& screen, QPoint at, const QSize& frameSize);

// Moves a window not yet shown to its stored position by placeOnDesktop, on this desktop.
// Its frame is known only once the window manager has framed it, whenever that is: the
// window is then placed by placeOnDesktop again, frame included. While that wait lasts the
// window has a child object named placementWatchName.
void moveToStoredPlace(QWidget* window, std::int64_t left, std::int64_t top);
inline constexpr char placementWatchName[] = "placementWatch";

// Shows a window above the others, active.
void bringToFront(QWidget* window);

// Window flags of a fixed-size window of the style: title and close button, a minimise
// button when asked; the floating style stays on top of other windows.
Qt::WindowFlags windowFlags(Style style, bool minimiseButton, Qt::WindowType kind = Qt::Window);

// Font sizes of the layout are points of a 72-dpi screen, that is pixels.
void setFont(QWidget* widget, int pixelSize, bool bold);
void setBold(QWidget* widget, bool bold);
void setTextColour(QWidget* widget, const QColor& colour);

// Places `child` at window coordinates `x`, `y` although its parent may be a group box.
void placeAt(QWidget* child, QWidget* window, int x, int y, int width, int height);

// Calls `onPress` for every mouse press in `window` or any of its controls, before the
// control handles the press as usual (the press is never consumed).
class MousePressWatcher : public QObject {
public:
    MousePressWatcher(QWidget* window, std::function<void(QPoint)> onPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(QPoint)> onPress_;
};

// The single-instance accessors of a window class: `instance()` returns the open window
// and creates one (running its open steps) when none is open. A window counts as gone
// from its close on, although Qt destroys it a little later.
template <typename Window>
class OneWindow {
public:
    static Window* openInstance() { return (window_ && !window_->isClosed()) ? window_.data() : nullptr; }
    static Window* instance()
    {
        if (Window* open = openInstance())
            return open;
        auto* created = new Window;
        window_ = created;
        created->open();
        return created;
    }

private:
    static inline QPointer<Window> window_;
};

} // namespace window_base
