#pragma once

#include <QGroupBox>
#include <QPixmap>

#include <array>

// A group box that draws its frame and title once and shows that picture afterwards.
// The readouts and bars inside it change many times a second and are not opaque, so
// every change repaints the box below them; the style's frame drawing (a picture loaded
// by name, the title laid out anew) would otherwise be most of the cost of a reading.
class CachedGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    using DrawnFrom = std::array<qint64, 11>;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap frame_;
    DrawnFrom drawnFrom_{};
};
