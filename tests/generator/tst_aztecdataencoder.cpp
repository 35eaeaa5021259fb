/*
 * Checks how bytes become the Aztec bit stream, both as a whole and in its stages.
 * tokenizeAztecData gives each character or two-byte pair a code and a mode, latchStep writes one
 * mode change, and encodeAztecData produces the complete stream. Expected streams are written as
 * strings of 0 and 1, with blanks between the codes that are removed before comparing. The last
 * test follows the encoder's decisions through its debug log, using a message handler that
 * collects lines in a shared list.
 */
#include "aztecdataencoder.h"

#include <QtTest/QtTest>

using namespace Zebrant;

namespace {

QString bitString(const BitVector &bits)
{
    QString text;
    text.reserve(bits.size());
    for (int i = 0; i < bits.size(); ++i)
        text.append(bits.bitAt(i) ? u'1' : u'0');
    return text;
}

QString withoutBlanks(QString bits)
{
    return bits.remove(u' ');
}

QByteArray repeated(char byte, int count)
{
    return QByteArray(count, byte);
}

// B/S from Upper, then the length field for n bytes.
QString binaryShiftHeader(int n)
{
    QString header = QStringLiteral("11111");
    if (n > 31)
        header += QStringLiteral("00000") + QString::number(n - 31, 2).rightJustified(11, u'0');
    else
        header += QString::number(n, 2).rightJustified(5, u'0');
    return header;
}

// Kept outside the test class because qInstallMessageHandler takes a plain function pointer, which
// has no object to store messages in. A test must clear the list before it starts capturing.
QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories are dropped, so unrelated Qt output cannot disturb the expected
    // list.
    if (qstrcmp(context.category, "tov.zebrant") == 0)
        capturedMessages.append(message);
}

} // namespace

class tst_AztecDataEncoder : public QObject
{
    Q_OBJECT

private slots:
    void bitStream_data();
    void bitStream();
    void text_data();
    void text();
    void tokens_data();
    void tokens();
    void latchSteps_data();
    void latchSteps();
    void traces_data();
    void traces();
};

