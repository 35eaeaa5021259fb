#ifndef ZEBRANT_DATAMATRIXPLACEMENT_H
#define ZEBRANT_DATAMATRIXPLACEMENT_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QList>

namespace Zebrant {

// What a module of the Data Matrix mapping matrix (the data regions without
// their finder and timing patterns) carries.
namespace DataMatrixModule {
// Bit b (0 the most significant) of codeword c is c · 8 + b; the rest:
constexpr int fixedDark = -1; // the fixed pattern in the lower right corner
constexpr int fixedLight = -2;
} // namespace DataMatrixModule

// The ECC 200 placement of codewords in a mapping matrix of rows × columns
// modules (ISO/IEC 16022, annex F), row by row from the top: for each module
// the codeword bit it carries or a fixed pattern value.
ZEBRANT_AUTOTEST_EXPORT QList<int> dataMatrixPlacement(int rows, int columns);

} // namespace Zebrant

#endif // ZEBRANT_DATAMATRIXPLACEMENT_H
