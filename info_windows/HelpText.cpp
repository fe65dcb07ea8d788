/*
 * Builds the help window's text as plain text and then styles it through StyledText, which
 * addresses a QTextDocument by character position and by paragraph number (its blocks). helpText
 * joins the port hint, the keyboard command table and the networking instructions. buildHelpText
 * sets that text first and then styles fixed positions and paragraph numbers. Those numbers follow
 * the exact line layout, and the Twin values hold the ones that move when the A row is left out.
 */
#include "info_windows/HelpText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace info_windows {

namespace {

const QString endOfLine = QStringLiteral("\n");
const QString hyphens(19, u'-');

struct KeyRow {
    char key;
    const char* name;
};

// The keys the meter window takes, in the order shown.
constexpr KeyRow keyRows[] = {
    {'A', "  =   ALARM"},        {'S', "  =   SETUP"},   {'D', "  =   DROP"},    {'P', "  =   POWER"},
    {'E', "  =   PEAK"},         {'C', "  =   DECAY"},   {'L', "  =   LED"},     {'O', "  =   SENSOR"},
    {'0', "  =   RANGE AUTO"},   {'1', "  =   RANGE 1"}, {'2', "  =   RANGE 2"}, {'3', "  =   RANGE 3"},
    {'+', "  =   CALIBRATE UP"}, {'-', "  =   CALIBRATE DOWN"},
};

// The pieces are appended with no separator, so the whole section is one paragraph, and the spaces
// at the pieces' edges keep the words apart.
const char* const networking[] = {
    "The Vexlo can be monitored and controlled remotely over a network. The computer attached to the Vexlo "
    "becomes the SERVER ",
    "and the remote computer becomes the CLIENT. Once the CLIENT is connected to the SERVER, the CLIENT "
    "appears to be connected directly to the Vexlo. All data from the Vexlo is passed on to the CLIENT ",
    " and all commands from the CLIENT are passed on to the Vexlo. The CLIENT can be any computer on your "
    "local network. It is possible",
    " to connect over the internet. I have not tried.  But it should work. ",
    " Setup is very simple. Get the SERVER working first by clicking SETUP.  Click the NETWORK checkbox, then "
    "click the SERVER radiobutton ",
    " and enter a PORT for the SERVER to listen to. The default is port 2001. It seems to work fine for me. "
    "When finished, click the APPLY button. ",
    " Now  launch the Vexlo application on the remote computer. Click SETUP, the NETWORK checkbox and the "
    "CLIENT radiobutton. ",
    " Enter the IP address of the SERVER computer and the PORT (2001) the SERVER is listening on. When "
    "finished, click the APPLY button. ",
    " The CLIENT should connect to the SERVER and establish communications.  Both CLIENT and SERVER can now "
    "be used to monitor and control the Vexlo.",
};

// Where the two twins' styling differs: the missing A row shifts the rows up by one.
struct Twin {
    // Whether the A row is included; without it, every later paragraph comes one earlier.
    bool alarmRow;
    int headingRun;   // characters coloured from the heading's first letter
    int rangeRow2;    // paragraph of the key 2's row
    int rangeRow3;    // paragraph of the key 3's row
};
// With the A row at paragraph 9, the key 2 and key 3 rows are paragraphs 19 and 20; the floating
// twin has them at 18 and 19.
constexpr Twin normalTwin{true, 21, 19, 20};
constexpr Twin floatingTwin{false, 18, 18, 19};

// Both ends are clamped to the document's positions. A stretch running past the end is cut at the
// last position, and one starting past it becomes empty.
QTextCursor select(QTextDocument* document, int start, int length)
{
    QTextCursor cursor(document);
    const int last = qMax(0, document->characterCount() - 1);
    cursor.setPosition(qBound(0, start, last));
    cursor.setPosition(qBound(0, start + length, last), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

void StyledText::setText(const QString& text)
{
    // Replaces all text and drops earlier formatting, so all styling has to follow it.
    document_->setPlainText(text);
}

int StyledText::length() const
{
    // The document counts a final paragraph separator that the text does not have.
    return document_->characterCount() - 1;
}

void StyledText::setBold(int start, int length, bool bold)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    select(document_, start, length).mergeCharFormat(format);
}

void StyledText::setTextColor(int start, int length, const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    select(document_, start, length).mergeCharFormat(format);
}

void StyledText::setFont(int start, int length, const QString& family)
{
    // The help text names its faces "Helvetica" and "Monaco", which platform/Fonts maps
    // onto the faces the application brings; the hint keeps the command table
    // monospace should the monospace face be missing.
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    if (family == QLatin1String("Monaco"))
        format.setFontStyleHint(QFont::TypeWriter);
    select(document_, start, length).mergeCharFormat(format);
}

void StyledText::setCentred(int paragraph)
{
    const QTextBlock block = document_->findBlockByNumber(paragraph);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(format);
}

int StyledText::paragraphStart(int paragraph) const
{
    const QTextBlock block = document_->findBlockByNumber(paragraph);
    // A paragraph past the end gives the end of the text, so a stretch starting there is empty.
    return block.isValid() ? block.position() : length();
}

int StyledText::paragraphLength(int paragraph) const
{
    const QTextBlock block = document_->findBlockByNumber(paragraph);
    // A block's length counts its separator, which is taken off here; a missing paragraph gives 0.
    return block.isValid() ? block.length() - 1 : 0;
}

QString helpText(bool withAlarmRow)
{
    // The leading line end makes paragraph 0 empty, so the first sentence is paragraph 1 and
    // starts at position 1. The blank paragraphs put the Keyboard Commands heading at paragraph 7
    // and the first key row at 9.
    QString text = endOfLine;
    text += QStringLiteral("Click SETUP to select serial port connected to Vexlo.") + endOfLine + endOfLine;
    text += QStringLiteral("The rest should be self-explanatory.") + endOfLine + endOfLine;
    text += hyphens + endOfLine + endOfLine;
    text += QStringLiteral("Keyboard Commands") + endOfLine + endOfLine;
    for (const KeyRow& row : keyRows) {
        if (row.key == 'A' && !withAlarmRow)
            continue;
        // Each row is 24 spaces, then the key in double quotes, then its name.
        text += QString(24, u' ') + u'"' + QLatin1Char(row.key) + u'"' + QLatin1String(row.name) + endOfLine;
    }
    text += hyphens + endOfLine + endOfLine;
    text += QStringLiteral("Networking") + endOfLine + endOfLine;
    for (const char* piece : networking)
        text += QLatin1String(piece);
    return text;
}

void buildHelpText(StyledText& text, bool floating)
{
    const Twin& twin = floating ? floatingTwin : normalTwin;
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);

    text.setText(helpText(twin.alarmRow));

    // "SETUP" of the first sentence, which always starts at position 1.
    text.setBold(7, 5, true);
    text.setTextColor(7, 5, red);
    // From paragraph 7, a run of 18 covers the 17-letter heading and its line end. The normal
    // twin's 21 runs three characters further, over the blank paragraph and into the first row.
    text.setTextColor(text.paragraphStart(7), twin.headingRun, blue);
    // Only family and weight are merged, so the red and blue set above stay.
    text.setFont(0, text.length(), QStringLiteral("Helvetica"));
    text.setBold(0, text.length(), true);
    for (int paragraph = 1; paragraph <= 4; ++paragraph)
        text.setCentred(paragraph);
    text.setCentred(twin.rangeRow2);
    text.setCentred(twin.rangeRow3);
    // The +1 takes in the row's line end.
    text.setTextColor(text.paragraphStart(twin.rangeRow3), text.paragraphLength(twin.rangeRow3) + 1, blue);
    const int monacoStart = text.paragraphStart(5);
    // The Monaco run goes from the first hyphen line (paragraph 5) to the end of paragraph 16's
    // text. That is the O row in the normal twin and the 0 row in the floating one.
    text.setFont(monacoStart, text.paragraphEnd(16) - monacoStart, QStringLiteral("Monaco"));
}

} // namespace info_windows
