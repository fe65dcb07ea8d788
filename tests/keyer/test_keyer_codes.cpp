// Module uH without a window: frames, the frame assembler, the ControlChannel receiver,
// the LCD blocks and texts, the clock text and the Baudot table, as exact bytes.

#include "KeyerBytes.h"

#include "keyer/KeyerDisplaySettings.h"
#include "keyer/uH.h"

#include "core/globals.h"

#include <QTest>

using uH::Integer;
using uH::UInt8;

namespace {

// Builds the six-slot array that uH::decodeFrame takes, the size of uH::frame, from the first four
// bytes of a hex frame; slots 4 and 5 and any slot the input does not reach stay zero.
std::array<UInt8, 6> frameOf(const QByteArray& bytes)
{
    std::array<UInt8, 6> f{};
    for (int i = 0; i < 4 && i < bytes.size(); ++i)
        f[std::size_t(i)] = UInt8(bytes[i]);
    return f;
}

// The radio bytes gathered so far (no window: nothing hands them on before 64).
QByteArray gatheredRadio()
{
    // Takes radioDataCount bytes from the front of the buffer; init() sets the count back to zero,
    // so each assembly row sees only the radio bytes of its own reads.
    return QByteArray(reinterpret_cast<const char*>(uH::radioDataBuffer.data()), qsizetype(uH::radioDataCount));
}

using Decoded = uH::DecodedFrame;

} // namespace

// Lets DecodedFrame serve as a QTest data column and be fetched with QFETCH; the comparison in
// decoding() then goes through its operator==.
Q_DECLARE_METATYPE(Decoded)

class KeyerCodesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and before each data row, so flagByte, radioDataCount, the
    // frame position and the identification left by one row never reach the next.
    void init()
    {
        uH::resetToStartValues();
        globals::resetToStartValues();
    }

    // Pins the sizes and start values the other tests lean on, then shows that a reset puts back
    // values changed by hand.
    void startValues()
    {
        QCOMPARE(uH::frame.size(), std::size_t(6));
        QCOMPARE(uH::radioDataBuffer.size(), std::size_t(129));
        QCOMPARE(uH::factory.size(), std::size_t(29));
        QVERIFY(std::all_of(uH::frame.begin(), uH::frame.end(), [](UInt8 b) { return b == 0; }));
        QVERIFY(std::all_of(uH::radioDataBuffer.begin(), uH::radioDataBuffer.end(), [](UInt8 b) { return b == 0; }));
        QCOMPARE(uH::radioAggregateTimeout, Integer(20));
        // The same eight bytes that open blockHead in KeyerBytes.h.
        QCOMPARE(uH::microKeyer2Default, QStringLiteral("95 00 40 00 00 20 01 60"));
        QVERIFY(!uH::useRouter && !uH::M2 && !uH::radioParamsSet && !globals::m_uH);
        QCOMPARE(uH::udpMicroKeyerport, Integer(0));
        QCOMPARE(uH::flagByte, UInt8(0));
        QCOMPARE(uH::utcSelection, Integer(0));
        QVERIFY(uH::microKeyer2Line1Message.isEmpty() && uH::microKeyer2Line2Message.isEmpty());

        // A run's changes do not outlive a reset to the start values.
        uH::radioDataCount = 5;
        // A changed factory byte shows that the reset copies factorySettings back, not merely the
        // counters and texts.
        uH::factory[3] = 0x77;
        uH::microKeyer2Line1Message = QStringLiteral("x");
        uH::resetToStartValues();
        QCOMPARE(uH::radioDataCount, Integer(0));
        QCOMPARE(uH::factory, uH::factorySettings);
        QVERIFY(uH::microKeyer2Line1Message.isEmpty());
    }

    // The factory block is the block of the display window's designed values, not zeros.
    void factoryBlockIsTheDesignedSettings()
    {
        // The 29-byte factory array holds the 26-byte settings block at offsets 1 to 26 (13 head
        // bytes, then 13 tail bytes), with zeros at 0, 27 and 28; settingsBlock fed the designed
        // window values must give the same 26 bytes.
        const QByteArray expected = blockHead + designedTail;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(uH::factory.data()) + 1, 26), expected);
        QCOMPARE(uH::factory[0], UInt8(0));
        QCOMPARE(uH::factory[27], UInt8(0));
        QCOMPARE(uH::factory[28], UInt8(0));
        const uH::DesignedDisplaySettings designed;
        QCOMPARE(uH::settingsBlock(designed.contrast(), designed.brightness(), designed.lineFunction(1),
                     designed.lineFunction(2)),
            expected);
    }

    // A radio frame is header 0x28, then 0x80 with the byte's low seven bits, 0x80, then 0x80 with
    // the flags' low seven bits; bit 7 of the byte sets header bit 0x04 and bit 7 of the flags
    // sets 0x01. Example: 0xC1 gives 2C C1 80 80, and flags 0x81 with 0x5A give 29 DA 80 81.
    void radioFrames_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("Z") << 0x5A << 0x00 << hex("28DA8080");
        QTest::newRow(";") << 0x3B << 0x00 << hex("28BB8080");
        QTest::newRow("0xC1") << 0xC1 << 0x00 << hex("2CC18080");
        QTest::newRow("0x80") << 0x80 << 0x00 << hex("2C808080");
        QTest::newRow("flags with bit 7") << 0x5A << 0x81 << hex("29DA8081");
    }

    // appendRadio appends after what the buffer already holds ("ab" is kept) and returns the four
    // bytes it added.
    void radioFrames()
    {
        QFETCH(int, byte);
        QFETCH(int, flags);
        QFETCH(QByteArray, frame);
        uH::flagByte = UInt8(flags);
        QByteArray buffer("ab");
        QCOMPARE(uH::appendRadio(UInt8(byte), buffer), Integer(4));
        QCOMPARE(buffer, "ab" + frame);
    }

    // Each control byte becomes two frames: a flags frame 08 80 80 (0x80 with the flags' low bits,
    // header 0x09 when the flags have bit 7), then header 0x40, plus 0x08 for a middle byte and
    // 0x01 for the byte's bit 7, with the low seven bits in the last byte. Example: 0x80 as a
    // middle byte gives 49 80 80 80.
    void controlFramePairs_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("middle");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("pair");
        QTest::newRow("0x7E first") << 0x7E << false << 0 << hex("08808080 408080FE");
        QTest::newRow("0xFE last") << 0xFE << false << 0 << hex("08808080 418080FE");
        QTest::newRow("0x04 middle") << 0x04 << true << 0 << hex("08808080 48808084");
        QTest::newRow("0x80 middle") << 0x80 << true << 0 << hex("08808080 49808080");
        QTest::newRow("flags with bit 7") << 0x01 << false << 0xA0 << hex("098080A0 40808081");
    }

    // Eight bytes per control byte, appended after the existing "x".
    void controlFramePairs()
    {
        QFETCH(int, byte);
        QFETCH(bool, middle);
        QFETCH(int, flags);
        QFETCH(QByteArray, pair);
        uH::flagByte = UInt8(flags);
        QByteArray buffer("x");
        QCOMPARE(uH::appendControl(UInt8(byte), buffer, middle), Integer(8));
        QCOMPARE(buffer, "x" + pair);
    }

    // decodeFrame takes the group position by reference: a header with 0x40 adds one to it, any
    // other header sets it to 0, and a first byte with bit 7 set is no header and leaves it as it
    // was.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Integer>("positionBefore");
        QTest::addColumn<Integer>("positionAfter");
        QTest::addColumn<Decoded>("decoded");
        // DecodedFrame's fields in order: radio byte, flags, control byte, middle mark; each
        // helper leaves the fields it does not name empty.
        const auto radio = [](UInt8 r, std::optional<UInt8> flags = {}) { return Decoded{r, flags, {}, false}; };
        const auto control = [](UInt8 c, bool middle) { return Decoded{{}, {}, c, middle}; };
        // 0x28 lacks 0x40, so position 5 falls back to 0; its 0x08 bit brings the flags byte out
        // of the last frame byte.
        QTest::newRow("radio Z, flags 0") << hex("28DA8080") << Integer(5) << Integer(0) << radio(0x5A, 0x00);
        QTest::newRow("radio with bit 7") << hex("2CC18080") << Integer(0) << Integer(0) << radio(0xC1, 0x00);
        QTest::newRow("radio, no byte 3") << hex("20DA8080") << Integer(0) << Integer(0) << radio(0x5A);
        QTest::newRow("flags 0x20") << hex("088080A0") << Integer(0) << Integer(0) << Decoded{{}, 0x20, {}, false};
        QTest::newRow("flags with bit 7") << hex("098080A0") << Integer(0) << Integer(0) << Decoded{{}, 0xA0, {}, false};
        QTest::newRow("last byte 0xFE") << hex("418080FE") << Integer(0) << Integer(1) << control(0xFE, false);
        QTest::newRow("middle byte 0x04") << hex("48808084") << Integer(0) << Integer(1) << control(0x04, true);
        QTest::newRow("position 1 without 0x08") << hex("40808085") << Integer(0) << Integer(1) << control(0x05, false);
        QTest::newRow("position 0 without 0x08") << hex("00808085") << Integer(3) << Integer(0) << Decoded{};
        // Header 0x68 at position 2: the radio byte is 0xC1 & 0x7F = 0x41, since header bit 0x04
        // is clear, and the 0x85 in the last byte is not read as a control byte there.
        QTest::newRow("position 2: radio only") << hex("68C18085") << Integer(1) << Integer(2) << radio(0x41);
        QTest::newRow("position 3: nothing") << hex("4880809F") << Integer(2) << Integer(3) << Decoded{};
        QTest::newRow("positions without limit") << hex("48808080") << Integer(1000) << Integer(1001) << Decoded{};
        QTest::newRow("second channel ignored") << hex("12808080") << Integer(0) << Integer(0) << Decoded{};
        // 0xA8 has bit 7 set, so nothing is decoded and the position stays 7.
        QTest::newRow("no header: nothing") << hex("A8DA8080") << Integer(7) << Integer(7) << Decoded{};
        // A continuation frame counts up from 0 even though no frame opened the group, and at
        // position 1 it yields a control byte.
        QTest::newRow("continuation with no group start") << hex("40808081") << Integer(0) << Integer(1)
                                                           << control(0x01, false);
    }

    // Checks both what the frame decodes to and where it leaves the group position.
    void decoding()
    {
        QFETCH(QByteArray, frame);
        QFETCH(Integer, positionBefore);
        QFETCH(Integer, positionAfter);
        QFETCH(Decoded, decoded);
        Integer position = positionBefore;
        QCOMPARE(uH::decodeFrame(frameOf(frame), position), decoded);
        QCOMPARE(position, positionAfter);
    }

    // Bytes read in pieces, out of step: each frame is a header and the three data bytes
    // right after it.
    void assembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QByteArray>("radio");
        QTest::addColumn<Integer>("byteOrderAfter");
        // byteOrderinFrame counts the bytes of the current frame taken so far: 4 after a whole
        // frame, 3 after a header and two data bytes, 0 when nothing came.
        QTest::newRow("one frame") << QList{hex("28DA8080")} << QByteArray("Z") << Integer(4);
        QTest::newRow("split over reads") << QList{hex("28DA"), hex("80"), hex("80")} << QByteArray("Z") << Integer(4);
        // A new header starts a fresh frame, so the unfinished 28 C1 80 yields no radio byte.
        QTest::newRow("header in the middle") << QList{hex("28C180"), hex("28DA8080")} << QByteArray("Z") << Integer(4);
        QTest::newRow("two headers") << QList{hex("2828DA8080")} << QByteArray("Z") << Integer(4);
        QTest::newRow("surplus data bytes dropped") << QList{hex("28DA8080C1C1"), hex("28BB8080")} << QByteArray("Z;")
                                                    << Integer(4);
        // The first four bytes all carry bit 7 and decode to nothing, the same as the headerless
        // row in the decoding data; only the ";" frame gives radio.
        QTest::newRow("data bytes before any header") << QList{hex("A8DA8080DADA"), hex("28BB8080")} << QByteArray(";")
                                                      << Integer(4);
        QTest::newRow("unfinished frame") << QList{hex("28DA80")} << QByteArray() << Integer(3);
        QTest::newRow("empty read") << QList{QByteArray()} << QByteArray() << Integer(0);
    }

    // Reads go in one after another, so a frame split across them is joined before it is decoded.
    void assembly()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QByteArray, radio);
        QFETCH(Integer, byteOrderAfter);
        for (const QByteArray& read : reads)
            uH::assembleFrames(read);
        QCOMPARE(gatheredRadio(), radio);
        QCOMPARE(uH::byteOrderinFrame, byteOrderAfter);
    }

    // Walks the group position through uH::sequence: the headerless frame leaves it at 0 while
    // frame[0] shows 0xC8 was still taken in; a flags frame and three continuations bring it to 3;
    // the next flags frame resets it to 0, and its flags 0x20 turn FSK on.
    void assemblyKeepsGroupPositions()
    {
        // Data bytes before the first header reach the decoder and leave the position alone.
        uH::assembleFrames(hex("C8808080"));
        QCOMPARE(uH::sequence, Integer(0));
        QCOMPARE(uH::frame[0], UInt8(0xC8));
        uH::assembleFrames(hex("08808080" "48808080" "48808080" "48808080"));
        QCOMPARE(uH::sequence, Integer(3));
        uH::assembleFrames(hex("088080A0"));
        QCOMPARE(uH::sequence, Integer(0));
        QVERIFY(uH::fskActive);
    }

    // Only bit 0x20 of the flags decides: 0x3F has it, while 0x5F and 0x80 do not.
    void flags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("fskActive");
        for (int b : {0x20, 0xA0, 0x3F})
            QTest::addRow("0x%02X", b) << b << true;
        for (int b : {0x00, 0x5F, 0x80})
            QTest::addRow("0x%02X", b) << b << false;
    }

    void flags()
    {
        QFETCH(int, flags);
        QFETCH(bool, fskActive);
        // Starting from the opposite value shows that receivedFlags sets or clears fskActive,
        // rather than leaving it as it was.
        uH::fskActive = !fskActive;
        uH::receivedFlags(flags);
        QCOMPARE(uH::fskActive, fskActive);
    }

    // The rows fix the name chosen from byte 2, byte 5 and byte 17; the version text is built from
    // bytes 9 and 10 (1 and 5 give "v1.5"), and the Winkey line from byte 16, which the DIGI KEYER
    // row leaves out.
    void identificationText_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("d5");
        QTest::addColumn<int>("d17");
        QTest::addColumn<QString>("text");
        const QString version = QStringLiteral("is running firmware v1.5\n");
        QTest::newRow("micro KEYER II") << 0x12 << 0 << 0 << "micro KEYER II " + version + "Winkey v31";
        QTest::newRow("DIGI KEYER") << 0x10 << 0 << 0x0F << "DIGI KEYER " + version;
        QTest::newRow("CW KEYER") << 0x10 << 0 << 0xF0 << "CW KEYER " + version + "Winkey v31";
        QTest::newRow("micro KEYER") << 0x10 << 0 << 0x11 << "micro KEYER " + version + "Winkey v31";
        QTest::newRow("2R") << 0x11 << 1 << 0 << "micro KEYER 2R " + version + "Winkey v31";
        QTest::newRow("2R+") << 0x11 << 2 << 0 << "micro KEYER 2R+" + version + "Winkey v31";
        QTest::newRow("0x11, other variant") << 0x11 << 3 << 0 << version + "Winkey v31";
        QTest::newRow("unknown family") << 0x13 << 0 << 0 << version + "Winkey v31";
    }

    void identificationText()
    {
        QFETCH(int, family);
        QFETCH(int, d5);
        QFETCH(int, d17);
        QFETCH(QString, text);
        // Index 18 is the last slot, so the 19 bytes reach past d17 by one.
        std::array<UInt8, 19> data{};
        data[2] = UInt8(family);
        data[5] = UInt8(d5);
        data[9] = 1;
        data[10] = 5;
        data[16] = 31;
        data[17] = UInt8(d17);
        QCOMPARE(uH::identificationText(data), text);
    }

    // Commands as the receiver sees them: (byte, middle) in order, then the identification
    // it keeps.
    void controlReceiver()
    {
        // A command as it arrives: its code as the first byte, each data byte as a middle byte,
        // then the code plus 0x80 as the last byte, for example 0x05 and 0x85.
        const auto command = [](UInt8 code, const QByteArray& data) {
            uH::receivedControl(code, false);
            for (char d : data)
                uH::receivedControl(UInt8(d), true);
            uH::receivedControl(code + 0x80, false);
        };
        // Family 0x12, firmware 2 and 10, Winkey 23: the text expected after command 0x05.
        QByteArray id(18, '\0');
        id[2] = 0x12;
        id[9] = 2;
        id[10] = 10;
        id[16] = 23;

        // Other commands collect nothing; an identification without data decodes nothing.
        command(0x7E, id);
        command(0x05, {});
        QVERIFY(uH::identification.isEmpty());

        command(0x05, id);
        QCOMPARE(uH::identification, QStringLiteral("micro KEYER II is running firmware v2.10\nWinkey v23"));

        // A shorter identification keeps the earlier bytes where it does not reach.
        command(0x05, QByteArray::fromHex("000012"));
        QCOMPARE(uH::identification, QStringLiteral("micro KEYER II is running firmware v2.10\nWinkey v23"));
        // Eighteen bytes with family 0x10, firmware 3 and 4, and zeros in bytes 16 and 17 give
        // micro KEYER and Winkey v0.
        command(0x05, QByteArray::fromHex("000010000000000000030400000000000000"));
        QCOMPARE(uH::identification, QStringLiteral("micro KEYER is running firmware v3.4\nWinkey v0"));

        // 25 data bytes: the later ones overwrite the eighteenth (d17).
        QByteArray longer(25, '\0');
        longer[2] = 0x10;
        // The 25th byte, the last one written, is what d17 holds at the end of the command: 0x0F,
        // as in the DIGI KEYER row.
        longer[24] = char(0x0F);
        command(0x05, longer);
        QVERIFY(uH::identification.startsWith(QLatin1String("DIGI KEYER ")));

        // Data bytes after an identification has ended are still collected (cmd stays 5);
        // the end of the next command, whatever its code, decodes them.
        uH::identification.clear();
        QByteArray stray(3, '\0');
        stray[2] = 0x12;
        for (char d : stray)
            uH::receivedControl(UInt8(d), true);
        command(0x7E, {});
        QVERIFY(uH::identification.startsWith(QLatin1String("micro KEYER II ")));
    }

    // lineText pads with blanks to 16 bytes and cuts longer text at 16; U+0141 comes out as 0x41,
    // its low byte.
    void lineTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray(16, ' ');
        QTest::newRow("ABC") << QStringLiteral("ABC") << hex("414243") + QByteArray(13, ' ');
        QTest::newRow("20 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOP");
        QTest::newRow("exactly 16") << QStringLiteral("micro KEYER II  ") << QByteArray("micro KEYER II  ");
        QTest::newRow("code above 255") << QString(QChar(0x0141)) + "x" << hex("4178") + QByteArray(14, ' ');
    }

    void lineTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(uH::lineText(text), bytes);
    }

    // The rows fit byte 14 as 13 minus contrast (5 gives 0x08, 1 gives 0x0C, 12 gives 0x01) and
    // byte 15 as the brightness itself (22 is 0x16); bytes 16 and 17 are the line functions, and
    // the pairs after FA FF change with the line functions as the rows show.
    void settingsBlocks_data()
    {
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("line1");
        QTest::addColumn<int>("line2");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("designed") << 5 << 22 << 1 << 1 << blockHead + designedTail;
        QTest::newRow("contrast 1, brightness 25") << 1 << 25 << 1 << 1 << blockHead + hex("0C 19 01 01 DF FF FA FF 00 00 FF FF 50");
        QTest::newRow("contrast 12, brightness 15") << 12 << 15 << 1 << 1 << blockHead + hex("01 0F 01 01 DF FF FA FF 00 00 FF FF 50");
        QTest::newRow("welcome, TX data") << 5 << 22 << 1 << 3 << blockHead + hex("08 16 01 03 DF FF FA FF FF FF FF FF 50");
        QTest::newRow("empty, welcome") << 5 << 22 << 0 << 1 << blockHead + hex("08 16 00 01 DF FF FA FF FF FF 00 00 50");
        QTest::newRow("neither welcome") << 5 << 22 << 14 << 0 << blockHead + hex("08 16 0E 00 DF FF FA FF FF FF FF FF 50");
    }

    void settingsBlocks()
    {
        QFETCH(int, contrast);
        QFETCH(int, brightness);
        QFETCH(int, line1);
        QFETCH(int, line2);
        QFETCH(QByteArray, block);
        QCOMPARE(uH::settingsBlock(contrast, brightness, line1, line2), block);
    }

    // Month/day, three blanks, then hours:minutes:seconds: 16 characters, the width of an LCD
    // line, with no year.
    void clockTexts_data()
    {
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<QByteArray>("text");
        // Built in UTC, so the expected text does not move with the machine's time zone.
        const auto at = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
        };
        QTest::newRow("5 March") << at(2026, 3, 5, 13, 7, 9) << QByteArray("03/05   13:07:09");
        QTest::newRow("leading zeros") << at(2027, 1, 1, 9, 5, 3) << QByteArray("01/01   09:05:03");
        QTest::newRow("year end") << at(2026, 12, 31, 23, 59, 59) << QByteArray("12/31   23:59:59");
    }

    void clockTexts()
    {
        QFETCH(QDateTime, utc);
        QFETCH(QByteArray, text);
        QCOMPARE(uH::clockText(utc), text);
    }

    // One code serves a letter and a figure, told apart by the letters flag; "FIGS" and "LTRS"
    // give 27 and 31, and text with no code, the empty text, "EE" and a small "e" all give 31.
    void baudot_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("letters");
        const struct {
            const char* text;
            int code;
            bool letters;
        } rows[] = {
            {"E", 1, true}, {"3", 1, false}, {"\n", 2, true}, {"A", 3, true}, {"-", 3, false},
            {" ", 4, true}, {"S", 5, true}, {"I", 6, true}, {"8", 6, false}, {"U", 7, true},
            {"7", 7, false}, {"\r", 8, true}, {"D", 9, true}, {"$", 9, false}, {"R", 10, true},
            {"4", 10, false}, {"J", 11, true}, {"'", 11, false}, {"N", 12, true}, {",", 12, false},
            {"F", 13, true}, {"!", 13, false}, {"C", 14, true}, {":", 14, false}, {"K", 15, true},
            {"(", 15, false}, {"T", 16, true}, {"5", 16, false}, {"Z", 17, true}, {"\"", 17, false},
            {"L", 18, true}, {")", 18, false}, {"W", 19, true}, {"2", 19, false}, {"H", 20, true},
            {"#", 20, false}, {"Y", 21, true}, {"6", 21, false}, {"P", 22, true}, {"0", 22, false},
            {"Q", 23, true}, {"1", 23, false}, {"O", 24, true}, {"9", 24, false}, {"B", 25, true},
            {"?", 25, false}, {"G", 26, true}, {"&", 26, false}, {"FIGS", 27, false}, {"M", 28, true},
            {".", 28, false}, {"X", 29, true}, {"/", 29, false}, {"V", 30, true}, {";", 30, false},
            {"LTRS", 31, false}, {"+", 31, false}, {"%", 31, false}, {"", 31, false}, {"EE", 31, false},
            {"e", 31, false},
        };
        // Percent-encoded row names, so that carriage return, line feed, blank and quote show as
        // printable names.
        for (const auto& r : rows)
            QTest::addRow("%s", QByteArray(r.text).toPercentEncoding().constData())
                << QString::fromLatin1(r.text) << r.code << r.letters;
    }

    void baudot()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(bool, letters);
        QCOMPARE(int(uH::baudot(text)), code);
        QCOMPARE(uH::isLTRS(text), letters);
    }

    // "SIU" and "A S" follow the letters codes in order (5, 6, 7 and 3, 4, 5), while "SUI" does
    // not and is rejected.
    void lettersCaseRuns()
    {
        QVERIFY(uH::isLTRS(QStringLiteral("SIU")));
        QVERIFY(uH::isLTRS(QStringLiteral("A S")));
        QVERIFY(!uH::isLTRS(QStringLiteral("SUI")));
    }
};

// No window or widgets here, so a guiless application is enough.
QTEST_GUILESS_MAIN(KeyerCodesTest)
#include "test_keyer_codes.moc"
