/*
 * Turns digit text into complete GS1 or UPC-E numbers, or into a message that says why it cannot.
 * Both completing functions work in the same order: digits only, then length, then the check
 * digit, which is appended when left out and compared when given. A UPC-E number is expanded to
 * its UPC-A form for this, since its check digit is computed over that form.
 */
#include "gtin.h"

#include <QtCore/QList>

#include <algorithm>

namespace Zebrant {

namespace {

QString digitCountError(const QString &name, int length, qsizetype given)
{
    return QStringLiteral("%1 takes %2 or %3 digits, got %4").arg(name).arg(length).arg(length + 1).arg(given);
}

} // namespace

QString quotedCharacter(char32_t codePoint)
{
    if (codePoint > 0x20 && codePoint < 0x7f)
        return QStringLiteral("'%1'").arg(QChar(char16_t(codePoint)));
    return QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
}

QString notDigitsError(const QString &name, const QString &text)
{
    // Code points rather than UTF-16 units, so that a surrogate pair counts as one position. The
    // text must hold a non-digit, or the search below ends at cend(), which must not be
    // dereferenced.
    const QList<uint> codePoints = text.toUcs4();
    const auto bad = std::find_if(codePoints.cbegin(), codePoints.cend(), [](uint c) { return c < u'0' || c > u'9'; });
    return QStringLiteral("%1 takes digits only; %2 at position %3 is not one")
            .arg(name, quotedCharacter(char32_t(*bad)))
            .arg(bad - codePoints.cbegin() + 1);
}

bool isAsciiDigits(QStringView text)
{
    // The range is spelled out because QChar::isDigit() also accepts the digits of other scripts.
    // all_of is true for empty text, hence the first test.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int gs1CheckDigit(QStringView digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += weight * (digits.at(i).unicode() - u'0');
        weight = 4 - weight;
    }
    // The outer modulo turns 10 into 0. For 123 the sum is 3*3 + 2*1 + 1*3 = 14, so the check
    // digit is 6.
    return (10 - sum % 10) % 10;
}

QString checkDigitMismatch(QChar given, int expected)
{
    return QStringLiteral("check digit %1 is wrong, expected %2").arg(given).arg(expected);
}

CheckedDigits completeWithCheckDigit(const QString &text, int length, const QString &name)
{
    if (!isAsciiDigits(text))
        return {QString(), text.isEmpty() ? digitCountError(name, length, 0) : notDigitsError(name, text)};
    if (text.size() != length && text.size() != length + 1)
        return {QString(), digitCountError(name, length, text.size())};
    const int expected = gs1CheckDigit(QStringView(text).first(length));
    if (text.size() == length)
        return {text + QChar(u'0' + expected), QString()};
    if (text.back() != QChar(u'0' + expected))
        return {QString(), name + u' ' + checkDigitMismatch(text.back(), expected)};
    return {text, QString()};
}

// The number system digit, then the six digits d1 to d6; d6 says where the
// manufacturer number ends and the zeros of the suppressed UPC-A number go.
QString expandUpcE(QStringView sevenDigits)
{
    const QString s = sevenDigits.toString();
    const QString d = s.mid(1);
    const QString system = s.left(1);
    // With system digit 0, 123451 gives 01210000345, 123453 gives 01230000045, 123454 gives
    // 01234000005 and 123456 gives 01234500006.
    switch (d.at(5).unicode()) {
    case u'0':
    case u'1':
    case u'2':
        return system + d.left(2) + d.at(5) + QStringLiteral("0000") + d.mid(2, 3);
    case u'3':
        return system + d.left(3) + QStringLiteral("00000") + d.mid(3, 2);
    case u'4':
        return system + d.left(4) + QStringLiteral("00000") + d.at(4);
    default:
        return system + d.left(5) + QStringLiteral("0000") + d.at(5);
    }
}

CheckedDigits completeUpcE(const QString &text)
{
    const QString name = QStringLiteral("UPC-E");
    if (!isAsciiDigits(text))
        return {QString(), text.isEmpty() ? QStringLiteral("UPC-E takes 6, 7 or 8 digits, got 0")
                                          : notDigitsError(name, text)};
    if (text.size() < 6 || text.size() > 8)
        return {QString(), QStringLiteral("UPC-E takes 6, 7 or 8 digits, got %1").arg(text.size())};
    const QString digits = text.size() == 6 ? QStringLiteral("0") + text : text;
    if (digits.front() != u'0' && digits.front() != u'1')
        return {QString(), QStringLiteral("UPC-E number system %1 is not 0 or 1").arg(digits.front())};
    // first(7) leaves out a check digit that was given. 0123456 expands to 01234500006, whose
    // weighted sum 45 gives 5, so the complete number is 01234565.
    const int expected = gs1CheckDigit(expandUpcE(QStringView(digits).first(7)));
    if (digits.size() == 7)
        return {digits + QChar(u'0' + expected), QString()};
    if (digits.back() != QChar(u'0' + expected))
        return {QString(), name + u' ' + checkDigitMismatch(digits.back(), expected)};
    return {digits, QString()};
}

} // namespace Zebrant
