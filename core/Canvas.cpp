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

namespace {
bool everyPixelOpaque(const QPixmap& picture)
{
    if (!picture.hasAlphaChannel())
        return !picture.isNull();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}
} // namespace

void Canvas::setBackdrop(const QPixmap& backdrop)
{
    backdrop_ = backdrop;
    backdropOpaque_ = everyPixelOpaque(backdrop);
    updateOpaqueness();
    update();
}

// A backdrop that covers the canvas with opaque pixels hides whatever lies below, so the
// window need not paint the parent there first: a bar's repaint costs only itself.
void Canvas::updateOpaqueness()
{
    const QSize covered = backdrop_.deviceIndependentSize().toSize();
    setAttribute(Qt::WA_OpaquePaintEvent,
                 backdropOpaque_ && covered.width() >= width() && covered.height() >= height());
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
    updateOpaqueness();
    graphics();
}
