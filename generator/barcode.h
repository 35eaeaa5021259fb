#ifndef ZEBRANT_BARCODE_H
#define ZEBRANT_BARCODE_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace Zebrant {

enum BarcodeType : int {
    QRCode = 0,
    DataMatrix = 1,
    Aztec = 2,
    Code39 = 3,
    Code93 = 4,
    Code128 = 5,
    PDF417 = 6,
    EAN13 = 7,
};

class AbstractBarcodePrivate;

class ZEBRANT_EXPORT Barcode
{
public:
    enum Dimensions : quint8 {
        NoDimensions = 0,
        OneDimension = 1,
        TwoDimensions = 2,
    };

    static std::optional<Barcode> create(BarcodeType type);

    explicit Barcode(std::unique_ptr<AbstractBarcodePrivate> &&generator);
    Barcode(Barcode &&other) noexcept;
    Barcode &operator=(Barcode &&other) noexcept;
    ~Barcode();

    Barcode(const Barcode &) = delete;
    Barcode &operator=(const Barcode &) = delete;

    BarcodeType format() const;
    Dimensions dimensions() const;

    QString data() const;
    QByteArray byteArrayData() const;
    void setData(const QString &data);
    void setData(const QByteArray &data);

    QColor foregroundColor() const;
    void setForegroundColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    QImage toImage(const QSizeF &size);
    QSizeF minimumSize() const;
    QSizeF preferredSize(qreal devicePixelRatio) const;

    QString errorString() const;

private:
    std::unique_ptr<AbstractBarcodePrivate> d;
};

} // namespace Zebrant

Q_DECLARE_METATYPE(Zebrant::BarcodeType)

#endif // ZEBRANT_BARCODE_H
