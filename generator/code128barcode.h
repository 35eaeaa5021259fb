#ifndef ZEBRANT_CODE128BARCODE_H
#define ZEBRANT_CODE128BARCODE_H

#include "abstractbarcodeprivate.h"
#include "bitvector.h"

#include <QtCore/QList>

namespace Zebrant {

// Code 128 over the bytes 0x00 to 0x7F, switching among the code sets A, B
// and C as it goes; bytes above 0x7F are passed over. In GS1 mode the symbol
// is GS1-128: FNC1 follows the start symbol and stands for every group
// separator (0x1D) of the element string, in whichever code set is in force.
class ZEBRANT_AUTOTEST_EXPORT Code128Barcode : public AbstractBarcodePrivate
{
public:
    enum class CodeSet : quint8 { None, A, B, C };

    struct CodeSetDecision
    {
        int symbol = -1; // start, Code or Shift symbol to emit first, or noSymbol
        CodeSet codeSet = CodeSet::None; // the set the character is encoded in
    };

    struct Symbol
    {
        QList<int> values; // start symbol to check character
        BitVector modules; // every symbol's pattern and the stop, bit i = module i
    };

    static constexpr int noSymbol = -1;

    Code128Barcode();

    QImage paintImage() override;
    bool supportsDataMode(Barcode::DataMode mode) const override;
    QString humanReadableText() override;

    // Where the runs measured last end. The encoder walks forward, so a run
    // measured once serves every later position inside it and the whole
    // symbol is decided in linear time.
    struct RunCache
    {
        int digitsEnd = -1;
        int setAEnd = -1;
        int setBEnd = -1;
    };

    static CodeSetDecision decideCodeSet(const QByteArray &bytes, int position, CodeSet inForce);
    static CodeSetDecision decideCodeSet(const QByteArray &bytes, int position, CodeSet inForce,
                                         RunCache &runs);
    enum class Function : quint8 { None, Fnc1 };
    static Symbol encode(const QByteArray &bytes, Function separators = Function::None);
    static uint patternFor(int value);
    static int maximumDataLength();
};

} // namespace Zebrant

#endif // ZEBRANT_CODE128BARCODE_H
