// Our definition of ZXing::Result::operator==, which the zxing-cpp 1.4 reader
// calls on its own results and which Debian builds with an assertion that
// aborts the process.
//
// The reader calls the operator in two places we cannot steer around: when
// ReadBarcodes drops a symbol that an earlier pass already found, and when its
// linear-symbol row scanner merges the rows of one symbol. Its own definition
// asserts that the left-hand result was read on a single row, so a linear
// symbol met on several rows (a Code 128 turned on its side, a DataBar whose
// reader counts its rows itself) aborts whoever scans it. Avoiding those paths
// would mean giving up multi-symbol reading and multi-row linear reading, and
// a read in a child process would cost a process per frame; so we replace the
// one function instead.
//
// libZXing calls the operator through its procedure linkage table (all eight
// calls), so the dynamic linker binds them to the first definition in
// libZXing's lookup scope. It is linked with BIND_NOW, so the binding is made
// once, when libZXing is loaded, by whichever library brings it in. Both our
// libraries depend on libZXing, and both carry this file: the one that brings
// libZXing in comes before it in that scope, in the global scope of a program
// that links it (breadth first: a program's own libraries before theirs) as
// in the local scope that dlopen builds for a plug-in (the QML modules,
// zebrant's scan module). A program that loads libZXing before either of ours
// (names it first on its own link line, preloads it, or dlopen's it globally)
// keeps libZXing's definition; readercomparison.h finds that out and reads
// around it.
//
// The definition keeps the 1.4 semantics wherever 1.4 does not assert: same
// format; same content unless one of the two has an error; for matrix
// symbols, the centre of the other inside this one; for linear symbols read on
// one row, the other's first or last row within half this row's length of it.
// Where 1.4 asserts (this result spans several rows) the same nearness is
// tried both ways, and overlapping bounding boxes count too. Both ways matter
// for DataBar, whose 1.4 reader reports one symbol per row it meets, each
// claiming two rows and only a pixel or two high: the four rows of one symbol
// must fold into one, as single-row results do.

#include "resultcomparison.h"

#if ZEBRANT_REPLACES_READER_COMPARISON

#include <ZXing/BarcodeFormat.h>
#include <ZXing/ByteArray.h>
#include <ZXing/Content.h>
#include <ZXing/DecodeStatus.h>
#include <ZXing/Error.h>
#include <ZXing/Quadrilateral.h>
#include <ZXing/StructuredAppend.h>

// The library builds with hidden visibility, but this one member must be
// exported for the dynamic linker to find it. Visibility is fixed where a
// member is first declared, so Result.h (alone: the headers it includes are
// in already) is read with default visibility.
#pragma GCC visibility push(default)
#include <ZXing/Result.h>
#pragma GCC visibility pop

#include <algorithm>

namespace {

constexpr ZXing::BarcodeFormats matrixFormats = ZXing::BarcodeFormat::MatrixCodes;

// Whether the other's first or last row lies within half the length of this
// one's first row from it.
bool isNearRow(const ZXing::Result &reference, const ZXing::Result &other)
{
    const ZXing::Position &row = reference.position();
    const ZXing::Position &symbol = other.position();
    const int fromTop = maxAbsComponent(symbol.topLeft() - row.topLeft());
    const int fromBottom = maxAbsComponent(symbol.bottomLeft() - row.topLeft());
    const int rowLength = maxAbsComponent(row.topLeft() - row.bottomRight());
    return std::min(fromTop, fromBottom) < rowLength / 2;
}

// The boxes of the corners, whichever way the symbol is turned.
bool boundingBoxesIntersect(const ZXing::Position &a, const ZXing::Position &b)
{
    const auto [aLeft, aRight] = std::minmax({a[0].x, a[1].x, a[2].x, a[3].x});
    const auto [aTop, aBottom] = std::minmax({a[0].y, a[1].y, a[2].y, a[3].y});
    const auto [bLeft, bRight] = std::minmax({b[0].x, b[1].x, b[2].x, b[3].x});
    const auto [bTop, bBottom] = std::minmax({b[0].y, b[1].y, b[2].y, b[3].y});
    return aLeft <= bRight && bLeft <= aRight && aTop <= bBottom && bTop <= aBottom;
}

} // namespace

bool ZXing::Result::operator==(const Result &other) const
{
    markReaderComparisonReached();
    if (format() != other.format())
        return false;
    if (bytes() != other.bytes() && !error() && !other.error())
        return false;
    if (matrixFormats.testFlag(format()))
        return IsInside(Center(other.position()), position());
    if (lineCount() <= 1)
        return isNearRow(*this, other);
    return isNearRow(*this, other) || isNearRow(other, *this)
        || boundingBoxesIntersect(position(), other.position());
}

#endif // ZEBRANT_REPLACES_READER_COMPARISON
