#include "meter_window/CachedGroupBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>

void CachedGroupBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatio();
    // Everything the style draws the box from; any change draws it anew.
    const qint64 key[6] = {qint64(option.state), qint64(qHash(option.text)), qint64(option.palette.cacheKey()),
                           qint64(qHash(option.fontMetrics.height()) ^ qHash(font().key())),
                           qint64(width()) << 32 | height(), qint64(reinterpret_cast<quintptr>(style())) ^ qint64(ratio * 1000)};
    if (frame_.isNull() || !std::equal(std::begin(key), std::end(key), std::begin(drawnKey_))) {
        frame_ = QPixmap(size() * ratio);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter painter(&frame_);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        std::copy(std::begin(key), std::end(key), std::begin(drawnKey_));
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawPixmap(dirty, frame_, QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
}
