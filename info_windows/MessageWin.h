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
// Closing the box destroys it; the accessors then create a new one.
class MessageWindow : public QWidget, public MessageBoxHost {
    Q_OBJECT
public:
    ~MessageWindow() override;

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
    explicit MessageWindow(info_windows::Style style);
    void open() { Event_Open(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void centreOn(QWidget* parent);
    void fitText();

    info_windows::Style style_;
    bool closed_ = false;
    // Height of the box and top of the button in the current form, before the text grows them.
    int formHeight_ = 101;
    int formButtonTop_ = 68;
    QEventLoop* modalLoop_ = nullptr;
};

class MessageWin final : public MessageWindow, public info_windows::OneWindow<MessageWin> {
    Q_OBJECT
    friend class info_windows::OneWindow<MessageWin>;

private:
    MessageWin();
};

class MessageWinFloat final : public MessageWindow, public info_windows::OneWindow<MessageWinFloat> {
    Q_OBJECT
    friend class info_windows::OneWindow<MessageWinFloat>;

private:
    MessageWinFloat();
};
