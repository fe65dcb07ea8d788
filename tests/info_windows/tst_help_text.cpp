// The help text and its styling, checked against the text and runs as the help window
// is meant to show them.

#include "InfoWindowsFixture.h"

#include "info_windows/HelpText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

const QString hyphens(19, u'-');

// 24 blanks, the quoted key, then the name: keyRow('S', "  =   SETUP") is 24 + 3 + 11 = 38
// characters.
QString keyRow(QChar key, const char* name)
{
    return QString(24, u' ') + u'"' + key + u'"' + QLatin1String(name);
}

// Compared character for character, so its doubled blanks must stay as they are.
const QString networking = QStringLiteral(
    "The Vexlo can be monitored and controlled remotely over a network. The computer attached to the Vexlo becomes "
    "the SERVER and the remote computer becomes the CLIENT. Once the CLIENT is connected to the SERVER, the CLIENT "
    "appears to be connected directly to the Vexlo. All data from the Vexlo is passed on to the CLIENT  and all "
    "commands from the CLIENT are passed on to the Vexlo. The CLIENT can be any computer on your local network. It "
    "is possible to connect over the internet. I have not tried.  But it should work.  Setup is very simple. Get "
    "the SERVER working first by clicking SETUP.  Click the NETWORK checkbox, then click the SERVER radiobutton  "
    "and enter a PORT for the SERVER to listen to. The default is port 2001. It seems to work fine for me. When "
    "finished, click the APPLY button.  Now  launch the Vexlo application on the remote computer. Click SETUP, the "
    "NETWORK checkbox and the CLIENT radiobutton.  Enter the IP address of the SERVER computer and the PORT (2001) "
    "the SERVER is listening on. When finished, click the APPLY button.  The CLIENT should connect to the SERVER and "
    "establish communications.  Both CLIENT and SERVER can now be used to monitor and control the Vexlo.");

// The normal text has 9 leading paragraphs, the alarm row, 13 key rows and 5 closing paragraphs,
// 28 in all; the floating text drops the alarm row, leaving 27.
QStringList paragraphs(bool withAlarmRow)
{
    QStringList p{QString(),
                  QStringLiteral("Click SETUP to select serial port connected to Vexlo."),
                  QString(),
                  QStringLiteral("The rest should be self-explanatory."),
                  QString(),
                  hyphens,
                  QString(),
                  QStringLiteral("Keyboard Commands"),
                  QString()};
    if (withAlarmRow)
        p << keyRow(u'A', "  =   ALARM");
    p << keyRow(u'S', "  =   SETUP") << keyRow(u'D', "  =   DROP") << keyRow(u'P', "  =   POWER")
      << keyRow(u'E', "  =   PEAK") << keyRow(u'C', "  =   DECAY") << keyRow(u'L', "  =   LED")
      << keyRow(u'O', "  =   SENSOR") << keyRow(u'0', "  =   RANGE AUTO") << keyRow(u'1', "  =   RANGE 1")
      << keyRow(u'2', "  =   RANGE 2") << keyRow(u'3', "  =   RANGE 3") << keyRow(u'+', "  =   CALIBRATE UP")
      << keyRow(u'-', "  =   CALIBRATE DOWN");
    p << hyphens << QString() << QStringLiteral("Networking") << QString() << networking;
    return p;
}

// The look of one character.
struct Look {
    bool bold;
    QString family;
    QColor colour;
};

struct Char {
    int paragraph;
    int column;
    Look look;
};

// Every character of the document (line ends left out) with its look.
QList<Char> characters(QTextDocument& document)
{
    QList<Char> chars;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            const QBrush brush = format.foreground();
            Look look{format.fontWeight() == QFont::Bold, families.value(0),
                      brush.style() == Qt::NoBrush ? QColor(0, 0, 0) : brush.color()};
            for (int i = 0; i < fragment.length(); ++i)
                chars << Char{block.blockNumber(), fragment.position() + i - block.position(), look};
        }
    }
    return chars;
}

} // namespace

class TestHelpText : public QObject {
    Q_OBJECT
private slots:
    void textAndParagraphs_data();
    void textAndParagraphs();
    void styledRuns_data();
    void styledRuns();
};

void TestHelpText::textAndParagraphs_data()
{
    QTest::addColumn<bool>("floating");
    QTest::newRow("normal") << false;
    QTest::newRow("floating") << true;
}

// Both tests run over the same two rows, normal and floating.
void TestHelpText::styledRuns_data()
{
    textAndParagraphs_data();
}

