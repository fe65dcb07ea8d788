#pragma once

#include "window_base/WindowSupport.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <type_traits>
#include <utility>

namespace window_base {

// The base of the application's secondary windows: a fixed-size window of one style,
// destroyed when it closes. A window pair is one class built on this base and two
// OneOfStyle classes that only choose the style.
class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    Style windowStyle() const { return style_; }
    bool isFloating() const { return style_ == Style::Floating; }
    // True once the window has been closed; it is then waiting to be destroyed.
    bool isClosed() const { return closed_; }

    // Floating style only: a press anywhere in the window brings the application to the
    // front and focuses the window. Returns false: the press goes on as usual.
    bool Event_MouseDown(int x, int y);

protected:
    struct Frame {
        QSize size;
        QString title;
        bool minimiseButton = false;
        Qt::WindowType kind = Qt::Window;
    };
    SecondaryWindow(Style style, const Frame& frame);

    // Floating style: every press in the window or in the controls it has by now runs
    // Event_MouseDown first. Called once the controls are built.
    void followMouseDown();
    // Moves the window to its stored position. Each coordinate that `isStored` accepts is
    // applied on its own, one it refuses keeps the first placement; the position is then
    // kept or brought onto a screen as moveToStoredPlace does.
    void moveToStored(std::int64_t left, std::int64_t top, bool (*isStored)(std::int64_t coordinate));
    // Runs once, when the window begins to close (isClosed() is still false).
    virtual void windowClosing() {}

    void closeEvent(QCloseEvent* event) final;

private:
    const Style style_;
    bool closed_ = false;
};

// One class of a window pair: `Window` in `style`, one instance at a time (OneWindow),
// named after its own class. `Self` is the class that derives from it; `Window` builds
// its controls and runs its open steps in open(). Arguments after the style go to
// `Window`'s constructor (a class that takes them says `using OneOfStyle::OneOfStyle;`).
template <typename Self, typename Window, Style style>
class OneOfStyle : public Window, public OneWindow<Self> {
    friend class OneWindow<Self>;

public:
    // (Never a copy: that would make the class look copyable to Qt's type system.)
    template <typename... Arguments>
        requires(!(std::is_base_of_v<OneOfStyle, std::remove_cvref_t<Arguments>> || ...))
    explicit OneOfStyle(Arguments&&... arguments)
        : Window(style, std::forward<Arguments>(arguments)...)
    {
        this->setObjectName(QLatin1String(Self::staticMetaObject.className()));
    }

protected:
    // A window of the class beside the one instance: built from `arguments` and opened.
    template <typename... Arguments>
    static Self* createAnother(Arguments&&... arguments)
    {
        auto* window = new Self(std::forward<Arguments>(arguments)...);
        window->open();
        return window;
    }
};

} // namespace window_base