void tst_AztecDataEncoder::bitStream_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("bits");

    QTest::newRow("AB stays in Upper") << QByteArray("AB") << "00010 00011";
    QTest::newRow("A!B shifts to Punct") << QByteArray("A!B") << "00010 00000 00110 00011";
    QTest::newRow("ab latches to Lower") << QByteArray("ab") << "11100 00010 00011";
    QTest::newRow("Ab latches, Upper has no shift to Lower") << QByteArray("Ab") << "00010 11100 00011";
    // The same five bits, 11100, appear with two meanings: in Upper they latch to Lower, in Lower
    // they shift to Upper for one character.
    QTest::newRow("aB shifts back to Upper") << QByteArray("aB") << "11100 00010 11100 00011";
    QTest::newRow("1a leaves Digit through Upper") << QByteArray("1a") << "11110 0011 1110 11100 00010";
    QTest::newRow("comma between digits stays in Digit") << QByteArray("1,5") << "11110 0011 1100 0111";
    // The space takes the mode of the letter before it and is 00001 in Upper. The comma takes the
    // mode of the digit after it, so the latch 11110 comes first and the comma is 1100 in Digit.
    QTest::newRow("space forward, comma backward") << QByteArray("A ,1") << "00010 00001 11110 1100 0011";
    // Neither Upper nor Lower has a comma, so it is written in Punct as 10001. Upper reaches Punct
    // through Mixed (11101, 11110), and the way to 'b' leads back through Upper (11111, 11100).
    QTest::newRow("comma falls back to Punct and latches") << QByteArray("A,b")
                                                           << "00010 11101 11110 10001 11111 11100 00011";
    QTest::newRow("CR LF is one Punct code") << QByteArray("\r\n") << "00000 00010";
    QTest::newRow("lone CR") << QByteArray("\r") << "00000 00001";
    // The pair is a single Punct code, 00011, behind the 4-bit shift 0000. Digit remains the
    // current mode, so '5' follows as 0111 without a latch.
    QTest::newRow("full stop space from Digit") << QByteArray("12. 5") << "11110 0011 0100 0000 00011 0111";
    QTest::newRow("comma space pair") << QByteArray("A, B") << "00010 00000 00100 00011";
    QTest::newRow("colon space pair") << QByteArray("A: B") << "00010 00000 00101 00011";
    QTest::newRow("pair wins over Digit full stop") << QByteArray("1. ") << "11110 0011 0000 00011";
    QTest::newRow("single binary byte") << QByteArray("\x80") << "11111 00001 10000000";
    // The length 3 is given because the literal would otherwise end at its NUL byte.
    QTest::newRow("NUL between letters")
        << QByteArray("A\0B", 3) << "00010 11111 00001 00000000 00011";
    QTest::newRow("control byte through Mixed") << QByteArray("\x01") << "11101 00010";
    QTest::newRow("escape through Mixed") << QByteArray("\x1b") << "11101 01111";
    QTest::newRow("GS through Mixed") << QByteArray("\x1d") << "11101 10001";
    QTest::newRow("GS after a letter") << QByteArray("A\x1d") << "00010 11101 10001";
    // The first 11111 returns from Punct to Upper, and the second, now read in Upper, starts the
    // binary shift.
    QTest::newRow("Punct to binary goes through Upper")
        << QByteArray("A!!\x80") << "00010 11101 11110 00110 00110 11111 11111 00001 10000000";
    QTest::newRow("Digit to binary goes through Upper")
        << QByteArray("12\x80") << "11110 0011 0100 1110 11111 00001 10000000";
    QTest::newRow("binary block from Lower stays in Lower")
        << QByteArray("a\x80" "b") << "11100 00010 11111 00001 10000000 00011";
    QTest::newRow("space after lower case stays in Lower") << QByteArray("a b") << "11100 00010 00001 00011";
    QTest::newRow("Mixed to Digit through Lower") << QByteArray("@@1")
                                                 << "11101 10100 10100 11100 11110 0011";

    const QString byte128 = QStringLiteral("10000000");
    QTest::newRow("31 binary bytes use the short length")
        << repeated('\x80', 31) << binaryShiftHeader(31) + byte128.repeated(31);
    QTest::newRow("32 binary bytes use the long length")
        << repeated('\x80', 32) << binaryShiftHeader(32) + byte128.repeated(32);
    QTest::newRow("1919 binary bytes in one block")
        << repeated('\x80', 1919) << binaryShiftHeader(1919) + byte128.repeated(1919);
    // At 2078 * 8 bits this is more than any symbol holds, yet the encoder still returns the full
    // stream; the size limit is applied later, when a symbol is chosen.
    QTest::newRow("2078 binary bytes fill the 11-bit length")
        << repeated('\x80', 2078) << binaryShiftHeader(2078) + byte128.repeated(2078);
    // The first block takes all that the length field can count, and the byte left over gets a new
    // shift with the short length 1. No latch stands between them, since the mode is still Upper
    // after a block.
    QTest::newRow("2079 binary bytes start a second block")
        << repeated('\x80', 2079)
        << binaryShiftHeader(2078) + byte128.repeated(2078) + binaryShiftHeader(1) + byte128;
}

void tst_AztecDataEncoder::bitStream()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, bits);

    QCOMPARE(bitString(encodeAztecData(input)), withoutBlanks(bits));
}

void tst_AztecDataEncoder::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bits");

    QTest::newRow("e acute is a Latin-1 binary byte") << QStringLiteral("\u00e9") << "11111 00001 11101001";
    QTest::newRow("outside Latin-1 becomes a question mark") << QStringLiteral("\u20ac") << "00000 11010";
}

// Conversion to Latin-1 happens before the encoder sees the text. The euro sign thus arrives as
// '?', which is Punct code 26: the shift 00000, then 11010.
void tst_AztecDataEncoder::text()
{
    QFETCH(QString, text);
    QFETCH(QString, bits);

    QCOMPARE(bitString(encodeAztecData(text.toLatin1())), withoutBlanks(bits));
}

