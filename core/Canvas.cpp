#include "core/Canvas.h"

#include <QPainter>

Canvas::Canvas(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

QPixmap& Canvas::graphics()
{
    if (surface_.size() != size()) {
        QPixmap resized(size().expandedTo(QSize(1, 1)));
        resized.fill(Qt::transparent);
        if (!surface_.isNull()) {
            QPainter p(&resized);
            p.drawPixmap(0, 0, surface_);
        }
        surface_ = resized;
        drawn_.reset();
    }
    return surface_;
}

void Canvas::surfaceChanged()
{
    // A paint handler draws into the surface from inside paintEvent; asking for another
    // repaint from there would loop.
    if (!painting_)
        update();
}

void Canvas::setBackdrop(const QPixmap& backdrop)
{
    backdrop_ = backdrop;
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    painting_ = true;
    emit paint();
    painting_ = false;

    QPainter p(this);
    if (!backdrop_.isNull())
        p.drawPixmap(0, 0, backdrop_);
    if (!surface_.isNull())
        p.drawPixmap(0, 0, surface_);
}

void Canvas::resizeEvent(QResizeEvent*)
{
    graphics();
}
