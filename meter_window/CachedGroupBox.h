#pragma once

#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>

// A group box that draws its frame and title once and shows that picture afterwards.
// The readouts and bars inside it change many times a second and are not opaque, so
// every change repaints the box below them; the style's frame drawing (a picture loaded
// by name, the title laid out anew) would otherwise be most of the cost of a reading.
class CachedGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the style draws the box from: any change draws it anew.
    struct DrawnFrom {
        QStyle::State state;
        QStyleOptionFrame::FrameFeatures features;
        Qt::Alignment textAlignment;
        int lineWidth = 0;
        int midLineWidth = 0;
        QStyle::SubControls subControls;
        QStyle::SubControls activeSubControls;
        QColor textColor;
        QString text;
        qint64 palette = 0; // the palette's cache key
        QFont font;
        QSize size;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qreal ratio = 0;
        const QStyle* style = nullptr;
        bool operator==(const DrawnFrom&) const = default;
    };

    QPixmap frame_;
    DrawnFrom drawnFrom_;
};
