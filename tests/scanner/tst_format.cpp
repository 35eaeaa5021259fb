/*
 * Checks that the public format flags, the reader's own flags and the names shown to users agree.
 * A test with a table comes as a pair: the _data slot fills the rows, and Qt Test then runs the
 * slot of the same name once per row, which takes its values by QFETCH. Conversions go through
 * formatsToZXing and formatFromZXing, with reader flag sets folded into plain ints for comparison.
 * Two tests without tables look at the meta-object and at QVariant and QDataStream. Slots run in
 * their order of declaration, which the lookup of types by name depends on.
 */
#include "reader/formatconversion.h"

#include <Zebrant/format.h>
#include <Zebrant/scanresult.h>

#include <QtCore/QMetaEnum>
#include <QtTest/QtTest>

using namespace Zebrant;

// Lets the reader's enumeration be a column type, since test data is stored by metatype. The macro
// specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(ZXing::BarcodeFormat)

namespace {

// zxing-cpp keeps the bits of its flag set private; they are collected flag by
// flag (its iterator does not stop on an empty set).
int readerBits(ZXing::BarcodeFormats formats)
{
    int bits = 0;
    if (formats.empty())
        return bits;
    // The flags are joined by OR, so their order does not matter: a set of QRCode and EAN13 gives
    // 0x2000 | 0x0200 = 0x2200.
    for (const ZXing::BarcodeFormat format : formats)
        bits |= int(format);
    return bits;
}

} // namespace

class tst_Format : public QObject
{
    Q_OBJECT

private slots:
    // First, so that no use of the types in this test has registered them yet.
    void metaTypesAreRegisteredByName_data();
    void metaTypesAreRegisteredByName();
    void enumeratorsFollowTheReadersBits_data();
    void enumeratorsFollowTheReadersBits();
    void formatsToZXing_data();
    void formatsToZXing();
    void formatFromZXing_data();
    void formatFromZXing();
    void metaObjectDeclaresEnumAndFlags();
    void enumTravelsThroughVariantAndStream();
    void displayName_data();
    void displayName();
};

void tst_Format::enumeratorsFollowTheReadersBits_data()
{
    QTest::addColumn<Format::BarcodeFormat>("format");
    QTest::addColumn<ZXing::BarcodeFormat>("reader");
    // The number is written out beside both enumerators, so a change made to the two of them alike
    // would still be noticed.
    QTest::addColumn<int>("value");

    // Zero is the one row without a bit. The sixteen rows after it take one bit each, from 0x0001
    // up to 0x8000, with no gap.
    QTest::newRow("NoFormat") << Format::NoFormat << ZXing::BarcodeFormat::None << 0x0000;
    QTest::newRow("Aztec") << Format::Aztec << ZXing::BarcodeFormat::Aztec << 0x0001;
    QTest::newRow("Codabar") << Format::Codabar << ZXing::BarcodeFormat::Codabar << 0x0002;
    QTest::newRow("Code39") << Format::Code39 << ZXing::BarcodeFormat::Code39 << 0x0004;
    QTest::newRow("Code93") << Format::Code93 << ZXing::BarcodeFormat::Code93 << 0x0008;
    QTest::newRow("Code128") << Format::Code128 << ZXing::BarcodeFormat::Code128 << 0x0010;
    QTest::newRow("DataBar") << Format::DataBar << ZXing::BarcodeFormat::DataBar << 0x0020;
    QTest::newRow("DataBarExpanded") << Format::DataBarExpanded << ZXing::BarcodeFormat::DataBarExpanded << 0x0040;
    QTest::newRow("DataMatrix") << Format::DataMatrix << ZXing::BarcodeFormat::DataMatrix << 0x0080;
    QTest::newRow("EAN8") << Format::EAN8 << ZXing::BarcodeFormat::EAN8 << 0x0100;
    QTest::newRow("EAN13") << Format::EAN13 << ZXing::BarcodeFormat::EAN13 << 0x0200;
    QTest::newRow("ITF") << Format::ITF << ZXing::BarcodeFormat::ITF << 0x0400;
    QTest::newRow("MaxiCode") << Format::MaxiCode << ZXing::BarcodeFormat::MaxiCode << 0x0800;
    QTest::newRow("PDF417") << Format::PDF417 << ZXing::BarcodeFormat::PDF417 << 0x1000;
    QTest::newRow("QRCode") << Format::QRCode << ZXing::BarcodeFormat::QRCode << 0x2000;
    QTest::newRow("UPCA") << Format::UPCA << ZXing::BarcodeFormat::UPCA << 0x4000;
    QTest::newRow("UPCE") << Format::UPCE << ZXing::BarcodeFormat::UPCE << 0x8000;
}

