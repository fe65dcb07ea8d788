#pragma once

#include "info_windows/WindowSupport.h"

#include <QWidget>

class QPushButton;
class QTextEdit;

// The help window: the styled help text in a read-only text area and a Close button.
// One implementation for both styles; HelpWin and HelpWinFloat only choose the style.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    info_windows::Style windowStyle() const { return style_; }
    bool isClosed() const { return closed_; }

    // Handlers.
    void EditField1_Open();
    void PushButton1_Action();
    // Floating style only: a press anywhere in the window brings the application to the
    // front and focuses the window. Returns false: the press goes on as usual.
    bool Event_MouseDown(int x, int y);

    // Controls.
    QTextEdit* EditField1 = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    explicit HelpWindow(info_windows::Style style);
    void open();
    void closeEvent(QCloseEvent* event) override;

private:
    info_windows::Style style_;
    bool closed_ = false;
};

class HelpWin final : public HelpWindow, public info_windows::OneWindow<HelpWin> {
    Q_OBJECT
    friend class info_windows::OneWindow<HelpWin>;

private:
    HelpWin();
};

class HelpWinFloat final : public HelpWindow, public info_windows::OneWindow<HelpWinFloat> {
    Q_OBJECT
    friend class info_windows::OneWindow<HelpWinFloat>;

private:
    HelpWinFloat();
};
