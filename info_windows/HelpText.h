#pragma once

// The help window's text: how to choose the port, the keyboard commands and the
// network instructions, with its styling.

#include <QColor>
#include <QString>

class QTextDocument;

namespace info_windows {

// The styled text operations the help text is built with, on a QTextDocument whose
// paragraphs are its blocks. Stretches are a start position and a length.
class StyledText {
public:
    explicit StyledText(QTextDocument* document) : document_(document) {}

    void setText(const QString& text);
    int length() const;
    void setBold(int start, int length, bool bold);
    void setTextColor(int start, int length, const QColor& colour);
    void setFont(int start, int length, const QString& family);
    void setCentred(int paragraph);
    int paragraphStart(int paragraph) const;
    int paragraphLength(int paragraph) const;
    int paragraphEnd(int paragraph) const { return paragraphStart(paragraph) + paragraphLength(paragraph); }

private:
    QTextDocument* document_;
};

// The help text as plain text, paragraphs separated by '\n'. The floating twin's text
// has no row for the key A.
QString helpText(bool withAlarmRow);

// Sets the help text into `text` and styles it. `floatingTwin` selects the floating
// window's version.
void buildHelpText(StyledText& text, bool floatingTwin);

} // namespace info_windows
