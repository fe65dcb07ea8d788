#pragma once

// Small helpers for the control properties the windows set from code: fonts, colours
// and the state of radio buttons.

#include <QColor>
#include <QPalette>

#include <optional>

class QLabel;
class QWidget;
class QRadioButton;

namespace ui {

// Sets a control's font in full from the application's font for its class, so that a
// control of the default size does not take the size of the box it lies in; `px` 0
// keeps the size, and `bold` unset keeps the weight.
void setDesignFont(QWidget* widget, int px, std::optional<bool> bold = std::nullopt);

// Sets one colour of a widget's palette, which code and tests can read back.
void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);

// A label's text colour (its palette's WindowText).
void setTextColor(QLabel* label, const QColor& color);
QColor textColor(const QLabel* label);

// Sets a radio button on or off from code. Off works also for the checked button of an
// exclusive group, which Qt otherwise refuses to uncheck.
void setRadioValue(QRadioButton* button, bool on);

inline const QColor statusRed{240, 0, 0};
inline const QColor statusGreen{0, 128, 0};

} // namespace ui
