#pragma once

// The three windows that come back from a stored position (the meter window, the setup
// window and the About box), each opened through the real preferences file of a run
// against the fake meter, for the placement tests.

#include "Bounds.h"
#include "LinkSession.h"

#include "core/App.h"
#include "core/Windows.h"
#include "info_windows/AboutWin.h"
#include "setup_window/SetupWindows.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTest>

#include <limits>
#include <memory>
#include <utility>

// In an expected place: the window's frame against the screen's right or bottom edge.
inline constexpr int farEdge = std::numeric_limits<int>::max();

// The top left corner a frame of `frameSize` is expected at on `screen`, from an expected
// place `at` whose coordinates may be farEdge.
inline QPoint expectedPlace(QPoint at, const QRect& screen, const QSize& frameSize)
{
    return {at.x() == farEdge ? screen.right() + 1 - frameSize.width() : at.x(),
            at.y() == farEdge ? screen.bottom() + 1 - frameSize.height() : at.y()};
}

inline QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

enum class Kind { Meter, Setup, About };
Q_DECLARE_METATYPE(Kind)

inline const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Meter:
        return "meter window";
    case Kind::Setup:
        return "setup window";
    case Kind::About:
        return "About box";
    }
    return "";
}

// The preference keys that carry the window's position across runs.
inline std::pair<QByteArray, QByteArray> positionKeys(Kind kind)
{
    switch (kind) {
    case Kind::Meter:
        return {"winLEFT", "winTOP"};
    case Kind::Setup:
        return {"setupLEFT", "setupTOP"};
    case Kind::About:
        return {"aboutLEFT", "aboutTOP"};
    }
    return {};
}

// Starts a run in `session` on a preferences file that stores `left` and `top` for the
// window of `kind`, after `otherPrefs`, and opens that window.
inline QWidget* openPlaced(std::unique_ptr<LinkSession>& session, Kind kind, qint64 left, qint64 top,
                           bool floating = false, const QByteArray& otherPrefs = {})
{
    const auto [leftKey, topKey] = positionKeys(kind);
    const QByteArray prefs = otherPrefs + leftKey + '\n' + QByteArray::number(left) + '\n' + topKey + '\n'
                             + QByteArray::number(top) + '\n';
    session.reset();
    session = std::make_unique<LinkSession>(SessionOptions{.floating = floating, .prefs = prefs});
    switch (kind) {
    case Kind::Meter:
        return session->window;
    case Kind::Setup:
        setup_window::install();
        windows::hooks().showSetup(nullptr);
        return windows::hooks().setupWindow();
    case Kind::About:
        App::instance()._HelpAbout_Action();
        return AboutWin::openInstance();
    }
    return nullptr;
}

// Closes what a case opened: a window left open by a failed case would be the next case's
// window. False when one did not go.
inline bool closePlacedWindows(std::unique_ptr<LinkSession>& session)
{
    bool closed = true;
    for (QWidget* window : {AboutWin::openInstance() ? static_cast<QWidget*>(AboutWin::openInstance()) : nullptr,
                            windows::hooks().setupWindow ? windows::hooks().setupWindow() : nullptr}) {
        QPointer<QWidget> closing(window);
        if (closing)
            closing->close();
        closed = QTest::qWaitFor([&] { return closing.isNull(); }, bounds::windowCloseMs) && closed;
    }
    session.reset();
    return closed;
}
