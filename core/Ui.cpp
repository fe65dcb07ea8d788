/*
 * Helpers that change one font, palette or check property of a widget; each copies the widget's
 * current font or palette, changes one part and sets the whole back on the widget.
 */
#include "core/Ui.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>

namespace ui {

void setDesignFont(QWidget* widget, int px, std::optional<bool> bold)
{
    QFont font = QApplication::font(widget);
    // Marking every property as resolved makes the widget keep this whole font instead of taking
    // unset parts from its parent, so px 0 keeps the application font's size.
    font.setResolveMask(QFont::AllPropertiesResolved);
    if (px > 0)
        font.setPixelSize(px);
    if (bold)
        font.setBold(*bold);
    widget->setFont(font);
}

void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

void setTextColor(QLabel* label, const QColor& color)
{
    setColor(label, QPalette::WindowText, color);
}

QColor textColor(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

void setRadioValue(QRadioButton* button, bool on)
{
    if (on || !button->isChecked()) {
        button->setChecked(on);
        return;
    }
    // Qt will not uncheck the checked button of an auto-exclusive group, so exclusivity is lifted
    // for the uncheck and then put back as it was.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

} // namespace ui
