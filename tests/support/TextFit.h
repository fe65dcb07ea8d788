#pragma once

// Does every text of a window fit the box it is drawn in?
//
// A text is measured with QFontMetrics of the font it is drawn with and placed as Qt
// draws it (alignment, word wrap, a button's indicator and frame). It must fit its box in
// width and height, and two texts side by side must stand further apart than the letters
// within them, so neighbouring labels (the marks of a scale) read as separate words.

#include <QStringList>

class QWidget;

namespace textfit {

// One line per offender, "objectName "text": why", for `window` and its visible controls:
// labels, buttons, group box titles, combo box items, and the lines of styled text areas.
// Empty when every text fits and stands apart.
QStringList offenders(QWidget* window);

} // namespace textfit
