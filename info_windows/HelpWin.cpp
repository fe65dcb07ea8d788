#include "info_windows/HelpWin.h"

#include "info_windows/HelpText.h"
#include "platform/Focus.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

using info_windows::Style;

HelpWindow::HelpWindow(Style style)
    : QWidget(nullptr, info_windows::windowFlags(style, true))
    , style_(style)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(546, 321);
    setWindowTitle(QStringLiteral("Help"));
}

void HelpWindow::open()
{
    EditField1 = new QTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(20, 14, 506, 266);
    EditField1->setReadOnly(true);
    EditField1->setAcceptRichText(false);
    EditField1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EditField1->setTabChangesFocus(true);
    EditField1->setAttribute(Qt::WA_MacShowFocusRect, false);
    EditField1->setLineWrapMode(QTextEdit::WidgetWidth);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = EditField1->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(255, 255, 255));
        palette.setColor(group, QPalette::Text, QColor(0, 0, 0));
    }
    // The selection is hidden while the window is inactive.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(255, 255, 255));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 0, 0));
    EditField1->setPalette(palette);

    PushButton1 = new QPushButton(QStringLiteral("Close"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(233, 292, 80, 20);
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    setTabOrder(EditField1, PushButton1);

    EditField1_Open();
    move(info_windows::firstPlacement(size()));

    if (style_ == Style::Floating)
        new info_windows::MousePressWatcher(this, [this](QPoint at) { Event_MouseDown(at.x(), at.y()); });
}

void HelpWindow::EditField1_Open()
{
    info_windows::StyledText text(EditField1->document());
    info_windows::buildHelpText(text, style_ == Style::Floating);
    // Building the text leaves the view at its end; the reader starts at the top.
    EditField1->moveCursor(QTextCursor::Start);
    EditField1->verticalScrollBar()->setValue(0);
}

void HelpWindow::PushButton1_Action()
{
    close();
}

bool HelpWindow::Event_MouseDown(int, int)
{
    platform::floatingWindowMouseDown(this);
    return false;
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    closed_ = true;
    event->accept();
}

HelpWin::HelpWin()
    : HelpWindow(Style::Document)
{
    setObjectName(QStringLiteral("HelpWin"));
}

HelpWinFloat::HelpWinFloat()
    : HelpWindow(Style::Floating)
{
    setObjectName(QStringLiteral("HelpWinFloat"));
}
