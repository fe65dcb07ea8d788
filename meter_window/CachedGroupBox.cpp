/*
 * Paints the group box from a pixmap that the style redraws only when one of the values it draws
 * from has changed, and otherwise copies just the dirty part of that picture onto the widget.
 */
#include "meter_window/CachedGroupBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>

void CachedGroupBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The pixmap is in device pixels so it stays sharp on dense screens: a 200x100 box at ratio 2
    // gets a 400x200 pixmap.
    const qreal ratio = devicePixelRatio();
    const DrawnFrom from{option.state,       option.features,  option.textAlignment, option.lineWidth,
                         option.midLineWidth, option.subControls, option.activeSubControls, option.textColor,
                         option.text,        option.palette.cacheKey(), font(), option.rect.size(),
                         option.direction,   ratio,            style()};
    // A null pixmap means nothing has been drawn yet, so the first paint always draws.
    if (frame_.isNull() || from != drawnFrom_) {
        frame_ = QPixmap(size() * ratio);
        frame_.setDevicePixelRatio(ratio);
        // Corners outside the frame stay transparent so the parent shows through.
        frame_.fill(Qt::transparent);
        QPainter painter(&frame_);
        // What a painter on the widget itself starts with.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().brush(backgroundRole()));
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        drawnFrom_ = from;
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The source rectangle is scaled because the pixmap is in device pixels: dirty (10,5) 20x20 at
    // ratio 2 reads (20,10) 40x40.
    painter.drawPixmap(dirty, frame_, QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
}
