#ifndef ZEBRANT_GTIN_H
#define ZEBRANT_GTIN_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace Zebrant {

// Digits ready for a writer, or the reason there are none.
struct ZEBRANT_AUTOTEST_EXPORT CheckedDigits
{
    QString digits;
    QString error;

    bool isValid() const { return error.isEmpty(); }
};

// Whether text is one or more of the ASCII digits 0 to 9.
ZEBRANT_AUTOTEST_EXPORT bool isAsciiDigits(QStringView text);

// The GS1 modulo-10 check digit of digits (the check digit itself left out):
// weights 3 and 1 alternate from the rightmost digit, which weighs 3.
ZEBRANT_AUTOTEST_EXPORT int gs1CheckDigit(QStringView digits);

// 'A' for printable ASCII, U+0020 for anything else.
ZEBRANT_AUTOTEST_EXPORT QString quotedCharacter(char32_t codePoint);

// "EAN-8 takes digits only; 'A' at position 3 is not one", for text that
// holds something other than a digit.
ZEBRANT_AUTOTEST_EXPORT QString notDigitsError(const QString &name, const QString &text);

// "check digit 2 is wrong, expected 1"
ZEBRANT_AUTOTEST_EXPORT QString checkDigitMismatch(QChar given, int expected);

// Digits of a GS1 number of `length` digits without its check digit: that
// many gain the check digit, one more must end in the right one. `name` is
// the symbology or field the messages speak of.
ZEBRANT_AUTOTEST_EXPORT CheckedDigits completeWithCheckDigit(const QString &text, int length, const QString &name);

// The eleven UPC-A digits (without check digit) a UPC-E number stands for:
// its number system digit followed by its six digits.
ZEBRANT_AUTOTEST_EXPORT QString expandUpcE(QStringView sevenDigits);

// UPC-E digits: 6 (number system 0 assumed), 7 (with number system 0 or 1)
// or 8 (and the check digit of the expanded UPC-A number).
ZEBRANT_AUTOTEST_EXPORT CheckedDigits completeUpcE(const QString &text);

} // namespace Zebrant

#endif // ZEBRANT_GTIN_H
