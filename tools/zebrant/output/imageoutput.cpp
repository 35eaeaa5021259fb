/*
 * Adds text to a symbol image, centres it on a page, reduces its colours and encodes it for
 * output. The image steps take a const image and return the result, so they share no state and the
 * caller chains them. Encoding neither reduces colours nor sets a resolution, so forSaving has to
 * run before writeImage. It belongs after the painting steps, because QPainter cannot draw on the
 * 8-bit indexed image it may return.
 */
#include "output/imageoutput.h"

#include "output/outputfile.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace ZebrantTool {

namespace {

QByteArray formatForPath(const QString &path)
{
    // Only the part after the last dot counts, in lower case to match the names below: "a.b.PNG"
    // gives "png".
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return suffix.isEmpty() ? QByteArray("png") : suffix;
}

// Formats Qt writes without a plug-in.
constexpr const char *builtInFormats[] = {"png", "bmp", "ppm", "pbm", "pgm", "xbm", "xpm"};

// An indexed image holds at most 256 colours.
constexpr int largestColourTable = 256;
constexpr qreal metresPerInch = 0.0254;

// The opaque colours of the image, or nothing when it has translucent
// pixels or more colours than a colour table holds.
std::optional<QList<QRgb>> opaqueColours(const QImage &image)
{
    // In ARGB32 a pixel is a plain, unpremultiplied QRgb, so scan lines can be read and compared
    // directly.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return std::nullopt;
            if (!colours.contains(line[x])) {
                // The table is full and this colour is new, so the 257th distinct colour ends the
                // scan.
                if (colours.size() == largestColourTable)
                    return std::nullopt;
                colours.append(line[x]);
            }
        }
    }
    return colours;
}

} // namespace

QImage forSaving(const QImage &image, int dpi)
{
    QImage saved = image;
    if (const std::optional<QList<QRgb>> colours = opaqueColours(image)) {
        // One or two colours fit 1 bit per pixel; 3 to 256 take 8 bits.
        const QImage::Format format = colours->size() <= 2 ? QImage::Format_Mono : QImage::Format_Indexed8;
        // The table holds every colour of the image, so each pixel finds its exact match and
        // nothing needs dithering.
        saved = image.convertToFormat(format, *colours, Qt::ThresholdDither | Qt::AvoidDither);
    }
    if (dpi > 0) {
        // QImage stores dots per metre: 300 dpi / 0.0254 = 11811.02, rounded to 11811.
        const int dotsPerMetre = int(std::lround(dpi / metresPerInch));
        saved.setDotsPerMeterX(dotsPerMetre);
        saved.setDotsPerMeterY(dotsPerMetre);
    }
    return saved;
}

QImage onPage(const QImage &image, const QSize &size, const QColor &background)
{
    if (image.size() == size)
        return image;
    QImage page(size, image.format());
    // A null page (an empty size, or one too large to allocate) cannot be painted on; the image
    // then keeps its own size.
    if (page.isNull())
        return image;
    page.fill(background);
    QPainter painter(&page);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // An odd remainder goes to the right and bottom: 50 pixels on 101 start at 25 and leave 26. An
    // image larger than the page gets a negative offset and is cropped.
    painter.drawImage((size.width() - image.width()) / 2, (size.height() - image.height()) / 2, image);
    painter.end();
    return page;
}

bool isBuiltInImageFormat(const QString &path)
{
    if (path == QLatin1String("-"))
        return true;
    const QByteArray format = formatForPath(path);
    return std::any_of(std::begin(builtInFormats), std::end(builtInFormats),
                       [&format](const char *name) { return format == name; });
}

QString writeImage(const QImage &image, const QString &path)
{
    const QByteArray format = path == QLatin1String("-") ? QByteArray("png") : formatForPath(path);
    // Built-in formats pass without asking Qt for its list, which involves the image plug-ins.
    if (!isBuiltInImageFormat(path) && !QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("unsupported image format '%1' for %2 (see 'zebrant formats')")
                .arg(QString::fromLatin1(format), path);

    // Encoded in memory first: the output layer then writes it and checks
    // every step.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // An encoding failure returns here, before anything at path is touched.
    if (!writer.write(image))
        return QStringLiteral("cannot write %1: %2")
                .arg(path == QLatin1String("-") ? QStringLiteral("standard output") : path, writer.errorString());
    return writeOutput(path, buffer.data());
}

QImage withTextBelow(const QImage &symbol, const TextBelow &text, const QColor &foreground,
                     const QColor &background)
{
    if (text.text.isEmpty())
        return symbol;
    // Rounded up so that the band is never cut: a height of 12.3 adds 13 rows.
    QImage image(symbol.width(), symbol.height() + int(std::ceil(text.height)), symbol.format());
    image.fill(background);
    QPainter painter(&image);
    // Source keeps translucent pixels of the symbol exactly as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, symbol);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Whole pixels of the two colours, like the bars: a label printer prints
    // no grey, and the image stays a small 1-bit file.
    QFont font = textFont(qRound(text.fontSize));
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(foreground);
    // Measured with the final font on this image, so the widths used for centring match what is
    // drawn.
    const QFontMetricsF metrics(font, &image);
    // Without pieces the whole text is centred: 80 wide on 200 starts at 60. With pieces, only
    // they are drawn, each centred on its own x.
    if (text.pieces.empty()) {
        const qreal width = metrics.horizontalAdvance(text.text);
        painter.drawText(QPointF((image.width() - width) / 2, symbol.height() + text.baseline), text.text);
    }
    for (const TextPiece &piece : text.pieces) {
        const qreal width = metrics.horizontalAdvance(piece.text);
        painter.drawText(QPointF(piece.x - width / 2, symbol.height() + text.baseline), piece.text);
    }
    // The bars are given relative to the top of the band, so they move down by the symbol's
    // height, then round to whole pixels.
    for (const QRectF &bars : text.longBars)
        painter.fillRect(bars.translated(0, symbol.height()).toRect(), foreground);
    painter.end();
    return image;
}

} // namespace ZebrantTool
