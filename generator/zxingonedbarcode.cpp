#include "zxingonedbarcode.h"

#include "zxingwriterhelpers.h"

#include <ZXing/MultiFormatWriter.h>

#include <algorithm>

namespace Zebrant {

namespace {

// Smaller than any symbol: the writer returns it unscaled, a single row of
// modules, which the frame stretches to the requested height.
constexpr int requestedWidth = 1;
constexpr int requestedHeight = 1;

// Codabar's data characters and its start and stop characters (ANSI/AIM
// BC3-1995, table 1).
constexpr QStringView codabarDataCharacters = u"0123456789-$:/.+";
constexpr QStringView codabarGuards = u"ABCD";

bool isCodabarGuard(QChar c)
{
    return codabarGuards.contains(c.toUpper());
}

// A Codabar character takes 11 modules at most, its gap included; with the
// writer's quiet zones the row must fit the widest image the frame makes (a
// wider one could never be drawn), and the writer is spared a row of
// hundreds of millions of modules.
constexpr qsizetype maximumCodabarCharacters = (maximumImagePixels - 20) / 11;
static_assert(maximumCodabarCharacters == 6100804);

// Without start and stop characters the symbol gets A at both ends.
CheckedDigits codabarContents(const QString &text)
{
    if (text.isEmpty())
        return {QString(), QStringLiteral("Codabar needs at least one character")};
    if (text.size() > maximumCodabarCharacters)
        return {QString(), QStringLiteral("Codabar takes at most %1 characters, got %2")
                                   .arg(maximumCodabarCharacters)
                                   .arg(text.size())};
    const bool guarded = isCodabarGuard(text.front());
    if (guarded != isCodabarGuard(text.back()) || (guarded && text.size() < 2))
        return {QString(), QStringLiteral("Codabar start and stop characters (A to D) go at both ends or at neither")};
    const QStringView body = guarded ? QStringView(text).sliced(1, text.size() - 2) : QStringView(text);
    // Readers take a start and a stop character alone for no symbol at all.
    if (body.isEmpty())
        return {QString(), QStringLiteral("Codabar needs at least one character between its start and stop "
                                          "characters")};
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (!codabarDataCharacters.contains(body.at(i)))
            return {QString(), QStringLiteral("Codabar takes digits and - $ : / . + between its start and stop "
                                              "characters; %1 at position %2 is not one")
                                       .arg(quotedCharacter(body.at(i).unicode()))
                                       .arg(i + 1 + (guarded ? 1 : 0))};
    }
    if (guarded)
        return {text.front().toUpper() + body.toString() + text.back().toUpper(), QString()};
    return {QStringLiteral("A") + text + QStringLiteral("A"), QString()};
}

struct QuietZone
{
    int left = 0;
    int right = 0;
};

// The quiet zones EAN and UPC symbols need (GS1 standard,
// figure 5.2.3.4-1), in modules: wider than the writer's own, and room for
// the digits printed beside the bars. Asked for, they replace the writer's
// margin; other formats always keep the writer's.
QuietZone standardQuietZone(ZXing::BarcodeFormat format)
{
    switch (format) {
    case ZXing::BarcodeFormat::EAN13:
        return {11, 7};
    case ZXing::BarcodeFormat::EAN8:
        return {7, 7};
    case ZXing::BarcodeFormat::UPCA:
        return {9, 9};
    case ZXing::BarcodeFormat::UPCE:
        return {9, 7};
    default:
        return {};
    }
}

// The bars of the writer's row between new quiet zones.
QImage withQuietZone(const QImage &row, QuietZone zone, const QColor &background)
{
    if (row.isNull() || (zone.left == 0 && zone.right == 0))
        return row;
    const QRgb light = row.pixel(0, 0);
    int first = 0;
    while (first < row.width() && row.pixel(first, 0) == light)
        ++first;
    int last = row.width() - 1;
    while (last > first && row.pixel(last, 0) == light)
        --last;
    if (first >= row.width())
        return row;
    const int bars = last - first + 1;
    QImage framed(zone.left + bars + zone.right, 1, row.format());
    if (framed.isNull())
        return framed;
    framed.fill(background.rgb());
    std::copy_n(reinterpret_cast<const QRgb *>(row.constScanLine(0)) + first, bars,
                reinterpret_cast<QRgb *>(framed.scanLine(0)) + zone.left);
    return framed;
}

// Bytes are read as Latin-1, so that every byte is one character.
QString dataText(const QVariant &data)
{
    if (data.typeId() == QMetaType::QString)
        return data.toString();
    return QString::fromLatin1(data.toByteArray());
}

} // namespace

CheckedDigits linearWriterContents(ZXing::BarcodeFormat format, const QString &text)
{
    switch (format) {
    case ZXing::BarcodeFormat::EAN13:
        return completeWithCheckDigit(text, 12, QStringLiteral("EAN-13"));
    case ZXing::BarcodeFormat::EAN8:
        return completeWithCheckDigit(text, 7, QStringLiteral("EAN-8"));
    case ZXing::BarcodeFormat::UPCA:
        return completeWithCheckDigit(text, 11, QStringLiteral("UPC-A"));
    case ZXing::BarcodeFormat::UPCE:
        return completeUpcE(text);
    case ZXing::BarcodeFormat::Codabar:
        return codabarContents(text);
    default:
        return {text, QString()};
    }
}

template <ZXing::BarcodeFormat Format>
ZXingOneDBarcode<Format>::ZXingOneDBarcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

template <ZXing::BarcodeFormat Format>
QImage ZXingOneDBarcode<Format>::paintImage()
{
    const CheckedDigits contents = linearWriterContents(Format, dataText(data));
    if (!contents.isValid()) {
        setErrorString(contents.error);
        return QImage();
    }
    QString writerMessage;
    QImage image = paintWriterSymbol(
            [&contents] {
                const ZXing::MultiFormatWriter writer(Format);
                return writer.encode(contents.digits.toStdWString(), requestedWidth, requestedHeight);
            },
            foreground, background, &writerMessage);
    if (image.isNull() && !writerMessage.isEmpty())
        setErrorString(QStringLiteral("%1: %2").arg(symbologyName(), writerMessage));
    if (options.quietZones == Barcode::StandardQuietZones)
        return withQuietZone(image, standardQuietZone(Format), background);
    return image;
}

template <ZXing::BarcodeFormat Format>
QString ZXingOneDBarcode<Format>::humanReadableText()
{
    recompute();
    if (moduleImage.isNull())
        return QString();
    return linearWriterContents(Format, dataText(data)).digits;
}

template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN13>;
template class ZXingOneDBarcode<ZXing::BarcodeFormat::EAN8>;
template class ZXingOneDBarcode<ZXing::BarcodeFormat::UPCA>;
template class ZXingOneDBarcode<ZXing::BarcodeFormat::UPCE>;
template class ZXingOneDBarcode<ZXing::BarcodeFormat::Codabar>;

} // namespace Zebrant
