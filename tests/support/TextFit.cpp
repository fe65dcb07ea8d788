#include "TextFit.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace textfit {

namespace {

// One text as drawn, in the window's coordinates.
struct DrawnText {
    QString control; // objectName, with "(index)" for a member of a control array
    QString text;
    QRect ink;          // what it covers; null where it has no place of its own
    int letterGap = 0;  // widest gap between two of its letters
    QString misfit;     // why it does not fit its box; empty when it does
};

// The widgets' own initStyleOption are protected; a pointer to them taken through a
// subclass calls them on any widget of the class.
struct PushButtonOption : QPushButton {
    static constexpr auto init = &PushButtonOption::initStyleOption;
};
struct RadioButtonOption : QRadioButton {
    static constexpr auto init = &RadioButtonOption::initStyleOption;
};
struct CheckBoxOption : QCheckBox {
    static constexpr auto init = &CheckBoxOption::initStyleOption;
};
struct GroupBoxOption : QGroupBox {
    static constexpr auto init = &GroupBoxOption::initStyleOption;
};
struct ComboBoxOption : QComboBox {
    static constexpr auto init = &ComboBoxOption::initStyleOption;
};

// The widest run of empty pixels between two letters of `text`: a gap between two texts
// must be wider than this for a reader to see two words.
int letterGap(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isSpace() || text[i + 1].isSpace())
            continue;
        const QRect a = fm.tightBoundingRect(text.mid(i, 1)).translated(fm.horizontalAdvance(text.left(i)), 0);
        const QRect b = fm.tightBoundingRect(text.mid(i + 1, 1)).translated(fm.horizontalAdvance(text.left(i + 1)), 0);
        widest = std::max(widest, b.left() - a.right() - 1);
    }
    return widest;
}

QString controlName(const QWidget* w)
{
    const QVariant index = w->property("Index");
    return index.isValid() ? QStringLiteral("%1(%2)").arg(w->objectName()).arg(index.toInt()) : w->objectName();
}

QRect inWindow(const QWidget* w, const QWidget* window, const QRect& r)
{
    return r.translated(w->mapTo(window, QPoint()));
}

// A one-line (or wrapped) text drawn in `box` of `w` with `flags`, as QPainter::drawText
// and QStyle::drawItemText place it.
DrawnText place(const QWidget* w, const QWidget* window, const QFont& font, const QString& text, const QRect& box,
                int flags)
{
    const QFontMetrics fm(font);
    DrawnText drawn;
    drawn.control = controlName(w);
    drawn.text = text;
    drawn.letterGap = letterGap(fm, text);

    const QRect needed = fm.boundingRect(box, flags, text);
    QStringList why;
    if (needed.width() > box.width())
        why << QStringLiteral("needs %1 px wide, has %2").arg(needed.width()).arg(box.width());
    if (needed.height() > box.height())
        why << QStringLiteral("needs %1 px high, has %2").arg(needed.height()).arg(box.height());
    drawn.misfit = why.join(QLatin1String(", "));

    const bool oneLine = !(flags & Qt::TextWordWrap) && !text.contains(u'\n');
    const QRect ink = oneLine ? fm.tightBoundingRect(text).translated(needed.left(), needed.top() + fm.ascent())
                              : needed;
    drawn.ink = inWindow(w, window, ink);
    return drawn;
}

void addLabel(QList<DrawnText>& out, const QLabel* label, const QWidget* window)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // As QLabel::paintEvent lays out its text.
    QRect box = label->contentsRect();
    const int margin = label->margin();
    box.adjust(margin, margin, -margin, -margin);
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(u'x') / 2;
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            box.setLeft(box.left() + indent);
        if (align & Qt::AlignRight)
            box.setRight(box.right() - indent);
        if (align & Qt::AlignTop)
            box.setTop(box.top() + indent);
        if (align & Qt::AlignBottom)
            box.setBottom(box.bottom() - indent);
    }
    const int flags = int(align) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    out << place(label, window, label->font(), label->text(), box, flags);
}

void addButton(QList<DrawnText>& out, QAbstractButton* button, const QWidget* window)
{
    if (button->text().isEmpty())
        return;
    QStyle* style = button->style();
    QStyleOptionButton option;
    QRect box;
    int flags = Qt::TextShowMnemonic;
    if (auto* radio = qobject_cast<QRadioButton*>(button)) {
        (radio->*RadioButtonOption::init)(&option);
        box = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        flags |= Qt::AlignLeft | Qt::AlignVCenter;
    } else if (auto* check = qobject_cast<QCheckBox*>(button)) {
        (check->*CheckBoxOption::init)(&option);
        box = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        flags |= Qt::AlignLeft | Qt::AlignVCenter;
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        (push->*PushButtonOption::init)(&option);
        box = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        flags |= Qt::AlignCenter;
    } else {
        return;
    }
    out << place(button, window, button->font(), button->text(), box, flags);
}

