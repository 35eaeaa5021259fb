/*
 * Checks the two functions that turn decoded content into a single line of printable text, calling
 * them directly without running the tool. The tables pair an input with its exact result: short
 * escapes for tab, line feed, carriage return and backslash, and \x with two digits for other
 * controls. Text keeps its letters beyond ASCII, whereas in bytes the high values are escaped too.
 */
#include "output/escaping.h"

#include <QtTest/QtTest>

using ZebrantTool::escapedBytes;
using ZebrantTool::escapedText;

// One content per line: what the text output makes of every character.
class tst_Escaping : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void bytes_data();
    void bytes();
};

void tst_Escaping::text_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "Hello, world" << "Hello, world";
    QTest::newRow("tab") << "a\tb" << "a\\tb";
    QTest::newRow("line feed") << "a\nb" << "a\\nb";
    QTest::newRow("carriage return") << "a\rb" << "a\\rb";
    // The input holds a backslash and the letter n, not a line feed.
    QTest::newRow("backslash, so escaping can be undone") << "a\\nb" << "a\\\\nb";
    QTest::newRow("other C0 controls") << QStringLiteral("\x01\x1b\x1f") << "\\x01\\x1b\\x1f";
    // A plain string literal would end at the NUL, so the character is given as a QChar.
    QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
    QTest::newRow("DEL") << "\x7f" << "\\x7f";
    QTest::newRow("C1 controls") << QStringLiteral("\u0085\u009f") << "\\x85\\x9f";
    QTest::newRow("Latin-1 letters stay") << QStringLiteral("\u00a0\u00e9") << QStringLiteral("\u00a0\u00e9");
    QTest::newRow("beyond the BMP stays") << QStringLiteral("\U0001F642") << QStringLiteral("\U0001F642");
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
    // Without the length of 2 the array would end before its first byte.
    QTest::newRow("NUL and backslash") << QByteArray("\0\\", 2) << "\\x00\\\\";
}

void tst_Escaping::bytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, escaped);
    QCOMPARE(escapedBytes(content), escaped);
}

QTEST_APPLESS_MAIN(tst_Escaping)
#include "tst_escaping.moc"