// Both directions of the table, row by row.
void tst_Format::enumeratorsFollowTheReadersBits()
{
    QFETCH(Format::BarcodeFormat, format);
    QFETCH(ZXing::BarcodeFormat, reader);
    QFETCH(int, value);

    // Pins the public number itself. The two comparisons that follow then check the way from the
    // reader and the way to it.
    QCOMPARE(int(format), value);
    QCOMPARE(Zebrant::formatFromZXing(reader), format);
    // NoFormat turned into a flag set is the empty set, which asks for everything, so this row
    // expects Any although its reader column says None. A row such as Code39 expects just its own
    // bit, 0x0004.
    ZXing::BarcodeFormats expected = format == Format::NoFormat ? ZXing::BarcodeFormat::Any
                                                                  : ZXing::BarcodeFormats(reader);
    // QRCode asks for the whole family.
    if (format == Format::QRCode)
        expected |= ZXing::BarcodeFormat::MicroQRCode;
    QCOMPARE(readerBits(Zebrant::formatsToZXing(format)), readerBits(expected));
}

void tst_Format::formatsToZXing_data()
{
    QTest::addColumn<Format::BarcodeFormats>("formats");
    QTest::addColumn<int>("readerFormats");

    QTest::newRow("empty set asks for everything the reader knows, Micro QR included")
        << Format::BarcodeFormats() << readerBits(ZXing::BarcodeFormat::Any);
    // Micro QR has no enumerator of its own in Format, so its bit is taken from the reader instead
    // of being written as a number.
    const int microQr = int(ZXing::BarcodeFormat::MicroQRCode);
    QTest::newRow("QR Code and EAN-13, Micro QR included") << (Format::QRCode | Format::EAN13) << (0x2200 | microQr);
    // 0xffff sets the sixteen known bits together. QRCode is among them, so the Micro QR bit joins
    // the result here too.
    QTest::newRow("every enumerator") << Format::BarcodeFormats(0xffff) << (0xffff | microQr);
    // 0x30000 sets two bits that no enumerator has. The set is not empty, so it must not be taken
    // for "everything": the result is an empty reader set, unlike the first row.
    QTest::newRow("bits above UPC-E only give the empty reader set")
        << Format::BarcodeFormats(Format::BarcodeFormat(0x30000)) << 0x0000;
    // 0x10001 goes in and 0x0001 comes out: the unknown bit neither reaches the reader nor spoils
    // Aztec beside it.
    QTest::newRow("bits above UPC-E are dropped beside known ones")
        << Format::BarcodeFormats(Format::BarcodeFormat(0x10000 | Format::Aztec)) << 0x0001;
}

void tst_Format::formatsToZXing()
{
    QFETCH(Format::BarcodeFormats, formats);
    QFETCH(int, readerFormats);

    QCOMPARE(readerBits(Zebrant::formatsToZXing(formats)), readerFormats);
}

void tst_Format::formatFromZXing_data()
{
    QTest::addColumn<ZXing::BarcodeFormat>("reader");
    QTest::addColumn<Format::BarcodeFormat>("format");

    QTest::newRow("QR Code") << ZXing::BarcodeFormat::QRCode << Format::QRCode;
    // Two reader formats share one public format, so the way back from QRCode cannot tell which of
    // them was read.
    QTest::newRow("Micro QR Code is a QR Code") << ZXing::BarcodeFormat::MicroQRCode << Format::QRCode;
    // 1 << 24 lies far above UPCE, the highest bit of the table at 0x8000.
    QTest::newRow("a format the table does not know") << ZXing::BarcodeFormat(1 << 24) << Format::NoFormat;
    // The value is 0x2200. A lookup that tested single bits would find QRCode or EAN13 in it; the
    // whole value has to match.
    QTest::newRow("a combination is no single format")
        << ZXing::BarcodeFormat(int(ZXing::BarcodeFormat::QRCode) | int(ZXing::BarcodeFormat::EAN13))
        << Format::NoFormat;
    QTest::newRow("none") << ZXing::BarcodeFormat::None << Format::NoFormat;
}

void tst_Format::formatFromZXing()
{
    QFETCH(ZXing::BarcodeFormat, reader);
    QFETCH(Format::BarcodeFormat, format);

    QCOMPARE(Zebrant::formatFromZXing(reader), format);
}

