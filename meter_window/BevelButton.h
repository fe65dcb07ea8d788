#pragma once

#include <QPushButton>

// A small push button that also reports the press itself, with where it was and whether
// it was a contextual click (right button, or left button with Control held). It still
// clicks like any button.
class BevelButton : public QPushButton {
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent = nullptr);

signals:
    // Emitted on every press, before the button's own handling; x and y are in the
    // button's coordinates.
    void mouseDown(int x, int y, bool contextual);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
