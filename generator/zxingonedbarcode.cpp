#include "zxingonedbarcode.h"

#include "zxingwriterhelpers.h"

#include <ZXing/MultiFormatWriter.h>

namespace Zebrant {

namespace {

// Smaller than any symbol: the writer returns it unscaled, a single row of
// modules, which the frame stretches to the requested height.
constexpr int requestedWidth = 1;
constexpr int requestedHeight = 1;

QString quotedCharacter(wchar_t codePoint)
{
    if (codePoint > 0x20 && codePoint < 0x7f)
        return QStringLiteral("'%1'").arg(QChar(char16_t(codePoint)));
    return QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
}

// The GS1 check digit: from the right, the digits before the check digit are
// weighted 3, 1, 3, ...; the check digit makes the sum a multiple of 10.
int gtinCheckDigit(const std::wstring &digits, size_t count)
{
    int sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const int weight = (count - i) % 2 == 1 ? 3 : 1;
        sum += weight * int(digits[i] - L'0');
    }
    return (10 - sum % 10) % 10;
}

// A GTIN number of length digits, or one digit less to have its check digit
// added: what the writer would refuse, said before it is asked.
QString gtinReason(const QString &symbology, const std::wstring &contents, size_t length)
{
    for (size_t i = 0; i < contents.size(); ++i) {
        if (contents[i] < L'0' || contents[i] > L'9')
            return QStringLiteral("%1 takes digits only; %2 at position %3 is not one")
                    .arg(symbology, quotedCharacter(contents[i]))
                    .arg(i + 1);
    }
    if (contents.size() != length && contents.size() != length - 1)
        return QStringLiteral("%1 takes %2 or %3 digits, got %4")
                .arg(symbology)
                .arg(length - 1)
                .arg(length)
                .arg(contents.size());
    if (contents.size() == length) {
        const int expected = gtinCheckDigit(contents, length - 1);
        const int given = int(contents[length - 1] - L'0');
        if (given != expected)
            return QStringLiteral("%1 check digit %2 is wrong, expected %3").arg(symbology).arg(given).arg(expected);
    }
    return QString();
}

// Why the writer would refuse the contents, for the formats whose rules are
// checked here; the others leave it to the writer's own message.
template <ZXing::BarcodeFormat Format>
QString contentsReason(const std::wstring &)
{
    return QString();
}

template <>
QString contentsReason<ZXing::BarcodeFormat::EAN13>(const std::wstring &contents)
{
    return gtinReason(QStringLiteral("EAN-13"), contents, 13);
}

} // namespace

template <ZXing::BarcodeFormat Format>
ZXingOneDBarcode<Format>::ZXingOneDBarcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

template <ZXing::BarcodeFormat Format>
QImage ZXingOneDBarcode<Format>::paintImage()
{
    const std::wstring contents = toWideString(data);
    const QString reason = contentsReason<Format>(contents);
    if (!reason.isEmpty()) {
        setErrorString(reason);
        return QImage();
    }
    QString writerMessage;
    QImage image = paintWriterSymbol(
            [&contents] {
                const ZXing::MultiFormatWriter writer(Format);
                return writer.encode(contents, requestedWidth, requestedHeight);
            },
            foreground, background, &writerMessage);
    if (image.isNull() && !writerMessage.isEmpty())
        setErrorString(QStringLiteral("%1: %2").arg(symbologyName(), writerMessage));
    return image;
}

template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;

} // namespace Zebrant
