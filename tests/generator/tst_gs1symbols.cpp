// GS1-128 and GS1 Data Matrix, proven by the reader's GS1
// symbology identifiers and the separators it reports.

#include "code128barcode.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;

namespace {

// '|' stands for the group separator both in the data given to the generator and in the text
// expected from the reader, so an FNC1 between two fields must come back as U+001D.
QString withSeparators(const char *text)
{
    QString data = QString::fromLatin1(text);
    data.replace(u'|', QChar(u'\x1d'));
    return data;
}

// The barcode itself says which kind of picture it needs, so one test body serves Code 128, which
// is linear, and Data Matrix, which is a matrix symbol.
ZebrantTest::Decoded readBack(const Barcode &barcode, const QImage &modules)
{
    const QImage picture = barcode.dimensions() == Barcode::OneDimension
            ? ZebrantTest::linearPicture(modules)
            : ZebrantTest::matrixPicture(modules);
    return ZebrantTest::readSymbol(picture);
}

} // namespace

// The tests work at different depths: roundTrip() goes through a reader, the next two check
// refusals and their messages, and the last one looks at the Code 128 symbol values directly.
class tst_Gs1Symbols : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void invalidDataGivesNoSymbol_data();
    void invalidDataGivesNoSymbol();
    void symbologiesWithoutGs1GiveNoSymbol_data();
    void symbologiesWithoutGs1GiveNoSymbol();
    void code128Fnc1IsItsOwnSymbol_data();
    void code128Fnc1IsItsOwnSymbol();
};

void tst_Gs1Symbols::roundTrip_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("text");

    // The identifier is what the reader must report. ]C1 and ]d2 are the GS1 variants of the two
    // symbologies; a plain symbol with the same text would report another one.
    struct Symbology
    {
        const char *name;
        BarcodeType type;
        const char *identifier;
    };
    const Symbology symbologies[] = {
        {"GS1-128", BarcodeType::Code128, "]C1"},
        {"GS1 Data Matrix", BarcodeType::DataMatrix, "]d2"},
    };
    struct Sample
    {
        const char *name;
        const char *data;
        const char *text;
    };
    const Sample samples[] = {
        {"GTIN, expiry, batch", "(01)09501101530003(17)261231(10)AB-123", "01095011015300031726123110AB-123"},
        {"batch then expiry", "(10)AB-123(17)261231", "10AB-123|17261231"},
        {"SSCC", "(00)106141411234567897", "00106141411234567897"},
        {"odd digit run before a separator", "(30)123(21)s/n 7", ""},
        {"two variable fields", "(21)12345(10)x7(37)8", "2112345|10x7|378"},
        {"raw input", "]C10109501101530003|10ABC", "010950110153000310ABC"},
    };
    for (const Symbology &symbology : symbologies) {
        for (const Sample &sample : samples) {
            // Looks at the first character of the C string, so a sample with an empty expected
            // text gets no row.
            if (!*sample.text)
                continue;
            // The row name is built as with printf, for example "GS1-128, SSCC", so a failure
            // names both the symbology and the sample.
            QTest::addRow("%s, %s", symbology.name, sample.name)
                    << symbology.type << withSeparators(sample.data) << QString::fromLatin1(symbology.identifier)
                    << withSeparators(sample.text);
        }
        // 30 and 123 make five digits before the separator. Code 128 packs digits in pairs in set
        // C, so one digit is left over and the separator does not fall after a whole pair.
        QTest::addRow("%s, odd digit run before a separator", symbology.name)
                << symbology.type << QStringLiteral("(30)123(21)SN-7") << QString::fromLatin1(symbology.identifier)
                << withSeparators("30123|21SN-7");
    }
}

void tst_Gs1Symbols::roundTrip()
{
    QFETCH(BarcodeType, type);
    QFETCH(QString, data);
    QFETCH(QString, identifier);
    QFETCH(QString, text);

    std::optional<Barcode> barcode = Barcode::create(type);
    barcode->setDataMode(Barcode::Gs1Data);
    // Confirms that the type took the GS1 mode before data is set; otherwise the parentheses would
    // be encoded as ordinary text.
    QCOMPARE(barcode->dataMode(), Barcode::Gs1Data);
    barcode->setData(data);
    const QImage modules = barcode->toImage(barcode->minimumSize());
    QVERIFY(!modules.isNull());
    const ZebrantTest::Decoded decoded = readBack(*barcode, modules);
    // Checked first, because the identifier and text of a failed read would say nothing about the
    // symbol.
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.symbologyIdentifier, identifier);
    QVERIFY(decoded.isGs1);
    QCOMPARE(decoded.text, text);
}

// The reason is the parser's own message behind the symbology and mode, such as "Code 128 (GS1): "
// followed by "AI (01): check digit 8 is wrong, expected 3". The messages are also pinned in
// tst_Gs1ElementString.
void tst_Gs1Symbols::invalidDataGivesNoSymbol_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("reason");

    QTest::newRow("GS1-128 wrong check digit") << BarcodeType::Code128 << "(01)09501101530008"
                                               << "Code 128 (GS1): AI (01): check digit 8 is wrong, expected 3";
    QTest::newRow("GS1 Data Matrix bad date") << BarcodeType::DataMatrix << "(17)261301"
                                              << "Data Matrix (GS1): AI (17): 261301 is not a date (YYMMDD)";
    QTest::newRow("GS1-128 no AI") << BarcodeType::Code128 << "0109501101530003"
                                   << "Code 128 (GS1): GS1 data begins with an AI in parentheses, such as (01), or "
                                      "with a symbology identifier such as ]C1";
}

