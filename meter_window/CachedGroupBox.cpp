#include "meter_window/CachedGroupBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <iterator>

namespace {

// Everything the style draws a group box from.
CachedGroupBox::DrawnFrom drawnFrom(const QStyleOptionGroupBox& option, const QWidget& box)
{
    return {qint64(option.state),
            qint64(option.features) << 32 | qint64(option.textAlignment),
            qint64(option.lineWidth) << 32 | option.midLineWidth,
            qint64(option.subControls) << 32 | qint64(option.activeSubControls),
            qint64(option.textColor.rgba64()),
            qint64(qHash(option.text)),
            qint64(option.palette.cacheKey()),
            qint64(qHash(box.font().key())),
            qint64(option.rect.width()) << 32 | option.rect.height(),
            qint64(option.direction) << 32 | qint64(box.devicePixelRatio() * 1000),
            qint64(reinterpret_cast<quintptr>(box.style()))};
}

} // namespace

void CachedGroupBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const DrawnFrom key = drawnFrom(option, *this);
    const qreal ratio = devicePixelRatio();
    if (frame_.isNull() || key != drawnFrom_) {
        frame_ = QPixmap(size() * ratio);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter painter(&frame_);
        // What a painter on the widget itself starts with.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().brush(backgroundRole()));
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        drawnFrom_ = key;
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawPixmap(dirty, frame_, QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
}
