#pragma once

#include "core/Windows.h"
#include "window_base/SecondaryWindow.h"

class QEventLoop;
class QLabel;
class QPainter;
class QPushButton;

// The message box: the restart notice of the setup window and the SWR alarm. One
// implementation for both styles; MessageWin and MessageWinFloat only choose the style.
// Closing the box destroys it; the accessors then create a new one.
class MessageWindow : public window_base::SecondaryWindow, public MessageBoxHost {
    Q_OBJECT
public:
    ~MessageWindow() override;

    // MessageBoxHost
    void setButtonCaption(const QString& caption) override;
    void setMessageText(const QString& text) override;
    void showModal() override;
    bool isShowingModal() const override { return modalLoop_ != nullptr; }
    void closeBox() override;

    // Handlers.
    void Canvas1_Paint(QPainter& g);
    void MessageButton_Action();
    void Event_Open();

    // Controls.
    QWidget* Canvas1 = nullptr;
    QLabel* MessageText = nullptr;
    QPushButton* MessageButton = nullptr;

protected:
    explicit MessageWindow(window_base::Style style);
    void open() { Event_Open(); }
    void windowClosing() override;

private:
    void centreOn(QWidget* parent);
    void fitText();

    // Height of the box and top of the button in the current form, before the text grows them.
    int formHeight_ = 101;
    int formButtonTop_ = 68;
    QEventLoop* modalLoop_ = nullptr;
};

class MessageWin final : public window_base::OneOfStyle<MessageWin, MessageWindow, window_base::Style::Document> {
    Q_OBJECT
};

class MessageWinFloat final
    : public window_base::OneOfStyle<MessageWinFloat, MessageWindow, window_base::Style::Floating> {
    Q_OBJECT
};