// The rows lie mostly at the edges of the ranges that share a mode. Special marks characters that
// exist in more than one mode; their code is an index from 0 to 3, not a value for the stream,
// since the mode is settled only when the neighbours are known. Binary tokens carry the byte
// itself, so 128 stays 128.
void tst_AztecDataEncoder::tokens_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mode");

    QTest::newRow("NUL") << QByteArray(1, '\0') << 0 << int(AztecMode::Binary);
    QTest::newRow("^A") << QByteArray("\x01") << 2 << int(AztecMode::Mixed);
    QTest::newRow("^L") << QByteArray("\x0c") << 13 << int(AztecMode::Mixed);
    QTest::newRow("CR") << QByteArray("\r") << 1 << int(AztecMode::Special);
    QTest::newRow("^N") << QByteArray("\x0e") << 14 << int(AztecMode::Binary);
    QTest::newRow("^Z") << QByteArray("\x1a") << 26 << int(AztecMode::Binary);
    QTest::newRow("ESC") << QByteArray("\x1b") << 15 << int(AztecMode::Mixed);
    QTest::newRow("US") << QByteArray("\x1f") << 19 << int(AztecMode::Mixed);
    QTest::newRow("space") << QByteArray(" ") << 0 << int(AztecMode::Special);
    QTest::newRow("!") << QByteArray("!") << 6 << int(AztecMode::Punct);
    QTest::newRow("+") << QByteArray("+") << 16 << int(AztecMode::Punct);
    QTest::newRow("comma") << QByteArray(",") << 2 << int(AztecMode::Special);
    QTest::newRow("-") << QByteArray("-") << 18 << int(AztecMode::Punct);
    QTest::newRow("full stop") << QByteArray(".") << 3 << int(AztecMode::Special);
    QTest::newRow("/") << QByteArray("/") << 20 << int(AztecMode::Punct);
    QTest::newRow("0") << QByteArray("0") << 2 << int(AztecMode::Digit);
    QTest::newRow("9") << QByteArray("9") << 11 << int(AztecMode::Digit);
    QTest::newRow(":") << QByteArray(":") << 21 << int(AztecMode::Punct);
    QTest::newRow("?") << QByteArray("?") << 26 << int(AztecMode::Punct);
    QTest::newRow("@") << QByteArray("@") << 20 << int(AztecMode::Mixed);
    QTest::newRow("A") << QByteArray("A") << 2 << int(AztecMode::Upper);
    QTest::newRow("Z") << QByteArray("Z") << 27 << int(AztecMode::Upper);
    QTest::newRow("[") << QByteArray("[") << 27 << int(AztecMode::Punct);
    QTest::newRow("backslash") << QByteArray("\\") << 21 << int(AztecMode::Mixed);
    QTest::newRow("]") << QByteArray("]") << 28 << int(AztecMode::Punct);
    QTest::newRow("^") << QByteArray("^") << 22 << int(AztecMode::Mixed);
    QTest::newRow("_") << QByteArray("_") << 23 << int(AztecMode::Mixed);
    QTest::newRow("grave") << QByteArray("`") << 24 << int(AztecMode::Mixed);
    QTest::newRow("a") << QByteArray("a") << 2 << int(AztecMode::Lower);
    QTest::newRow("z") << QByteArray("z") << 27 << int(AztecMode::Lower);
    QTest::newRow("{") << QByteArray("{") << 29 << int(AztecMode::Punct);
    QTest::newRow("|") << QByteArray("|") << 25 << int(AztecMode::Mixed);
    QTest::newRow("}") << QByteArray("}") << 30 << int(AztecMode::Punct);
    QTest::newRow("~") << QByteArray("~") << 26 << int(AztecMode::Mixed);
    QTest::newRow("DEL") << QByteArray("\x7f") << 27 << int(AztecMode::Mixed);
    QTest::newRow("128") << QByteArray("\x80") << 128 << int(AztecMode::Binary);
    QTest::newRow("255") << QByteArray("\xff") << 255 << int(AztecMode::Binary);
    // These four pairs merge into one Punct token with codes 2 to 5, whereas CR, comma and full
    // stop alone are Special.
    QTest::newRow("CR LF pair") << QByteArray("\r\n") << 2 << int(AztecMode::Punct);
    QTest::newRow("full stop space pair") << QByteArray(". ") << 3 << int(AztecMode::Punct);
    QTest::newRow("comma space pair") << QByteArray(", ") << 4 << int(AztecMode::Punct);
    QTest::newRow("colon space pair") << QByteArray(": ") << 5 << int(AztecMode::Punct);
}