void tst_Gs1Symbols::invalidDataGivesNoSymbol()
{
    QFETCH(BarcodeType, type);
    QFETCH(QString, data);
    QFETCH(QString, reason);

    std::optional<Barcode> barcode = Barcode::create(type);
    barcode->setDataMode(Barcode::Gs1Data);
    barcode->setData(data);
    // The same size is enough for the plain symbol drawn at the end, so a null image here comes
    // from the data and not from lack of room.
    QVERIFY(barcode->toImage(QSizeF(1000, 1000)).isNull());
    QCOMPARE(barcode->errorString(), reason);
    QCOMPARE(barcode->humanReadableText(), QString());
    // The same data in plain mode is ordinary text.
    barcode->setDataMode(Barcode::PlainData);
    // No new setData() call comes before this: changing the mode alone must drop the earlier
    // refusal and encode the stored text again.
    QVERIFY(!barcode->toImage(QSizeF(1000, 1000)).isNull());
}

// Holds both kinds of symbology. The two supported ones act as controls, showing that the data
// used by the test is good and that a refusal comes from the type.
void tst_Gs1Symbols::symbologiesWithoutGs1GiveNoSymbol_data()
{
    QTest::addColumn<BarcodeType>("type");
    QTest::addColumn<bool>("supported");

    QTest::newRow("Code 128") << BarcodeType::Code128 << true;
    QTest::newRow("Data Matrix") << BarcodeType::DataMatrix << true;
    // libqrencode cannot write the FNC1-first mode indicator.
    QTest::newRow("QR Code") << BarcodeType::QRCode << false;
    QTest::newRow("Aztec") << BarcodeType::Aztec << false;
    QTest::newRow("Code 39") << BarcodeType::Code39 << false;
    QTest::newRow("EAN-13") << BarcodeType::EAN13 << false;
}

void tst_Gs1Symbols::symbologiesWithoutGs1GiveNoSymbol()
{
    QFETCH(BarcodeType, type);
    QFETCH(bool, supported);

    QCOMPARE(Barcode::supportsDataMode(type, Barcode::Gs1Data), supported);
    QVERIFY(Barcode::supportsDataMode(type, Barcode::PlainData));
    // Setting an unsupported mode is not refused on the spot. It shows when an image is asked for,
    // as a null image with an error string.
    std::optional<Barcode> barcode = Barcode::create(type);
    barcode->setDataMode(Barcode::Gs1Data);
    barcode->setData(QStringLiteral("(01)09501101530003"));
    QCOMPARE(barcode->toImage(QSizeF(1000, 1000)).isNull(), !supported);
    // Only the end of the message is compared, so the part in front of it may differ from type to
    // type.
    if (!supported)
        QVERIFY2(barcode->errorString().endsWith(QLatin1String("cannot carry GS1 data; Code 128 and Data Matrix can")),
                 qPrintable(barcode->errorString()));
    // The element string is valid for every row, yet a type that cannot carry it must not offer a
    // caption for it either.
    QCOMPARE(barcode->humanReadableText(),
             supported ? QStringLiteral("(01)09501101530003") : QString());
}

// Start, FNC1, the data in the code set chosen as for plain data, FNC1 at
// every separator without a change of code set.
void tst_Gs1Symbols::code128Fnc1IsItsOwnSymbol_data()
{
    QTest::addColumn<QByteArray>("elementString");
    QTest::addColumn<QList<int>>("values");

    // 105 Start C, 102 FNC1, digit pairs, 100 Code B, letters in set B.
    QTest::newRow("digits then letters") << QByteArray("0109501101530003" "10AB")
                                         << QList<int>{105, 102, 1, 9, 50, 11, 1, 53, 0, 3, 10, 100, 33, 34};
    // The pairs 30, 12 and 37, 12 stay in set C on both sides of the 102. The literal is split
    // after \x1d so that the digits that follow are not taken into the hex escape.
    QTest::newRow("separator in set C") << QByteArray("3012\x1d" "3712")
                                        << QList<int>{105, 102, 30, 12, 102, 37, 12};
    // Upper case alone: set A from the start, as for plain data.
    QTest::newRow("separator in set A") << QByteArray("10AB\x1d" "21C")
                                        << QList<int>{103, 102, 17, 16, 33, 34, 102, 18, 17, 35};
    // Lower case exists in set B but not in set A, hence Start B, 104. Values in set B are the
    // character code minus 32: 'a' is 97 - 32 = 65 and '2' is 50 - 32 = 18.
    QTest::newRow("separator in set B") << QByteArray("21ab\x1d" "10c")
                                        << QList<int>{104, 102, 18, 17, 65, 66, 102, 17, 16, 67};
}

void tst_Gs1Symbols::code128Fnc1IsItsOwnSymbol()
{
    QFETCH(QByteArray, elementString);
    QFETCH(QList<int>, values);

    // Calls the encoder without the GS1 parser, so the rows hold finished element strings with
    // real 0x1d bytes, and the leading FNC1 is requested by the argument.
    const Zebrant::Code128Barcode::Symbol symbol =
            Zebrant::Code128Barcode::encode(elementString, Zebrant::Code128Barcode::Function::Fnc1);
    // The table lists the values up to, but not including, the symbol's last one, so mid() cuts
    // that one off before the comparison.
    QCOMPARE(symbol.values.mid(0, symbol.values.size() - 1), values);
}

QTEST_MAIN(tst_Gs1Symbols)
#include "tst_gs1symbols.moc"
