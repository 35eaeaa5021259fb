#ifndef ZEBRANT_TESTS_ZXINGREADER_H
#define ZEBRANT_TESTS_ZXINGREADER_H

// Reads symbols back through the zxing-cpp reader, independently of the
// scanning library, so that generated symbols are proven by decoding them.

#include <ZXing/ReadBarcode.h>
// zxing-cpp 2.x has Version.h and new names for the hints and the result;
// 1.4 has neither.
#if __has_include(<ZXing/Version.h>)
#include <ZXing/Version.h>
#else
#include <ZXing/ZXVersion.h>
#endif

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>

namespace ZebrantTest {

#if ZXING_VERSION_MAJOR >= 2
using ReaderOptions = ZXing::ReaderOptions;
using ReadResult = ZXing::Barcode;
#else
using ReaderOptions = ZXing::DecodeHints;
using ReadResult = ZXing::Result;
#endif

// Reader settings whose defaults differ between zxing-cpp 1.4 and 2.x, set to
// what 1.4 does, so that a symbol reads back the same on both.
inline void setSameOnEveryVersion(ReaderOptions &options)
{
    options.setTryCode39ExtendedMode(false);
#if ZXING_VERSION_MAJOR >= 2
    options.setTryInvert(false);
    options.setTextMode(ZXing::TextMode::Plain);
#endif
}

// zxing-cpp 2.x always returns Codabar's start and stop characters, 1.4 only
// when asked; the content is what lies between them.
inline std::string withoutCodabarStartStop(std::string content, ZXing::BarcodeFormat format)
{
#if ZXING_VERSION_MAJOR >= 2
    if (format == ZXing::BarcodeFormat::Codabar && content.size() >= 2)
        return content.substr(1, content.size() - 2);
#else
    Q_UNUSED(format);
#endif
    return content;
}

struct Decoded
{
    bool valid = false;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
    QString text;
    QByteArray bytes;
    QString ecLevel;
    QString symbologyIdentifier; // "]C1" for GS1-128, "]d2" for GS1 Data Matrix, "]Q3" for GS1 QR Code
    bool isGs1 = false;
    ZXing::Position position;
};

// Places the picture on a white margin, in opaque RGB, the way it would be printed.
inline QImage onWhiteMargin(const QImage &picture, int margin = 16)
{
    QImage canvas(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(margin, margin, picture);
    painter.end();
    return canvas;
}

inline Decoded readSymbol(const QImage &picture,
                          ZXing::BarcodeFormats formats = {},
                          bool tryHarder = true)
{
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                          int(image.bytesPerLine()));
    ReaderOptions options;
    setSameOnEveryVersion(options);
    options.setFormats(formats);
    options.setTryHarder(tryHarder);
    options.setTryRotate(false);
    options.setCharacterSet("ISO-8859-1");
    const ReadResult result = ZXing::ReadBarcode(view, options);
    Decoded decoded;
    decoded.valid = result.isValid();
    decoded.format = result.format();
    decoded.text = QString::fromStdString(withoutCodabarStartStop(result.text(), result.format()));
    const ZXing::ByteArray &bytes = result.bytes();
    const std::string content =
            withoutCodabarStartStop(std::string(bytes.begin(), bytes.end()), result.format());
    decoded.bytes = QByteArray(content.data(), qsizetype(content.size()));
    decoded.ecLevel = QString::fromStdString(result.ecLevel());
    decoded.symbologyIdentifier = QString::fromStdString(result.symbologyIdentifier());
    decoded.isGs1 = result.contentType() == ZXing::ContentType::GS1;
    decoded.position = result.position();
    return decoded;
}

// A one-row module image stretched to a readable picture with a margin.
inline QImage linearPicture(const QImage &row, int moduleWidth = 3, int height = 60)
{
    return onWhiteMargin(row.scaled(row.width() * moduleWidth, height), 20);
}

// A two-dimensional module image at a few pixels per module, with a margin.
inline QImage matrixPicture(const QImage &modules, int moduleSize = 4)
{
    return onWhiteMargin(modules.scaled(modules.width() * moduleSize, modules.height() * moduleSize), 16);
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_ZXINGREADER_H
