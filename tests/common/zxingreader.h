#ifndef ZEBRANT_TESTS_ZXINGREADER_H
#define ZEBRANT_TESTS_ZXINGREADER_H

// Reads symbols back through the zxing-cpp reader, independently of the
// scanning library, so that generated symbols are proven by decoding them.

#if __has_include(<ZXing/Version.h>)
#include <ZXing/Version.h>
#else
#include <ZXing/ZXVersion.h>
#endif
#include <ZXing/ReadBarcode.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace ZebrantTest {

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
    if (image.isNull())
        return {};
    ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                          int(image.bytesPerLine()));
#if ZXING_VERSION_MAJOR >= 2
    ZXing::ReaderOptions hints;
    // The text as zxing-cpp 1.4 gives it, and no light symbols on a dark
    // ground, which 1.4 does not look for.
    hints.setTextMode(ZXing::TextMode::Plain);
    hints.setTryInvert(false);
#else
    ZXing::DecodeHints hints;
#endif
    hints.setFormats(formats);
    hints.setTryHarder(tryHarder);
    hints.setTryRotate(false);
    hints.setTryCode39ExtendedMode(false);
    hints.setCharacterSet("ISO-8859-1");
    const auto result = ZXing::ReadBarcode(view, hints);
    Decoded decoded;
    decoded.valid = result.isValid();
    decoded.format = result.format();
    decoded.text = QString::fromStdString(result.text());
    const ZXing::ByteArray &bytes = result.bytes();
    decoded.bytes = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
#if ZXING_VERSION_MAJOR >= 2
    // Codabar without its start and stop characters, as zxing-cpp 1.4 gives it.
    if (decoded.format == ZXing::BarcodeFormat::Codabar && decoded.bytes.size() >= 2) {
        decoded.text = decoded.text.mid(1, decoded.text.size() - 2);
        decoded.bytes = decoded.bytes.mid(1, decoded.bytes.size() - 2);
    }
#endif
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
