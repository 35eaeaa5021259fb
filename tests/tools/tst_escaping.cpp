/*
 * Pins down what the output escapers make of control and layout characters, for text, raw bytes,
 * messages and JSON. Qt Test runs each `_data` slot first to build a table, then the slot of the
 * same name once a row, which fetches the input and compares the escaped result with the row's
 * expectation. The JSON check has no table: it escapes one document and parses it again. The rows
 * share no state, so their order does not matter.
 */
#include "output/escaping.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using ZebrantTool::escapedBytes;
using ZebrantTool::escapedDiagnostic;
using ZebrantTool::escapedText;
using ZebrantTool::withLayoutControlsEscaped;

// One content per line: what the text output makes of every character.
class tst_Escaping : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void bytes_data();
    void bytes();
    void diagnostic_data();
    void diagnostic();
    void json();
};

void tst_Escaping::text_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "Hello, world" << "Hello, world";
    QTest::newRow("tab") << "a\tb" << "a\\tb";
    QTest::newRow("line feed") << "a\nb" << "a\\nb";
    QTest::newRow("carriage return") << "a\rb" << "a\\rb";
    // Four characters go in, with a real backslash. Doubling it keeps the result distinct from
    // that of a line feed, which becomes a single backslash and n.
    QTest::newRow("backslash, so escaping can be undone") << "a\\nb" << "a\\\\nb";
    QTest::newRow("other C0 controls") << QStringLiteral("\x01\x1b\x1f") << "\\x01\\x1b\\x1f";
    // Built from a QChar, since a plain literal would end at the NUL and give an empty string.
    QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
    QTest::newRow("DEL") << "\x7f" << "\\x7f";
    QTest::newRow("C1 controls") << QStringLiteral("\u0085\u009f") << "\\x85\\x9f";
    QTest::newRow("Latin-1 letters stay") << QStringLiteral("\u00a0\u00e9") << QStringLiteral("\u00a0\u00e9");
    QTest::newRow("beyond the BMP stays") << QStringLiteral("\U0001F642") << QStringLiteral("\U0001F642");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << "a\\u2028b";
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a\\u2029b";
    QTest::newRow("right-to-left override") << QStringLiteral("txt.\u202eexe") << "txt.\\u202eexe";
    QTest::newRow("embeddings and pop") << QStringLiteral("\u202a\u202b\u202c\u202d")
                                        << "\\u202a\\u202b\\u202c\\u202d";
    QTest::newRow("isolates") << QStringLiteral("\u2066\u2067\u2068\u2069") << "\\u2066\\u2067\\u2068\\u2069";
    QTest::newRow("marks") << QStringLiteral("\u200e\u200f\u061c") << "\\u200e\\u200f\\u061c";
    // Each is just outside an escaped range: U+200D comes before U+200E, U+2027 before U+2028,
    // U+202F after U+202E, and U+2065 and U+206A enclose the isolates. A range widened by one
    // fails here.
    QTest::newRow("letters beside the marks stay") << QStringLiteral("\u200d\u2027\u202f\u2065\u206a")
                                                   << QStringLiteral("\u200d\u2027\u202f\u2065\u206a");
    QTest::newRow("empty") << QString() << QString();
}

void tst_Escaping::text()
{
    QFETCH(QString, content);
    QFETCH(QString, escaped);
    QCOMPARE(escapedText(content), escaped);
    QVERIFY(!escapedText(content).contains(u'\n'));
}

void tst_Escaping::bytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("printable ASCII") << QByteArray("A b~") << "A b~";
    QTest::newRow("controls") << QByteArray("\t\n\r\x01", 4) << "\\t\\n\\r\\x01";
    QTest::newRow("high bytes") << QByteArray("\x80\xff") << "\\x80\\xff";
    // The length is needed: without it QByteArray stops at the leading NUL and the row tests
    // nothing.
    QTest::newRow("NUL and backslash") << QByteArray("\0\\", 2) << "\\x00\\\\";
}

void tst_Escaping::bytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, escaped);
    QCOMPARE(escapedBytes(content), escaped);
}

// A message keeps its backslashes (its quoted parts are escaped already) but
// nothing in it reaches the terminal as a control.
void tst_Escaping::diagnostic_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "a.png: no code found" << "a.png: no code found";
    QTest::newRow("line break in a name") << "a\nb.png: no code found" << "a\\nb.png: no code found";
    QTest::newRow("escape sequence in a name") << "\x1b[2Jx.png: no such file" << "\\x1b[2Jx.png: no such file";
    QTest::newRow("override in a name") << QStringLiteral("gnp.\u202eexe: no such file")
                                        << "gnp.\\u202eexe: no such file";
    QTest::newRow("backslashes kept") << "'a\\tb' is escaped already" << "'a\\tb' is escaped already";
    // The bad byte arrives as a lone low surrogate, 0xDC00 plus the byte: 0xDCFF - 0xDC00 = 0xFF,
    // written as \xff. The final b is a letter of its own.
    QTest::newRow("byte that is not UTF-8") << QString(u'a') + QChar(0xdcff) + u'b' << "a\\xffb";
}

void tst_Escaping::diagnostic()
{
    QFETCH(QString, message);
    QFETCH(QString, escaped);
    QCOMPARE(escapedDiagnostic(message), escaped);
}

// The same strings to a JSON reader, none of the characters on the line.
void tst_Escaping::json()
{
    const QString text = QStringLiteral("a\u202eb\u2028c\u2066d\u061ce\u00e9");
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact);
    const QByteArray escaped = withLayoutControlsEscaped(json);
    // Only the layout controls change. The é stays as its two UTF-8 bytes, C3 A9.
    QCOMPARE(escaped, QByteArray("{\"text\":\"a\\u202eb\\u2028c\\u2066d\\u061ce\xc3\xa9\"}"));
    // Parsing undoes the escapes, so the reader must get the very string that went in.
    QCOMPARE(QJsonDocument::fromJson(escaped).object().value(QStringLiteral("text")).toString(), text);
}

QTEST_APPLESS_MAIN(tst_Escaping)
#include "tst_escaping.moc"
