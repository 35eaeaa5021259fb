#ifndef ZEBRANT_TESTS_SYMBOLPICTURES_H
#define ZEBRANT_TESTS_SYMBOLPICTURES_H

// Pictures of symbols for the scanner tests, drawn by the zxing-cpp writer
// (or by libZebrant) and placed at a known spot on a plain ground.

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QtCore/QMetaType>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>

namespace ZebrantTest {

struct SymbolPicture
{
    QImage image;
    QRect symbolRect; // where the symbol's modules were drawn, quiet zone excluded
};

// The writer's matrix, one pixel per module and no margin.
inline ZXing::BitMatrix writeModules(ZXing::BarcodeFormat format, const std::wstring &content,
                                     ZXing::CharacterSet encoding = ZXing::CharacterSet::Unknown)
{
    return ZXing::MultiFormatWriter(format).setMargin(0).setEncoding(encoding).encode(content, 0, 0);
}

// Modules scaled up (height only stretched for one-row symbols) on a ground of
// `margin` pixels, in Format_RGB32.
inline SymbolPicture drawModules(const ZXing::BitMatrix &modules, int moduleSize, int margin,
                                 const QColor &foreground = Qt::black, const QColor &background = Qt::white,
                                 int linearHeight = 60)
{
    const bool linear = modules.height() == 1;
    const int width = modules.width() * moduleSize;
    const int height = linear ? linearHeight : modules.height() * moduleSize;
    SymbolPicture picture;
    picture.image = QImage(width + 2 * margin, height + 2 * margin, QImage::Format_RGB32);
    picture.image.fill(background);
    picture.symbolRect = QRect(margin, margin, width, height);
    QPainter painter(&picture.image);
    for (int y = 0; y < modules.height(); ++y) {
        for (int x = 0; x < modules.width(); ++x) {
            if (modules.get(x, y))
                painter.fillRect(margin + x * moduleSize, margin + y * moduleSize, moduleSize,
                                 linear ? height : moduleSize, foreground);
        }
    }
    return picture;
}

inline SymbolPicture qrCodePicture(const QString &text, int moduleSize = 4, int margin = 24,
                                   const QColor &foreground = Qt::black, const QColor &background = Qt::white)
{
    return drawModules(writeModules(ZXing::BarcodeFormat::QRCode, text.toStdWString(), ZXing::CharacterSet::UTF8),
                       moduleSize, margin, foreground, background);
}

// A QR Code in byte mode under the binary ECI, which the reader reports as binary content.
inline SymbolPicture binaryQrCodePicture(const QByteArray &bytes, int moduleSize = 4, int margin = 24)
{
    std::wstring content;
    for (const char byte : bytes)
        content.push_back(wchar_t(uchar(byte)));
    return drawModules(writeModules(ZXing::BarcodeFormat::QRCode, content, ZXing::CharacterSet::BINARY), moduleSize,
                       margin);
}

inline SymbolPicture ean13Picture(const QString &digits, int moduleSize = 3, int margin = 30)
{
    return drawModules(writeModules(ZXing::BarcodeFormat::EAN13, digits.toStdWString()), moduleSize, margin);
}

} // namespace ZebrantTest

Q_DECLARE_METATYPE(ZebrantTest::SymbolPicture)

#endif // ZEBRANT_TESTS_SYMBOLPICTURES_H