void tst_AztecDataEncoder::tokens()
{
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(int, mode);

    const std::vector<AztecToken> tokens = tokenizeAztecData(input);
    // Must come before front(), which is undefined for an empty vector; a failed comparison leaves
    // the function.
    QCOMPARE(tokens.size(), size_t(1));
    QCOMPARE(int(tokens.front().code), code);
    QCOMPARE(int(tokens.front().mode), mode);
}

// A latch may need several steps, and latchStep takes only the first. From Digit to Punct it
// writes 1110 and returns Upper, so further calls are needed to arrive. Codes written in Digit
// have 4 bits, the others here 5.
void tst_AztecDataEncoder::latchSteps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<int>("reached");

    QTest::newRow("Lower to Upper takes D/L first") << int(AztecMode::Lower) << int(AztecMode::Upper) << "11110"
                                                    << int(AztecMode::Digit);
    QTest::newRow("Mixed to Digit takes L/L first") << int(AztecMode::Mixed) << int(AztecMode::Digit) << "11100"
                                                    << int(AztecMode::Lower);
    QTest::newRow("Digit to Punct takes U/L first") << int(AztecMode::Digit) << int(AztecMode::Punct) << "1110"
                                                    << int(AztecMode::Upper);
    QTest::newRow("Mixed to Punct") << int(AztecMode::Mixed) << int(AztecMode::Punct) << "11110"
                                    << int(AztecMode::Punct);
    QTest::newRow("same mode writes nothing") << int(AztecMode::Lower) << int(AztecMode::Lower) << ""
                                              << int(AztecMode::Lower);
}

void tst_AztecDataEncoder::latchSteps()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, bits);
    QFETCH(int, reached);

    BitVector written;
    // The arguments are cast because the table stores modes as int, which needs no metatype
    // registration and prints as a number on failure.
    QCOMPARE(int(latchStep(AztecMode(from), AztecMode(to), written)), reached);
    QCOMPARE(bitString(written), bits);
}

void tst_AztecDataEncoder::traces_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("messages");

    // A pair of numbers is a code and its width in bits: "2 5" is 'A' written as 00010. In the
    // rows below, "latch 28 5" is 11100 and "3 4" is the digit 1 as 0011.
    QTest::newRow("plain codes") << QByteArray("AB") << QStringList{"2 5", "3 5"};
    QTest::newRow("shift") << QByteArray("A!B")
                           << QStringList{"2 5", "1 4 true 1", "shift 0 5", "6 5", "3 5"};
    QTest::newRow("latch") << QByteArray("ab") << QStringList{"1 2 false 1", "latch 28 5", "2 5", "3 5"};
    QTest::newRow("binary block") << QByteArray("\x80\x81")
                                  << QStringList{"latch 31 5", "binary length 2", "binary data 128",
                                                 "binary data 129"};
    // Both special characters are resolved before the space is written: the two search messages
    // come ahead of "1 5", the space in Upper. The comma appears as "12 4" only after the latch to
    // Digit.
    QTest::newRow("forward and backward resolution")
        << QByteArray("A ,1")
        << QStringList{"2 5", "special resolved to current mode by forward search",
                       "special resolved by backward search", "1 5", "1 5 false 1", "latch 30 5", "12 4", "3 4"};
}

void tst_AztecDataEncoder::traces()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, messages);

    // Debug output of the category has to be enabled before encoding, or the list may stay empty.
    QLoggingCategory::setFilterRules(QStringLiteral("tov.zebrant.debug=true"));
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    encodeAztecData(input);
    // The old handler and the rules are restored before the comparison, because a failing QCOMPARE
    // returns at once and would leave the capturing handler installed for whatever runs next.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(capturedMessages, messages);
}

// These tests handle only bytes, strings and log messages, so no application object is created.
QTEST_APPLESS_MAIN(tst_AztecDataEncoder)

#include "tst_aztecdataencoder.moc"
