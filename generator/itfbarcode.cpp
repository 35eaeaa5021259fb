#include "itfbarcode.h"

#include "zxingwriterhelpers.h"

#include <ZXing/MultiFormatWriter.h>

namespace Zebrant {

namespace {

constexpr int requestedWidth = 1;
constexpr int requestedHeight = 1;

// ZXing's ITF writer takes at most 80 digits.
constexpr int maximumDigits = 80;

// Bearer rows dark from edge to edge, across the quiet zones, the bar rows
// copies of the single row the writer drew.
QImage withBearerBars(const QImage &row, QRgb bearer)
{
    const int rows = 2 * ItfBarcode::bearerRows + ItfBarcode::barRowsWithBearers;
    QImage image(row.width(), rows, row.format());
    if (image.isNull())
        return image;
    for (int y = 0; y < rows; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const bool isBearer = y < ItfBarcode::bearerRows || y >= rows - ItfBarcode::bearerRows;
        if (isBearer)
            std::fill_n(line, row.width(), bearer);
        else
            std::copy_n(reinterpret_cast<const QRgb *>(row.constScanLine(0)), row.width(), line);
    }
    return image;
}

} // namespace

ItfBarcode::ItfBarcode()
    : AbstractBarcodePrivate(Barcode::OneDimension)
{
}

CheckedDigits ItfBarcode::contents(const QString &text, bool itf14)
{
    if (itf14)
        return completeWithCheckDigit(text, 13, QStringLiteral("ITF-14"));
    if (!isAsciiDigits(text))
        return {QString(), text.isEmpty() ? QStringLiteral("ITF has no digits") : notDigitsError(QStringLiteral("ITF"), text)};
    if (text.size() % 2 != 0)
        return {QString(), QStringLiteral("ITF takes an even number of digits, got %1").arg(text.size())};
    if (text.size() > maximumDigits)
        return {QString(), QStringLiteral("ITF takes at most %1 digits, got %2").arg(maximumDigits).arg(text.size())};
    return {text, QString()};
}

QImage ItfBarcode::paintImage()
{
    const CheckedDigits digits = contents(dataText(), options.bearerBars);
    if (!digits.isValid()) {
        setErrorString(digits.error);
        return QImage();
    }
    QString writerMessage;
    const QImage row = paintWriterSymbol(
            [&digits] {
                const ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::ITF);
                return writer.encode(digits.digits.toStdWString(), requestedWidth, requestedHeight);
            },
            foreground, background, &writerMessage);
    if (row.isNull()) {
        if (!writerMessage.isEmpty())
            setErrorString(QStringLiteral("ITF: %1").arg(writerMessage));
        return row;
    }
    return options.bearerBars ? withBearerBars(row, foreground.rgb()) : row;
}

QString ItfBarcode::humanReadableText()
{
    recompute();
    if (moduleImage.isNull())
        return QString();
    return contents(dataText(), options.bearerBars).digits;
}

// A bar height is that of the bars; the bearers come on top.
int ItfBarcode::barRowCount() const
{
    return options.bearerBars ? barRowsWithBearers : moduleImage.height();
}

// Bytes are read as Latin-1, so that every byte is one character.
QString ItfBarcode::dataText() const
{
    if (data.typeId() == QMetaType::QString)
        return data.toString();
    return QString::fromLatin1(data.toByteArray());
}

} // namespace Zebrant
