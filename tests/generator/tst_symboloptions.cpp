// The choices a caller may make beyond data and colours: QR Code level and
// version, Data Matrix size, Aztec error correction share.

#include "aztecbarcode.h"

#include "generatorfixture.h"
#include "zxingreader.h"

#include <QtTest/QtTest>

using Zebrant::Barcode;
using Zebrant::BarcodeType;

namespace {

// 38 characters, which QR Code stores as 38 bytes because of the lower-case letters. The version
// rows below depend on that length, so a longer or shorter text moves their expected levels.
const QString sample = QStringLiteral("https://zebrant.example/label?id=12345");

} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row. The tests set the option, check that its getter gives it back, set the data and draw. A
// refused choice shows up as a null image; for the others the symbol is decoded, so that a
// well-formed picture of the wrong text fails too.
class tst_SymbolOptions : public QObject
{
    Q_OBJECT

private slots:
    void qrMinimumLevel_data();
    void qrMinimumLevel();
    void qrVersion_data();
    void qrVersion();
    void dataMatrixSize_data();
    void dataMatrixSize();
    void aztecErrorCorrection_data();
    void aztecErrorCorrection();
    void otherSymbologiesPassOver();
};

void tst_SymbolOptions::qrMinimumLevel_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("level"); // empty: no symbol

    const QString large(2500, u'x');
    // Version 40, the largest, holds 1273 bytes at H, 1663 at Q, 2331 at M and 2953 at L. So 2500
    // letters leave only L, and 1800 are too many for Q but fit M.
    QTest::newRow("automatic takes Q when it fits") << sample << int(Barcode::AutomaticErrorCorrection) << "Q";
    // The minimum is a lower bound and not the level to use: asking for L must not weaken a symbol
    // that has room for Q.
    QTest::newRow("minimum L still tries Q first") << sample << int(Barcode::ErrorCorrectionL) << "Q";
    QTest::newRow("minimum H") << sample << int(Barcode::ErrorCorrectionH) << "H";
    QTest::newRow("large data falls to L automatically") << large << int(Barcode::AutomaticErrorCorrection) << "L";
    QTest::newRow("large data falls to M at minimum M") << QString(1800, u'x') << int(Barcode::ErrorCorrectionM)
                                                        << "M";
    QTest::newRow("large data does not fit H") << large << int(Barcode::ErrorCorrectionH) << "";
}

void tst_SymbolOptions::qrMinimumLevel()
{
    QFETCH(QString, data);
    QFETCH(int, minimum);
    QFETCH(QString, level);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::QRCode);
    barcode->setMinimumErrorCorrection(Barcode::ErrorCorrection(minimum));
    QCOMPARE(int(barcode->minimumErrorCorrection()), minimum);
    barcode->setData(data);
    const QImage modules = barcode->toImage(barcode->minimumSize());
    // Compares both ways: a symbol where none should fit fails, and so does a missing one.
    QCOMPARE(modules.isNull(), level.isEmpty());
    if (level.isEmpty())
        return;
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules, 3));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, data);
    // The text decodes alike at every level, so only the level the reader reports shows which one
    // was chosen.
    QCOMPARE(decoded.ecLevel, level);
}

void tst_SymbolOptions::qrVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("level"); // empty: no symbol
    QTest::addColumn<QString>("reason");

    // Version 10 would hold the sample at H as well, but without a stated minimum the search
    // begins at Q.
    QTest::newRow("version 10 at the highest level that fits") << 10 << 0 << "Q" << QStringLiteral("");
    // Version 3 holds 32 bytes at Q and 42 at M, so the 38 bytes of the sample end up at M. With a
    // minimum of Q, as in a later row, nothing is left to fall to.
    QTest::newRow("version 3 only fits at a lower level") << 3 << 0 << "M" << QStringLiteral("");
    QTest::newRow("version 40") << 40 << int(Barcode::ErrorCorrectionH) << "H" << QStringLiteral("");
    // Version 2 holds 32 bytes even at L. The version asked for is binding: it is refused and not
    // raised to 3.
    QTest::newRow("version 2 is too small") << 2 << 0 << "" << QStringLiteral("QR Code: the data do not fit version 2 at level L or above");
    QTest::newRow("version 3 is too small at minimum Q") << 3 << int(Barcode::ErrorCorrectionQ) << "" << QStringLiteral("QR Code: the data do not fit version 3 at level Q or above");
    QTest::newRow("version 41 does not exist") << 41 << 0 << "" << QStringLiteral("QR Code version 41 does not exist; versions are 1 to 40");
    QTest::newRow("negative version") << -1 << 0 << "" << QStringLiteral("QR Code version -1 does not exist; versions are 1 to 40");
}

void tst_SymbolOptions::qrVersion()
{
    QFETCH(int, version);
    QFETCH(int, minimum);
    QFETCH(QString, level);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::QRCode);
    barcode->setSymbolVersion(version);
    // The setter keeps any number, 41 and -1 included; the refusal comes only when the symbol is
    // made.
    QCOMPARE(barcode->symbolVersion(), version);
    barcode->setMinimumErrorCorrection(Barcode::ErrorCorrection(minimum));
    barcode->setData(sample);
    // At its minimum size the image has one pixel per module, quiet zone included: version 3 gives
    // 17 + 12 + 8 = 37 pixels across.
    const QImage modules = barcode->toImage(barcode->minimumSize());
    QCOMPARE(modules.isNull(), level.isEmpty());
    QFETCH(QString, reason);
    // Checked before the early return, so that a refusal must give its exact reason and a success
    // must leave the error string empty.
    QCOMPARE(barcode->errorString(), reason);
    if (level.isEmpty())
        return;
    // 17 + 4 · version modules and the quiet zone of 4 on each side.
    QCOMPARE(modules.width(), 17 + 4 * version + 8);
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules, 3));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, sample);
    QCOMPARE(decoded.ecLevel, level);
}