void tst_Format::metaObjectDeclaresEnumAndFlags()
{
    const QMetaObject &metaObject = Format::staticMetaObject;
    QCOMPARE(metaObject.className(), "Zebrant::Format");
    QCOMPARE(metaObject.methodCount(), 0);
    QCOMPARE(metaObject.propertyCount(), 0);
    QCOMPARE(metaObject.classInfoCount(), 0);
    // The enumeration and its flag type count as one entry each.
    QCOMPARE(metaObject.enumeratorCount(), 2);

    // indexOfEnumerator gives -1 for an unknown name, and enumerator(-1) is an invalid QMetaEnum,
    // so a missing declaration is caught by isValid below.
    const QMetaEnum formatEnum = metaObject.enumerator(metaObject.indexOfEnumerator("BarcodeFormat"));
    QVERIFY(formatEnum.isValid());
    QVERIFY(!formatEnum.isFlag());
    // Sixteen formats and NoFormat. Keys keep their order of declaration, so index 16 is the last
    // one.
    QCOMPARE(formatEnum.keyCount(), 17);
    QCOMPARE(formatEnum.key(0), "NoFormat");
    QCOMPARE(formatEnum.key(16), "UPCE");
    QCOMPARE(formatEnum.keyToValue("DataBarExpanded"), 0x0040);

    const QMetaEnum flagEnum = metaObject.enumerator(metaObject.indexOfEnumerator("BarcodeFormats"));
    QVERIFY(flagEnum.isValid());
    QVERIFY(flagEnum.isFlag());
    // A flag type has two names: it is found as BarcodeFormats, while enumName gives the
    // enumeration its values come from.
    QCOMPARE(flagEnum.enumName(), "BarcodeFormat");
    QCOMPARE(flagEnum.keysToValue("QRCode|EAN13"), 0x2200);
}

void tst_Format::metaTypesAreRegisteredByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("registeredName");

    QTest::newRow("enumeration") << QByteArray("Zebrant::Format::BarcodeFormat")
                                 << QByteArray("Zebrant::Format::BarcodeFormat");
    QTest::newRow("flag set") << QByteArray("QFlags<Zebrant::Format::BarcodeFormat>")
                              << QByteArray("QFlags<Zebrant::Format::BarcodeFormat>");
    // The alias has to be found as well, but the type found reports its canonical QFlags name, so
    // the two columns differ in this row.
    QTest::newRow("flag set alias") << QByteArray("Zebrant::Format::BarcodeFormats")
                                    << QByteArray("QFlags<Zebrant::Format::BarcodeFormat>");
    QTest::newRow("scan result") << QByteArray("Zebrant::ScanResult") << QByteArray("Zebrant::ScanResult");
}

// Looked up by name only, as a queued connection or QML would.
void tst_Format::metaTypesAreRegisteredByName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, registeredName);

    // The type itself is not named in this test, as QMetaType::fromType would register it and hide
    // a registration that is missing.
    const QMetaType found = QMetaType::fromName(name);
    QVERIFY2(found.isValid(), name.constData());
    QCOMPARE(QByteArray(found.name()), registeredName);
}

void tst_Format::enumTravelsThroughVariantAndStream()
{
    const QVariant variant = QVariant::fromValue(Format::PDF417);
    QCOMPARE(variant.metaType().name(), "Zebrant::Format::BarcodeFormat");
    QCOMPARE(variant.toInt(), 0x1000);
    QVERIFY(QMetaType::fromType<Format::BarcodeFormat>().flags().testFlag(QMetaType::IsEnumeration));
    QCOMPARE(QMetaType::fromType<Format::BarcodeFormats>().name(), "QFlags<Zebrant::Format::BarcodeFormat>");

    QByteArray buffer;
    {
        // The inner scope ends the writing stream before the buffer is measured and read.
        QDataStream out(&buffer, QIODevice::WriteOnly);
        out << Format::QRCode;
    }
    // The enumeration is streamed as a 32-bit integer, hence four bytes.
    QCOMPARE(buffer.size(), 4);
    QDataStream in(buffer);
    // Starts from another value than the one written, so a read that did nothing would fail the
    // comparison.
    Format::BarcodeFormat read = Format::NoFormat;
    in >> read;
    QCOMPARE(read, Format::QRCode);
}

void tst_Format::displayName_data()
{
    // Plain ints, since the last row holds a combination that is no enumerator.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");

    QTest::newRow("QR Code") << int(Format::QRCode) << QStringLiteral("QR Code");
    QTest::newRow("EAN-13") << int(Format::EAN13) << QStringLiteral("EAN-13");
    QTest::newRow("Data Matrix") << int(Format::DataMatrix) << QStringLiteral("Data Matrix");
    QTest::newRow("DataBar Expanded") << int(Format::DataBarExpanded) << QStringLiteral("DataBar Expanded");
    QTest::newRow("UPC-E") << int(Format::UPCE) << QStringLiteral("UPC-E");
    QTest::newRow("no format") << int(Format::NoFormat) << QString();
    // 0x2200 has no name of its own. The expected string is empty, not a list of the two names.
    QTest::newRow("two formats") << int(Format::QRCode | Format::EAN13) << QString();
}

// What a user is shown for a format, also through a result.
void tst_Format::displayName()
{
    QFETCH(int, format);
    QFETCH(QString, name);

    QCOMPARE(Format::displayName(Format::BarcodeFormat(format)), name);
    // The name must also be a declared property, so that code that knows only the meta-object can
    // reach it. A result that holds nothing has an empty name.
    QVERIFY(ScanResult::staticMetaObject.indexOfProperty("formatName") >= 0);
    QCOMPARE(ScanResult().formatName(), QString());
}

// These tests need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_Format)
#include "tst_format.moc"