void TestHelpText::textAndParagraphs()
{
    QFETCH(bool, floating);
    QTextDocument document;
    info_windows::StyledText text(&document);
    info_windows::buildHelpText(text, floating);

    const QStringList expected = paragraphs(!floating);
    QCOMPARE(expected.size(), floating ? 27 : 28);
    QCOMPARE(document.blockCount(), expected.size());
    for (int n = 0; n < expected.size(); ++n)
        QCOMPARE(document.findBlockByNumber(n).text(), expected[n]);
    QCOMPARE(document.toPlainText(), expected.join(u'\n'));
    QVERIFY(document.toPlainText().endsWith(QLatin1String("control the Vexlo.")));

    // Positions count one character per line end.
    QCOMPARE(text.length(), int(expected.join(u'\n').size()));
    // "Click SETUP to select serial port connected to Vexlo." is 53 characters.
    QCOMPARE(text.paragraphLength(1), 53);
    // Paragraphs 0 to 6 are 0 + 53 + 0 + 36 + 0 + 19 + 0 = 108 characters, plus 7 line ends, which
    // gives 115.
    QCOMPARE(text.paragraphStart(7), 115);
    // Block 1 starts at position 1, so position 7 is column 6, where "SETUP" begins after "Click
    // ".
    QCOMPARE(document.characterAt(7), QChar(u'S'));
    // The floating text lacks the 38-character alarm row and its line end, which is 39 characters.
    QCOMPARE(text.length(), floating ? 1928 - 39 : 1928);
    // Row lengths, and the row of S is 38 long.
    QCOMPARE(text.paragraphLength(floating ? 9 : 10), 38);
    // Paragraph 22 of the normal text is the CALIBRATE DOWN row: 24 + 3 + 20 = 47.
    QCOMPARE(text.paragraphLength(floating ? 21 : 22), 47);
}

void TestHelpText::styledRuns()
{
    QFETCH(bool, floating);
    QTextDocument document;
    info_windows::StyledText text(&document);
    info_windows::buildHelpText(text, floating);

    const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255);
    // Without the alarm row, every key row of the floating text sits one paragraph earlier.
    const int shift = floating ? -1 : 0;
    // Paragraphs 19 and 20 hold the keys 2 and 3 in the normal text; the last two lines of this
    // test check that.
    const int row2 = 19 + shift, row3 = 20 + shift;
    // Monaco runs from the first hyphen line through paragraph 16: the row of O in the
    // normal text, the row of 0 in the floating one.
    auto monaco = [&](int paragraph) { return paragraph >= 5 && paragraph <= 16; };

    // Each character appears once, and only the line ends between blocks are left out.
    const QList<Char> chars = characters(document);
    QCOMPARE(chars.size(), text.length() - (document.blockCount() - 1));
    for (const Char& c : chars) {
        const QString where = QStringLiteral("paragraph %1 column %2").arg(c.paragraph).arg(c.column);
        QColor colour = black;
        if (c.paragraph == 1 && c.column >= 6 && c.column <= 10)
            colour = red; // "SETUP", positions 7 to 11
        else if (c.paragraph == 7)
            colour = blue; // the heading
        else if (!floating && c.paragraph == 9 && c.column < 2)
            colour = blue; // the first two blanks of the first row, inside the 21 characters
        else if (c.paragraph == row3)
            colour = blue;
        // Every character of the help text is bold, whatever its colour or font.
        QVERIFY2(c.look.bold, qPrintable(where));
        QVERIFY2(c.look.colour == colour, qPrintable(where + QStringLiteral(" colour ") + c.look.colour.name()));
        QVERIFY2(c.look.family == (monaco(c.paragraph) ? QLatin1String("Monaco") : QLatin1String("Helvetica")),
                 qPrintable(where + QStringLiteral(" font ") + c.look.family));
    }

    // By key row: which rows are in Monaco, centred, blue.
    const QString monacoKeys = floating ? QStringLiteral("SDPECLO0") : QStringLiteral("ASDPECLO");
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int n = block.blockNumber();
        // Paragraphs 1 to 4 and the rows of keys 2 and 3 are centred, and every other block is
        // left-aligned.
        const bool centred = (n >= 1 && n <= 4) || n == row2 || n == row3;
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 centred ? Qt::AlignHCenter : Qt::AlignLeft);
        // A key row is recognised by its 24 leading blanks and a quote; the key itself is at
        // column 25.
        if (block.text().startsWith(QString(24, u' ') + u'"')) {
            const QChar key = block.text().at(25);
            QCOMPARE(monaco(n), monacoKeys.contains(key));
            QCOMPARE(centred, key == u'2' || key == u'3');
        }
    }
    // This ties the shifted row numbers to the keys actually found there.
    QCOMPARE(document.findBlockByNumber(row2).text().at(25), QChar(u'2'));
    QCOMPARE(document.findBlockByNumber(row3).text().at(25), QChar(u'3'));
}

// Returns the number of failed tests, which main adds to the total.
int runHelpTextTests(int argc, char** argv)
{
    TestHelpText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_help_text.moc"
