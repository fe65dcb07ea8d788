#include "info_windows/MessageWin.h"

#include "core/MeterWindowHost.h"
#include "core/globals.h"
#include "window_base/WindowSupport.h"

#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

using window_base::Style;

namespace {

constexpr int designWidth = 290;
constexpr int designHeight = 101;
constexpr int alarmWidth = 340;
constexpr int alarmHeight = 121;
constexpr int labelHeight = 52;

const QString noticeText = QStringLiteral(
    "You must close and restart the program before \"Always on top\" setting will take effect!");

// A canvas that leaves its painting to a handler.
class PaintArea : public QWidget {
public:
    PaintArea(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent)
        , paint_(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        paint_(g);
    }

private:
    std::function<void(QPainter&)> paint_;
};

} // namespace

MessageWindow::MessageWindow(Style style, Purpose purpose)
    : SecondaryWindow(style, {.size = {designWidth, designHeight},
                              .title = QStringLiteral("Restart Required"),
                              .kind = Qt::Dialog})
    , purpose_(purpose)
{
    setWindowModality(Qt::ApplicationModal);

    Canvas1 = new PaintArea(this, [this](QPainter& g) { Canvas1_Paint(g); });
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    // The floating twin's icon sits 8 higher.
    Canvas1->setGeometry(20, style == Style::Floating ? 16 : 24, 32, 32);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    MessageText = new QLabel(noticeText, this);
    MessageText->setObjectName(QStringLiteral("MessageText"));
    MessageText->setGeometry(64, 14, 206, labelHeight);
    MessageText->setTextFormat(Qt::PlainText);
    MessageText->setWordWrap(true);
    MessageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MessageText->setTextInteractionFlags(Qt::NoTextInteraction);
    MessageText->setAutoFillBackground(true);
    window_base::setFont(MessageText, 12, true);
    window_base::setTextColour(MessageText, QColor(0, 0, 0));

    MessageButton = new QPushButton(QStringLiteral("Ok"), this);
    MessageButton->setObjectName(QStringLiteral("MessageButton"));
    MessageButton->setGeometry(120, 68, 50, 20);
    MessageButton->setAutoDefault(false);
    MessageButton->setDefault(false);
    connect(MessageButton, &QPushButton::clicked, this, [this] { MessageButton_Action(); });

    // The core reaches the alarm box only; a restart notice is the setup window's own.
    if (purpose_ == Purpose::Alarm)
        windows::registerMessageBox(this);
}

MessageWindow::~MessageWindow()
{
    windows::unregisterMessageBox(this);
    // A box destroyed during its modal wait still ends the wait.
    if (modalLoop_)
        modalLoop_->quit();
}

void MessageWindow::setButtonCaption(const QString& caption)
{
    MessageButton->setText(caption);
}

void MessageWindow::setMessageText(const QString& text)
{
    // Any line end the caller uses breaks the line.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    MessageText->setText(lines);
    fitText();
}

void MessageWindow::fitText()
{
    // The alarm text, and any text at a larger standard size of the system font, can
    // need more lines than the label holds: then the label and the box grow downwards and the button keeps
    // its place above the bottom edge. A shorter text gives the form's own size back.
    const int extra = std::max(0, MessageText->heightForWidth(MessageText->width()) - labelHeight);
    MessageText->resize(MessageText->width(), labelHeight + extra);
    setFixedSize(width(), formHeight_ + extra);
    MessageButton->move(MessageButton->x(), formButtonTop_ + extra);
}

void MessageWindow::showModal()
{
    // A closed box is on its way out, and a box already waiting keeps its one wait:
    // each wait ends when the box closes, so a second one could only end with it too.
    if (isClosed() || modalLoop_)
        return;
    QPointer<MessageWindow> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    window_base::bringToFront(this);
    if (self && !isClosed())
        loop.exec(QEventLoop::DialogExec);
    if (self)
        modalLoop_ = nullptr;
}

void MessageWindow::closeBox()
{
    if (!isClosed())
        close();
}

void MessageWindow::windowClosing()
{
    windows::unregisterMessageBox(this);
    if (modalLoop_)
        modalLoop_->quit();
}

void MessageWindow::Canvas1_Paint(QPainter& g)
{
    const QIcon caution = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
    g.drawPixmap(1, 1, caution.pixmap(32, 32));
}

void MessageWindow::MessageButton_Action()
{
    QPointer<MessageWindow> self(this);
    if (purpose_ == Purpose::Alarm && globals::m_Alarm)
        globals::Send("C");
    if (self)
        closeBox();
}

void MessageWindow::Event_Open()
{
    if (purpose_ == Purpose::RestartNotice) {
        fitText();
        QWidget* setup = windows::hooks().setupWindow ? windows::hooks().setupWindow() : nullptr;
        centreOn(setup);
        return;
    }
    setFixedSize(alarmWidth, alarmHeight);
    formHeight_ = alarmHeight;
    setWindowTitle(QStringLiteral("SWR ALARM!!"));
    MeterWindowHost* meter = windows::meterWindow();
    centreOn(meter ? meter->window() : nullptr);
    // The button stays centred and 13 above the bottom edge; the text gets the new width.
    MessageButton->move(MessageButton->x() + 25, MessageButton->y() + 20);
    formButtonTop_ = MessageButton->y();
    MessageText->resize(MessageText->width() + 40, MessageText->height());
    fitText();
}

void MessageWindow::centreOn(QWidget* parent)
{
    if (!parent) {
        move(window_base::firstPlacement(size()));
        return;
    }
    parent = parent->window();
    move(window_base::centredCoordinate(parent->x(), parent->width(), width()),
         window_base::centredCoordinate(parent->y(), parent->height(), height()));
}