void tst_SymbolOptions::dataMatrixSize_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("reason");

    // The text would go into a smaller symbol, so this shows that the size is taken exactly and
    // not as an upper limit.
    QTest::newRow("24x24 for short text") << "ABC123" << QSize(24, 24) << true << QStringLiteral("");
    QTest::newRow("104x104") << "ABC123" << QSize(104, 104) << true << QStringLiteral("");
    // QSize takes width first, whereas Data Matrix sizes and the error texts put rows first.
    // QSize(18, 8) is therefore the 8x18 symbol, and QSize(8, 18) in the last row is reported as
    // 18x8.
    QTest::newRow("rectangle 8x18 is 18 columns") << "1234" << QSize(18, 8) << true << QStringLiteral("");
    QTest::newRow("rectangle 16x48") << "Zebrant label" << QSize(48, 16) << true << QStringLiteral("");
    // A 10x10 symbol carries 3 data codewords, far fewer than the sample needs. The size exists,
    // so the reason differs from the one for a size Data Matrix lacks.
    QTest::newRow("10x10 too small for the text") << sample << QSize(10, 10) << false << QStringLiteral("Data Matrix: the data do not fit a 10x10 symbol");
    QTest::newRow("25x25 is no Data Matrix size") << "ABC" << QSize(25, 25) << false << QStringLiteral("Data Matrix has no 25x25 symbol (rows by columns)");
    QTest::newRow("8x18 turned round is no size") << "1234" << QSize(8, 18) << false << QStringLiteral("Data Matrix has no 18x8 symbol (rows by columns)");
}

void tst_SymbolOptions::dataMatrixSize()
{
    QFETCH(QString, data);
    QFETCH(QSize, size);
    QFETCH(bool, made);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::DataMatrix);
    barcode->setSymbolSize(size);
    // A size that does not exist is also stored unchanged and is refused only on drawing.
    QCOMPARE(barcode->symbolSize(), size);
    barcode->setData(data);
    const QImage modules = barcode->toImage(barcode->minimumSize());
    QCOMPARE(!modules.isNull(), made);
    QFETCH(QString, reason);
    QCOMPARE(barcode->errorString(), reason);
    if (!made)
        return;
    // The symbol and a quiet zone of 2 modules on each side.
    QCOMPARE(modules.size(), size + QSize(4, 4));
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules, 4));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, data);
}

void tst_SymbolOptions::aztecErrorCorrection_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("made");

    // 0 stands for the library's own share, so it is accepted although 4 is refused as too little.
    QTest::newRow("default") << 0 << true;
    // 5 and 90 are the ends of the accepted range; the rows for 4 and 91 lie just outside them.
    QTest::newRow("5 percent") << 5 << true;
    QTest::newRow("50 percent") << 50 << true;
    QTest::newRow("90 percent") << 90 << true;
    QTest::newRow("4 percent is too little") << 4 << false;
    QTest::newRow("91 percent is too much") << 91 << false;
}

void tst_SymbolOptions::aztecErrorCorrection()
{
    QFETCH(int, percent);
    QFETCH(bool, made);

    std::optional<Barcode> barcode = Barcode::create(BarcodeType::Aztec);
    barcode->setErrorCorrectionPercent(percent);
    QCOMPARE(barcode->errorCorrectionPercent(), percent);
    barcode->setData(sample);
    const QImage modules = barcode->toImage(barcode->minimumSize());
    QCOMPARE(!modules.isNull(), made);
    if (!made)
        return;
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::matrixPicture(modules, 4));
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, sample);
    // More error correction never gives a smaller symbol.
    std::optional<Barcode> defaults = Barcode::create(BarcodeType::Aztec);
    defaults->setData(sample);
    // The side at the default share is the yardstick for the comparison. No image is needed, as
    // the minimum size counts modules.
    const int defaultSide = int(defaults->minimumSize().width());
    // Aztec sizes grow in steps, so a share slightly above the default could give the same side
    // and fail the strict comparison. A new row above the default must be far enough from it to
    // reach the next step. Below the default an equal side is allowed, and the row for 0 compares
    // nothing.
    if (percent > Zebrant::defaultAztecEccPercent)
        QVERIFY(modules.width() > defaultSide);
    else if (percent != 0)
        QVERIFY(modules.width() <= defaultSide);
}

// Code 128 has no use for any of these options. They must neither cause a refusal nor change a
// pixel, so an application can set them once and then switch symbology.
void tst_SymbolOptions::otherSymbologiesPassOver()
{
    std::optional<Barcode> plain = Barcode::create(BarcodeType::Code128);
    plain->setData(sample);
    std::optional<Barcode> tuned = Barcode::create(BarcodeType::Code128);
    tuned->setData(sample);
    tuned->setSymbolVersion(7);
    tuned->setSymbolSize(QSize(24, 24));
    tuned->setErrorCorrectionPercent(50);
    tuned->setMinimumErrorCorrection(Barcode::ErrorCorrectionH);
    tuned->setBearerBars(true);
    // Image equality covers the dimensions too, so the minimum size must also be unaffected.
    QCOMPARE(tuned->toImage(tuned->minimumSize()), plain->toImage(plain->minimumSize()));
}

QTEST_MAIN(tst_SymbolOptions)
#include "tst_symboloptions.moc"