void addGroupBox(QList<DrawnText>& out, QGroupBox* group, const QWidget* window)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    (group->*GroupBoxOption::init)(&option);
    const QRect box = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    DrawnText drawn = place(group, window, group->font(), group->title(), box,
                            Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter);
    if (drawn.misfit.isEmpty() && !group->rect().contains(box))
        drawn.misfit = QStringLiteral("title runs out of the group box");
    out << drawn;
}

void addComboBox(QList<DrawnText>& out, QComboBox* combo, const QWidget* window)
{
    QStyleOptionComboBox option;
    (combo->*ComboBoxOption::init)(&option);
    const QRect box = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // Any item can be the one shown.
    for (int i = 0; i < combo->count(); ++i) {
        DrawnText drawn = place(combo, window, combo->font(), combo->itemText(i), box, Qt::AlignLeft | Qt::AlignVCenter);
        drawn.ink = QRect(); // the items take turns in one place
        if (!drawn.misfit.isEmpty())
            out << drawn;
    }
}

// A styled text area scrolls, so only its lines must fit its width; a row in a
// fixed-pitch face is a row of a table and must not wrap.
void addTextEdit(QList<DrawnText>& out, QTextEdit* edit, const QWidget* window)
{
    QTextDocument* document = edit->document();
    document->documentLayout()->documentSize(); // lays out the whole text
    const qreal width = document->textWidth() > 0 ? document->textWidth() : edit->viewport()->width();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || block.text().isEmpty())
            continue;
        bool fixedPitch = false;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fixedPitch = fixedPitch || QFontInfo(it.fragment().charFormat().font()).fixedPitch();
        QString why;
        if (fixedPitch && layout->lineCount() > 1)
            why = QStringLiteral("row in a fixed-pitch face wraps onto %1 lines").arg(layout->lineCount());
        for (int i = 0; why.isEmpty() && i < layout->lineCount(); ++i) {
            if (layout->lineAt(i).naturalTextWidth() > width + 0.5)
                why = QStringLiteral("a line needs %1 px, has %2").arg(layout->lineAt(i).naturalTextWidth()).arg(width);
        }
        if (why.isEmpty())
            continue;
        DrawnText drawn;
        drawn.control = controlName(edit);
        drawn.text = block.text();
        drawn.misfit = why;
        out << drawn;
    }
}

// Empty pixels between two ranges [a0, a1] and [b0, b1]; negative when they overlap.
int gap(int a0, int a1, int b0, int b1)
{
    return std::max(b0 - a1, a0 - b1) - 1;
}

// Every text that `window` and its visible controls draw.
QList<DrawnText> drawnTexts(QWidget* window)
{
    QList<DrawnText> out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            addLabel(out, label, window);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            addButton(out, button, window);
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            addGroupBox(out, group, window);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            addComboBox(out, combo, window);
        else if (auto* edit = qobject_cast<QTextEdit*>(w))
            addTextEdit(out, edit, window);
    }
    return out;
}

} // namespace

QStringList offenders(QWidget* window)
{
    const QList<DrawnText> texts = drawnTexts(window);
    QStringList found;
    auto offender = [&found](const DrawnText& t, const QString& why) {
        found << QStringLiteral("%1 \"%2\": %3").arg(t.control, t.text, why);
    };
    for (const DrawnText& t : texts) {
        if (!t.misfit.isEmpty())
            offender(t, t.misfit);
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const DrawnText& a = texts[i];
            const DrawnText& b = texts[j];
            if (a.ink.isNull() || b.ink.isNull())
                continue;
            const int across = gap(a.ink.left(), a.ink.right(), b.ink.left(), b.ink.right());
            const int down = gap(a.ink.top(), a.ink.bottom(), b.ink.top(), b.ink.bottom());
            if (down >= 1)
                continue; // one above the other
            const int letters = std::max(a.letterGap, b.letterGap);
            if (across <= letters) {
                offender(a, QStringLiteral("%1 px from %2 \"%3\", no wider than between letters within them (%4 px)")
                                .arg(across)
                                .arg(b.control, b.text)
                                .arg(letters));
            }
        }
    }
    return found;
}

} // namespace textfit
