#pragma once

#include "window_base/SecondaryWindow.h"

class QGroupBox;
class QLabel;
class QPushButton;

// The About box. One implementation for both styles; AboutWin and AboutWinFloat only
// choose the style. Its position is remembered in globals::m_aboutLeft/m_aboutTop.
class AboutWindow : public window_base::SecondaryWindow {
    Q_OBJECT
public:
    // Handlers.
    void VersionText_Open();
    void Event_Open();
    void BevelButton1_Action();
    void Event_Close();

    // Controls. The version label is named StaticText1 in the floating twin.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* VersionText = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QWidget* Canvas1 = nullptr;
    QPushButton* BevelButton1 = nullptr;

protected:
    explicit AboutWindow(window_base::Style style);
    // Creates the controls and runs the open steps; the accessors call it right after
    // construction.
    void open();
    void windowClosing() override { Event_Close(); }

private:
    void fitLabels();
};

class AboutWin final : public window_base::OneOfStyle<AboutWin, AboutWindow, window_base::Style::Document> {
    Q_OBJECT
};

class AboutWinFloat final : public window_base::OneOfStyle<AboutWinFloat, AboutWindow, window_base::Style::Floating> {
    Q_OBJECT
};
