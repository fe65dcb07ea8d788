#pragma once

#include "core/Windows.h"
#include "window_base/SecondaryWindow.h"

class QEventLoop;
class QLabel;
class QPainter;
class QPushButton;

// The message box: the restart notice of the setup window and the SWR alarm. One
// implementation for both styles; MessageWin and MessageWinFloat only choose the style.
// Each box serves one purpose, fixed when it is made: the accessors give the alarm box,
// and every restart notice is a box of its own, so acknowledging a notice can never clear
// the meter's alarm. Closing a box destroys it; the accessors then create a new one.
class MessageWindow : public window_base::SecondaryWindow, public MessageBoxHost {
    Q_OBJECT
public:
    enum class Purpose { Alarm, RestartNotice };

    ~MessageWindow() override;

    Purpose purpose() const { return purpose_; }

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
    MessageWindow(window_base::Style style, Purpose purpose = Purpose::Alarm);
    void open() { Event_Open(); }
    void windowClosing() override;

private:
    void centreOn(QWidget* parent);
    void fitText();

    const Purpose purpose_;
    // Height of the box and top of the button in the current form, before the text grows them.
    int formHeight_ = 101;
    int formButtonTop_ = 68;
    QEventLoop* modalLoop_ = nullptr;
};

class MessageWin final : public window_base::OneOfStyle<MessageWin, MessageWindow, window_base::Style::Document> {
    Q_OBJECT
public:
    using OneOfStyle::OneOfStyle;
    // A new restart notice, laid out and placed; the caller shows it.
    static MessageWin* createRestartNotice() { return createAnother(Purpose::RestartNotice); }
};

class MessageWinFloat final
    : public window_base::OneOfStyle<MessageWinFloat, MessageWindow, window_base::Style::Floating> {
    Q_OBJECT
public:
    using OneOfStyle::OneOfStyle;
    // A new restart notice, laid out and placed; the caller shows it.
    static MessageWinFloat* createRestartNotice() { return createAnother(Purpose::RestartNotice); }
};
