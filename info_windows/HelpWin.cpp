/*
 * Shows the help text in a read-only, scrollable text area with a Close button below it. open
 * creates both controls, fills the text through buildHelpText with the twin matching the window's
 * floating state, and then places the window.
 */
#include "info_windows/HelpWin.h"

#include "info_windows/HelpText.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

using window_base::Style;

HelpWindow::HelpWindow(Style style)
    : SecondaryWindow(style, {.size = {546, 321}, .title = QStringLiteral("Help"), .minimiseButton = true})
{
}

void HelpWindow::open()
{
    EditField1 = new QTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(20, 14, 506, 266);
    EditField1->setReadOnly(true);
    EditField1->setAcceptRichText(false);
    // The text can be selected by mouse or keyboard but not edited.
    EditField1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EditField1->setTabChangesFocus(true);
    EditField1->setAttribute(Qt::WA_MacShowFocusRect, false);
    EditField1->setLineWrapMode(QTextEdit::WidgetWidth);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = EditField1->palette();
    // White background and black text in every colour group keep the area looking the same whether
    // the window is active, inactive or disabled.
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
    // setTabChangesFocus keeps Tab from being typed into the area, so Tab moves on to the button.
    setTabOrder(EditField1, PushButton1);

    EditField1_Open();
    move(window_base::firstPlacement(size()));
    followMouseDown();
}

void HelpWindow::EditField1_Open()
{
    info_windows::StyledText text(EditField1->document());
    // isFloating picks the twin whose text has no A row.
    info_windows::buildHelpText(text, isFloating());
    // Building the text leaves the view at its end; the reader starts at the top.
    EditField1->moveCursor(QTextCursor::Start);
    EditField1->verticalScrollBar()->setValue(0);
}

void HelpWindow::PushButton1_Action()
{
    close();
}
