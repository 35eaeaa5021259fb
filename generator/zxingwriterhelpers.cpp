/*
 * Carries data into and out of the ZXing writers: payloads become wide strings, and the resulting
 * module matrices become images.
 */
#include "zxingwriterhelpers.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Zebrant {

std::wstring toWideString(const QVariant &data)
{
    switch (data.typeId()) {
    case QMetaType::QString:
        // With a 32-bit wchar_t this combines surrogate pairs into one element.
        return data.toString().toStdWString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = data.toByteArray();
        std::wstring wide;
        wide.reserve(size_t(bytes.size()));
        // Where char is signed, 0xE9 is -23; the uchar step makes it 233 before widening.
        for (const char byte : bytes)
            wide.push_back(wchar_t(uchar(byte)));
        return wide;
    }
    default:
        return std::wstring();
    }
}

QImage bitMatrixToImage(const ZXing::BitMatrix &matrix, const QColor &foreground, const QColor &background)
{
    QImage image(matrix.width(), matrix.height(), QImage::Format_ARGB32);
    // An empty matrix or failed allocation ends here without an exception, so paintWriterSymbol
    // leaves its failure text untouched.
    if (image.isNull())
        return image;
    const QRgb dark = foreground.rgb();
    const QRgb light = background.rgb();
    for (int y = 0; y < matrix.height(); ++y) {
        // ARGB32 holds one QRgb per pixel, so x indexes the row directly.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? dark : light;
    }
    return image;
}

} // namespace Zebrant
