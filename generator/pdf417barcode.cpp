#include "pdf417barcode.h"

#include "pdf417bytegroups.h"
#include "zxingwriterhelpers.h"

#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <stdexcept>

namespace Zebrant {

namespace {

constexpr int quietZoneModules = 2;

// Smaller than any symbol, so that the writer returns it unscaled, one cell
// per module; wider than high, like the symbol, so that it stays lying.
constexpr int requestedWidth = 4;
constexpr int requestedHeight = 1;

// Bytes go out as they are. Text is left to the writer's default, which
// carries Latin-1 only; anything beyond it is sent as UTF-8 (behind an ECI),
// which the writer otherwise refuses.
ZXing::CharacterSet encodingFor(const QVariant &data, const std::wstring &contents)
{
    if (data.typeId() == QMetaType::QByteArray)
        return ZXing::CharacterSet::BINARY;
    const bool latin1 = std::all_of(contents.begin(), contents.end(),
                                    [](wchar_t codePoint) { return uint(codePoint) <= 0xff; });
    return latin1 ? ZXing::CharacterSet::Unknown : ZXing::CharacterSet::UTF8;
}

// The writer's default, which it is left to.
constexpr int errorCorrectionLevel = 2;

// The writer makes at most 30 rows of 30 data columns, 900 codewords. Its
// default error correction level 2 takes 2^(2 + 1) = 8 of them and the length
// descriptor one, which leaves 891 for the data: 1782 capital letters (two a
// codeword), 2610 digits (a latch, then 59 groups of 44 digits in 15
// codewords and 14 digits in 5), or 1065 bytes (a latch and an ECI of 3
// codewords, then 177 groups of 6 bytes in 5 codewords and 3 bytes in 3).
constexpr int maximumDataCodewords = 30 * 30 - (2 << errorCorrectionLevel) - 1;
static_assert(maximumDataCodewords == 891);
static_assert(2 << errorCorrectionLevel == 8);

// Digits are the densest content, so nothing longer than the largest
// symbol's digits fits.
constexpr int maximumCharacters = 2610;

qsizetype dataLength(const QVariant &data)
{
    return data.typeId() == QMetaType::QByteArray ? data.toByteArray().size() : data.toString().size();
}

QString tooLongReason(const QVariant &data)
{
    const bool bytes = data.typeId() == QMetaType::QByteArray;
    return QStringLiteral("%1 %2 do not fit the largest PDF417 symbol at error correction level 2 (30 × 30 "
                          "codewords, %3 for data: at most 2610 digits, 1782 capital letters or 1065 bytes)")
            .arg(dataLength(data))
            .arg(bytes ? QStringLiteral("bytes") : QStringLiteral("characters"))
            .arg(maximumDataCodewords);
}

QString failureReason(const QVariant &data, const QString &writerMessage)
{
    if (writerMessage.contains(QLatin1String("fit")) || writerMessage.contains(QLatin1String("too big")))
        return tooLongReason(data);
    return QStringLiteral("PDF417: the writer refused the data (%1)").arg(writerMessage);
}

} // namespace

Pdf417Barcode::Pdf417Barcode()
    : AbstractBarcodePrivate(Barcode::TwoDimensions)
{
}

QImage Pdf417Barcode::paintImage()
{
    // The writer takes seconds to find out that millions of characters do not fit.
    if (dataLength(data) > maximumCharacters) {
        setErrorString(tooLongReason(data));
        return QImage();
    }
    QString writerMessage;
    QImage image = paintWriterSymbol(
            [this] {
                const std::wstring contents = toWideString(data);
                const ZXing::CharacterSet encoding = encodingFor(data, contents);
                ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
                writer.setEncoding(encoding);
                writer.setMargin(quietZoneModules);
                // The writer's groups of six bytes are wrong where `long` has
                // 32 bits; they are packed anew on every architecture, so that
                // every build draws the same symbol.
                std::optional<ZXing::BitMatrix> symbol =
                        Pdf417::withBytesPackedHere(writer.encode(contents, requestedWidth, requestedHeight),
                                                    contents, encoding, quietZoneModules, errorCorrectionLevel);
                if (!symbol)
                    throw std::runtime_error("its byte compaction could not be redone");
                return std::move(*symbol);
            },
            foreground, background, &writerMessage);
    if (image.isNull() && !writerMessage.isEmpty())
        setErrorString(failureReason(data, writerMessage));
    return image;
}

QSizeF Pdf417Barcode::preferredSize(qreal devicePixelRatio) const
{
    // A ratio that is not a number counts as a high-density screen.
    const qreal factor = devicePixelRatio < 2 ? 2 : 1;
    return QSizeF(moduleImage.width() * factor, moduleImage.height() * factor);
}

} // namespace Zebrant
