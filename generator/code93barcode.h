#ifndef ZEBRANT_CODE93BARCODE_H
#define ZEBRANT_CODE93BARCODE_H

#include "abstractbarcodeprivate.h"

#include <QtCore/QList>

namespace Zebrant {

// Full-ASCII Code 93: bytes 0 to 127 as data characters or shift pairs, the
// check characters C and K, start, stop and a termination bar.
class ZEBRANT_AUTOTEST_EXPORT Code93Barcode : public AbstractBarcodePrivate
{
public:
    static constexpr int startStopID = 47;

    Code93Barcode();

    QImage paintImage() override;
    QString humanReadableText() override;

    static QList<bool> sequenceForID(int id);
    static QList<int> symbolIDs(const QByteArray &bytes);
    static int maximumDataLength();
};

} // namespace Zebrant

#endif // ZEBRANT_CODE93BARCODE_H
