#include "layout/retailtext.h"

namespace ZebrantTool {

namespace {

// Module widths of the EAN/UPC pieces (ISO/IEC 15420, 5.1): a normal guard
// (101), the centre guard (01010), UPC-E's end guard (010101) and one digit.
constexpr int guardModules = 3;
constexpr int centreGuardModules = 5;
constexpr int upcEEndGuardModules = 6;
constexpr int digitModules = 7;
// A digit printed beside the bars sits in the quiet zone, centred this far
// from the nearest bar.
constexpr qreal outsideDigitOffset = 4.5;

int firstDarkModule(const QImage &row)
{
    const QRgb light = row.pixel(0, 0);
    for (int x = 0; x < row.width(); ++x) {
        if (row.pixel(x, 0) != light)
            return x;
    }
    return -1;
}

// EAN-13: the first digit left of the bars, then two groups of six.
RetailText ean13(const QString &digits, int x)
{
    RetailText text;
    const int left = x + guardModules;
    const int right = left + 6 * digitModules + centreGuardModules;
    text.groups = {{digits.left(1), x - outsideDigitOffset},
                   {digits.mid(1, 6), left + 3.0 * digitModules},
                   {digits.mid(7, 6), right + 3.0 * digitModules}};
    text.longBars = {{x, guardModules}, {left + 6 * digitModules, centreGuardModules},
                     {right + 6 * digitModules, guardModules}};
    text.widestGroup = 6;
    text.groupModules = 6 * digitModules;
    return text;
}

// UPC-A: the number system digit and the check digit outside the bars, whose
// characters reach down like the guards, and two groups of five.
RetailText upcA(const QString &digits, int x)
{
    RetailText text;
    const int left = x + guardModules;
    const int right = left + 6 * digitModules + centreGuardModules;
    const int end = right + 6 * digitModules;
    text.groups = {{digits.left(1), x - outsideDigitOffset},
                   {digits.mid(1, 5), left + digitModules + 2.5 * digitModules},
                   {digits.mid(6, 5), right + 2.5 * digitModules},
                   {digits.mid(11, 1), end + guardModules + outsideDigitOffset}};
    text.longBars = {{x, guardModules + digitModules}, {left + 6 * digitModules, centreGuardModules},
                     {end - digitModules, digitModules + guardModules}};
    text.widestGroup = 5;
    text.groupModules = 5 * digitModules;
    return text;
}

// EAN-8: two groups of four between the guards.
RetailText ean8(const QString &digits, int x)
{
    RetailText text;
    const int left = x + guardModules;
    const int right = left + 4 * digitModules + centreGuardModules;
    text.groups = {{digits.left(4), left + 2.0 * digitModules}, {digits.mid(4, 4), right + 2.0 * digitModules}};
    text.longBars = {{x, guardModules}, {left + 4 * digitModules, centreGuardModules},
                     {right + 4 * digitModules, guardModules}};
    text.widestGroup = 4;
    text.groupModules = 4 * digitModules;
    return text;
}

// UPC-E: the number system digit left, six digits, the check digit right.
RetailText upcE(const QString &digits, int x)
{
    RetailText text;
    const int left = x + guardModules;
    const int end = left + 6 * digitModules;
    text.groups = {{digits.left(1), x - outsideDigitOffset},
                   {digits.mid(1, 6), left + 3.0 * digitModules},
                   {digits.mid(7, 1), end + upcEEndGuardModules + outsideDigitOffset}};
    text.longBars = {{x, guardModules}, {end, upcEEndGuardModules}};
    text.widestGroup = 6;
    text.groupModules = 6 * digitModules;
    return text;
}

} // namespace

std::optional<RetailText> retailText(Zebrant::BarcodeType type, const QString &digits, const QImage &row)
{
    if (row.isNull())
        return std::nullopt;
    const int x = firstDarkModule(row);
    if (x < 0)
        return std::nullopt;
    switch (type) {
    case Zebrant::BarcodeType::EAN13:
        return digits.size() == 13 ? std::optional(ean13(digits, x)) : std::nullopt;
    case Zebrant::BarcodeType::UPCA:
        return digits.size() == 12 ? std::optional(upcA(digits, x)) : std::nullopt;
    case Zebrant::BarcodeType::EAN8:
        return digits.size() == 8 ? std::optional(ean8(digits, x)) : std::nullopt;
    case Zebrant::BarcodeType::UPCE:
        return digits.size() == 8 ? std::optional(upcE(digits, x)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace ZebrantTool
