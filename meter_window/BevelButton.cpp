#include "meter_window/BevelButton.h"

#include <QMouseEvent>

BevelButton::BevelButton(QWidget* parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void BevelButton::mousePressEvent(QMouseEvent* event)
{
    const bool contextual = event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y(), contextual);
    QPushButton::mousePressEvent(event);
    // Any press on the button is the button's: a right click must not reach the window
    // behind it as a press of its own.
    event->accept();
}
