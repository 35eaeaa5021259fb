#ifndef ZEBRANT_SYMBOLSEARCH_H
#define ZEBRANT_SYMBOLSEARCH_H

// Finding every symbol of a picture, with either release of the reader:
// found symbols are painted over and the rest read again, and the
// symbologies that zxing-cpp 1.4 reads one symbol of per picture (its
// detector starts from the middle) are read region by region too.

#include <Zebrant/zebrantscanner_export.h>

#include "zxingadapter.h"

#include <ZXing/ImageView.h>

#include <QtCore/QList>
#include <QtCore/QRect>

#include <cstdint>
#include <vector>

namespace Zebrant {

// A tightly packed luminance copy of a picture, to be painted on.
struct LuminanceCopy
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;

    ZXing::ImageView view() const { return makeImageView(pixels.data(), width, height, ZXing::ImageFormat::Lum); }
};

// The smallest rectangle holding the four corners.
ZEBRANTSCANNER_AUTOTEST_EXPORT QRect boundsOf(const ZXing::Position &position);

// Same format and content at overlapping places; for linear symbols, also
// less than a quarter of their length apart, as bands of one symbol are.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool isSameSymbol(const ReaderResult &a, const ReaderResult &b);

// Appends the valid symbols of found that results does not hold yet, while
// fewer than limit are held; returns how many were appended.
ZEBRANTSCANNER_AUTOTEST_EXPORT size_t appendNewSymbols(ReaderResults &results, ReaderResults &&found, size_t limit);

// Paints the symbol's box, a little way into its quiet zone, in the ground
// around it.
ZEBRANTSCANNER_AUTOTEST_EXPORT void paintOver(LuminanceCopy &picture, const ZXing::Position &position);

// The places of a picture that show detail (neighbouring pixels of clearly
// different luminance) within the given cells, joined where they lie less
// than a cell apart; each grown by a cell, within the picture.
ZEBRANTSCANNER_AUTOTEST_EXPORT QList<QRect> detailedRegions(const LuminanceCopy &picture, int cellSize);

// Reads each detailed region of the picture on its own, for the symbologies
// whose reader stops at one symbol (Data Matrix, Aztec, MaxiCode); appends the
// new symbols, up to hints.maxNumberOfSymbols(), and returns how many.
ZEBRANTSCANNER_AUTOTEST_EXPORT size_t readRegionsOf(const LuminanceCopy &picture, const ReaderOptions &hints,
                                                    ReaderResults &results);

// Reads picture, with every symbol of results painted over, until a read finds
// nothing new; appends what it finds, up to hints.maxNumberOfSymbols().
// readAsItIs tells that the picture as it is has been read whole already.
ZEBRANTSCANNER_AUTOTEST_EXPORT void readUntilNothingNew(LuminanceCopy &picture, const ReaderOptions &hints,
                                                        ReaderResults &results, bool readAsItIs);

} // namespace Zebrant

#endif // ZEBRANT_SYMBOLSEARCH_H
