#ifndef ZEBRANT_TESTS_GENERATORFIXTURE_H
#define ZEBRANT_TESTS_GENERATORFIXTURE_H

// Draws a symbol through the public Barcode interface and hands back its
// module image (factor 1), the way a caller asking for the minimum size sees it.

#include <Zebrant/barcode.h>

#include <QtCore/QByteArray>
#include <QtCore/QRandomGenerator>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace ZebrantTest {

inline void setBarcodeData(Zebrant::Barcode &barcode, const QVariant &data)
{
    if (data.typeId() == QMetaType::QByteArray)
        barcode.setData(data.toByteArray());
    else
        barcode.setData(data.toString());
}

inline QImage moduleImage(Zebrant::BarcodeType type, const QVariant &data,
                          const QColor &foreground = Qt::black, const QColor &background = Qt::white)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    if (!barcode)
        return QImage();
    setBarcodeData(*barcode, data);
    barcode->setForegroundColor(foreground);
    barcode->setBackgroundColor(background);
    return barcode->toImage(barcode->minimumSize());
}

// Whether every pixel of the rectangle has the given value.
inline bool allPixelsAre(const QImage &image, const QRect &area, QRgb value)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != value)
                return false;
        }
    }
    return true;
}

// Whether the outer `width` pixels on every side have the given value.
inline bool borderIs(const QImage &image, int width, QRgb value)
{
    const int w = image.width();
    const int h = image.height();
    return allPixelsAre(image, QRect(0, 0, w, width), value)
            && allPixelsAre(image, QRect(0, h - width, w, width), value)
            && allPixelsAre(image, QRect(0, 0, width, h), value)
            && allPixelsAre(image, QRect(w - width, 0, width, h), value);
}

// A one-row module image as a string: 1 where the pixel is `dark`, 0 elsewhere.
inline QString modulesOf(const QImage &row, QRgb dark)
{
    QString modules;
    for (int x = 0; x < row.width(); ++x)
        modules += row.pixel(x, 0) == dark ? u'1' : u'0';
    return modules;
}

inline QByteArray between(const char *before, char byte, const char *after)
{
    return QByteArray(before) + byte + QByteArray(after);
}

// The 256 byte values in order.
inline QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

// Random bytes that are the same on every run of a given seed.
inline QByteArray seededRandomBytes(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_GENERATORFIXTURE_H
