// The ECC 200 codeword placement, checked against the modules libdmtx draws
// for its own codewords in every size it makes.

#include "datamatrixplacement.h"

#include <dmtx.h>

#include <QtTest/QtTest>

#include <memory>

using Zebrant::dataMatrixPlacement;

namespace {

// dmtxEncodeDestroy takes the address of a pointer and clears it. The parameter is a local copy,
// so its address can be passed without touching the one held by unique_ptr.
struct DmtxEncodeDeleter
{
    void operator()(DmtxEncode *encoder) const { dmtxEncodeDestroy(&encoder); }
};
using DmtxEncodePointer = std::unique_ptr<DmtxEncode, DmtxEncodeDeleter>;

// Used both as the margin given to libdmtx and as the offset when reading pixels; the two must
// stay equal.
constexpr int quietZone = 2;

// Takes symbol coordinates without the margin. Four bytes per pixel match the 32-bit packing set
// on the encoder, and one pixel per module its module size. Module (0, 0) is at two rows plus 8
// bytes. One colour channel is enough, as the image is only black and white.
bool isDarkInLibdmtxImage(const DmtxEncode &encoder, int symbolRow, int symbolColumn)
{
    const DmtxImage &image = *encoder.image;
    const unsigned char *pixel = image.pxl + qsizetype(quietZone + symbolRow) * image.rowSizeBytes
            + qsizetype(quietZone + symbolColumn) * 4;
    return pixel[1] == 0;
}

} // namespace

class tst_DataMatrixPlacement : public QObject
{
    Q_OBJECT

private slots:
    void matchesLibdmtx_data();
    void matchesLibdmtx();
    void tooSmallGivesNothing();
};

void tst_DataMatrixPlacement::matchesLibdmtx_data()
{
    QTest::addColumn<int>("sizeIndex");
    // The size indices are consecutive, so the loop covers the squares and then the rectangles.
    for (int index = DmtxSymbol10x10; index <= DmtxSymbol16x48; ++index)
        QTest::addRow("%dx%d", dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, index),
                      dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, index))
                << index;
}

void tst_DataMatrixPlacement::matchesLibdmtx()
{
    QFETCH(int, sizeIndex);

    DmtxEncodePointer encoder{dmtxEncodeCreate()};
    QVERIFY(encoder);
    dmtxEncodeSetProp(encoder.get(), DmtxPropSizeRequest, sizeIndex);
    dmtxEncodeSetProp(encoder.get(), DmtxPropPixelPacking, DmtxPack32bppRGBX);
    dmtxEncodeSetProp(encoder.get(), DmtxPropModuleSize, 1);
    dmtxEncodeSetProp(encoder.get(), DmtxPropMarginSize, quietZone);
    // The array ends in a NUL, which the length passed below leaves out.
    unsigned char text[] = "Z9"; // fits the smallest size
    QCOMPARE(dmtxEncodeDataMatrix(encoder.get(), int(sizeof(text) - 1), text), DmtxPass);

    const int rows = encoder->region.mappingRows;
    const int columns = encoder->region.mappingCols;
    const int regionRows = dmtxGetSymbolAttribute(DmtxSymAttribDataRegionRows, sizeIndex);
    const int regionColumns = dmtxGetSymbolAttribute(DmtxSymAttribDataRegionCols, sizeIndex);
    const QList<int> placement = dataMatrixPlacement(rows, columns);
    QCOMPARE(placement.size(), qsizetype(rows) * columns);
    const unsigned char *codewords = encoder->message->code;
    // One flag per bit of all codewords, error correction included, to find bits placed twice or
    // not at all.
    QList<bool> used(qsizetype(encoder->message->codeSize) * 8, false);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int bit = placement[qsizetype(row) * columns + column];
            QVERIFY(bit >= Zebrant::DataMatrixModule::fixedLight);
            QVERIFY(bit < used.size());
            if (bit >= 0) {
                QVERIFY2(!used[bit], "every codeword bit has one module");
                used[bit] = true;
            }
            // Bits are numbered from the highest of each codeword: bit 10 is in codeword 1 under
            // mask 0x20. Negative values are modules with a fixed colour that carry no data.
            const bool dark = bit >= 0 ? (codewords[bit / 8] & (0x80 >> (bit % 8))) != 0
                                       : bit == Zebrant::DataMatrixModule::fixedDark;
            // Each data region sits inside its own finder and timing pattern.
            const int symbolRow = row + 2 * (row / regionRows) + 1;
            // The first border adds 1 and each region passed adds 2. With regions of 14 columns,
            // column 14 lands on 14 + 2 + 1 = 17.
            const int symbolColumn = column + 2 * (column / regionColumns) + 1;
            QCOMPARE(isDarkInLibdmtxImage(*encoder, symbolRow, symbolColumn), dark);
        }
    }
    // Together with the check for duplicates, this proves that each bit has exactly one module.
    QVERIFY(!used.contains(false));
}

void tst_DataMatrixPlacement::tooSmallGivesNothing()
{
    QVERIFY(dataMatrixPlacement(0, 0).isEmpty());
    // Four rows are fewer than the six that the flattest symbol, with 8 rows, leaves for data.
    QVERIFY(dataMatrixPlacement(4, 16).isEmpty());
}

// Only integers and raw pixel bytes are handled, so no GUI application object is needed.
QTEST_GUILESS_MAIN(tst_DataMatrixPlacement)
#include "tst_datamatrixplacement.moc"
