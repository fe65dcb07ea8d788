#pragma once

#include "core/Windows.h"
#include "info_windows/WindowSupport.h"

#include <QWidget>

class QEventLoop;
class QLabel;
class QPainter;
class QPushButton;

// The message box: the restart notice of the setup window and the SWR alarm. One
// implementation for both styles; MessageWin and MessageWinFloat only choose the style.
// Each box serves one purpose, fixed when it is made: the accessors give the alarm box,
// and every restart notice is a box of its own, so acknowledging a notice can never clear
// the meter's alarm. Closing a box destroys it; the accessors then create a new one.
class MessageWindow : public QWidget, public MessageBoxHost {
    Q_OBJECT
public:
    enum class Purpose { Alarm, RestartNotice };

    ~MessageWindow() override;

    Purpose purpose() const { return purpose_; }

    info_windows::Style windowStyle() const { return style_; }
    // True once the box has been closed; it is then waiting to be destroyed.
    bool isClosed() const { return closed_; }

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
    MessageWindow(info_windows::Style style, Purpose purpose);
    void open() { Event_Open(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void centreOn(QWidget* parent);
    void fitText();

    info_windows::Style style_;
    Purpose purpose_;
    bool closed_ = false;
    // Height of the box and top of the button in the current form, before the text grows them.
    int formHeight_ = 101;
    int formButtonTop_ = 68;
    QEventLoop* modalLoop_ = nullptr;
};

class MessageWin final : public MessageWindow, public info_windows::OneWindow<MessageWin> {
    Q_OBJECT
    friend class info_windows::OneWindow<MessageWin>;

public:
    // A new restart notice, laid out and placed; the caller shows it.
    static MessageWin* createRestartNotice();

private:
    explicit MessageWin(Purpose purpose = Purpose::Alarm);
};

class MessageWinFloat final : public MessageWindow, public info_windows::OneWindow<MessageWinFloat> {
    Q_OBJECT
    friend class info_windows::OneWindow<MessageWinFloat>;

public:
    // A new restart notice, laid out and placed; the caller shows it.
    static MessageWinFloat* createRestartNotice();

private:
    explicit MessageWinFloat(Purpose purpose = Purpose::Alarm);
};
