#pragma once

#include "info_windows/WindowSupport.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

// The About box. One implementation for both styles; AboutWin and AboutWinFloat only
// choose the style. Its position is remembered in globals::m_aboutLeft/m_aboutTop.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    info_windows::Style windowStyle() const { return style_; }
    bool isClosed() const { return closed_; }

    // Handlers.
    void VersionText_Open();
    void Event_Open();
    void BevelButton1_Action();
    void Event_Close();
    // Floating style only: a press anywhere in the box brings the application to the
    // front and focuses the box. Returns false: the press goes on as usual.
    bool Event_MouseDown(int x, int y);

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
    explicit AboutWindow(info_windows::Style style);
    // Creates the controls and runs the open steps; the accessors call it right after
    // construction.
    void open();
    void closeEvent(QCloseEvent* event) override;

private:
    void fitLabels();

    info_windows::Style style_;
    bool closed_ = false;
};

class AboutWin final : public AboutWindow, public info_windows::OneWindow<AboutWin> {
    Q_OBJECT
    friend class info_windows::OneWindow<AboutWin>;

private:
    AboutWin();
};

class AboutWinFloat final : public AboutWindow, public info_windows::OneWindow<AboutWinFloat> {
    Q_OBJECT
    friend class info_windows::OneWindow<AboutWinFloat>;

private:
    AboutWinFloat();
};
