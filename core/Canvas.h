#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

// A canvas with a drawing surface of its own (`graphics()`), which can be drawn into at
// any time, inside or outside a paint. The widget shows the surface; when the window
// system asks for a repaint, `paint` is emitted first so its handler can redraw it.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    // The drawing surface, the size of the canvas. Draw with a QPainter, then call
    // surfaceChanged() so the widget shows it.
    QPixmap& graphics();
    void surfaceChanged();

    // What the surface shows, in its painter's own terms, so that the painter can leave
    // an unchanged picture alone. Resizing the surface forgets it.
    using DrawnState = std::array<std::int64_t, 3>;
    bool shows(const DrawnState& state) const { return drawn_ == state; }
    void setShows(const DrawnState& state) { drawn_ = state; }

    void setBackdrop(const QPixmap& backdrop);
    const QPixmap& backdrop() const { return backdrop_; }

signals:
    void paint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateOpaqueness();

    QPixmap surface_;
    QPixmap backdrop_;
    bool backdropOpaque_ = false;
    bool painting_ = false;
    std::optional<DrawnState> drawn_;
};
