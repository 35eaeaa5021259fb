#ifndef ZEBRANT_BARCODEQUICKITEM_H
#define ZEBRANT_BARCODEQUICKITEM_H

#include <Zebrant/barcode.h>

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtQml/QJSValue>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

#include <optional>

namespace Zebrant {

class BarcodeQuickItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_NAMED_ELEMENT(Barcode)
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QJSValue barcodeType READ barcodeType WRITE setBarcodeType NOTIFY barcodeTypeChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor NOTIFY foregroundColorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(Dimensions dimensions READ dimensions NOTIFY dimensionsChanged)
    Q_PROPERTY(qreal minimumHeight READ minimumHeight NOTIFY implicitHeightChanged)
    Q_PROPERTY(qreal minimumWidth READ minimumWidth NOTIFY implicitWidthChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)

public:
    enum BarcodeType {
        QRCode = Zebrant::QRCode,
        DataMatrix = Zebrant::DataMatrix,
        Aztec = Zebrant::Aztec,
        Code39 = Zebrant::Code39,
        Code93 = Zebrant::Code93,
        Code128 = Zebrant::Code128,
        PDF417 = Zebrant::PDF417,
        EAN13 = Zebrant::EAN13,
    };
    Q_ENUM(BarcodeType)

    enum Dimensions {
        NoDimensions = Barcode::NoDimensions,
        OneDimension = Barcode::OneDimension,
        TwoDimensions = Barcode::TwoDimensions,
    };
    Q_ENUM(Dimensions)

    explicit BarcodeQuickItem(QQuickItem *parent = nullptr);
    ~BarcodeQuickItem() override;

    QVariant content() const;
    void setContent(const QVariant &content);

    QJSValue barcodeType() const;
    void setBarcodeType(const QJSValue &type);

    QColor foregroundColor() const;
    void setForegroundColor(const QColor &color);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    Dimensions dimensions() const;
    qreal minimumHeight() const;
    qreal minimumWidth() const;
    QString errorString() const;

    void componentComplete() override;
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void contentChanged();
    void barcodeTypeChanged();
    void foregroundColorChanged();
    void backgroundColorChanged();
    void dimensionsChanged();
    void errorStringChanged();

private:
    bool hasContent() const;
    bool updateSymbol();
    void updateBarcode();
    QString currentErrorString() const;
    void setErrorString(const QString &errorString);

    QVariant m_content;
    std::optional<Barcode> m_barcode;
    QColor m_foregroundColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    std::optional<Zebrant::BarcodeType> m_barcodeType;
    QString m_errorString;
};

} // namespace Zebrant

#endif // ZEBRANT_BARCODEQUICKITEM_H
