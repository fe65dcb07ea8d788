#pragma once

#include "window_base/SecondaryWindow.h"

class QPushButton;
class QTextEdit;

// The help window: the styled help text in a read-only text area and a Close button.
// One implementation for both styles; HelpWin and HelpWinFloat only choose the style.
class HelpWindow : public window_base::SecondaryWindow {
    Q_OBJECT
public:
    // Handlers.
    void EditField1_Open();
    void PushButton1_Action();

    // Controls.
    QTextEdit* EditField1 = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    explicit HelpWindow(window_base::Style style);
    void open();
};

class HelpWin final : public window_base::OneOfStyle<HelpWin, HelpWindow, window_base::Style::Document> {
    Q_OBJECT
};

class HelpWinFloat final : public window_base::OneOfStyle<HelpWinFloat, HelpWindow, window_base::Style::Floating> {
    Q_OBJECT
};
