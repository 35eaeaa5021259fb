#ifndef ZEBRANT_ITFBARCODE_H
#define ZEBRANT_ITFBARCODE_H

#include "abstractbarcodeprivate.h"
#include "gtin.h"

namespace Zebrant {

// Interleaved 2 of 5 through the ZXing writer: an even number of digits, or
// with bearer bars ITF-14, a GTIN-14 between two bearer bars.
class ZEBRANT_AUTOTEST_EXPORT ItfBarcode : public AbstractBarcodePrivate
{
public:
    // Rows of the module image with bearer bars: one bearer row above and
    // below seven bar rows, so that a bearer is 1/7 of the bar height, near
    // the 4.8 mm to 32 mm GS1 asks of ITF-14 bearers in print.
    static constexpr int bearerRows = 1;
    static constexpr int barRowsWithBearers = 7;

    ItfBarcode();

    QImage paintImage() override;
    QString humanReadableText() override;
    int barRowCount() const override;

    // The digits the symbol holds, or why there are none.
    static CheckedDigits contents(const QString &text, bool itf14);

private:
    QString dataText() const;
};

} // namespace Zebrant

#endif // ZEBRANT_ITFBARCODE_H
