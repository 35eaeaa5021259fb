/*
 * Puts a barcode into a Qt Quick scene as a painted item: writable properties describe the symbol,
 * and read-only ones give back its measurements, its text and an error message. The inputs are
 * kept as members beside an optional generated symbol, and private helpers update that symbol,
 * paint it and produce images or file bytes. Each property names a change signal, so QML bindings
 * can follow inputs and results alike.
 */
#ifndef ZEBRANT_BARCODEQUICKITEM_H
#define ZEBRANT_BARCODEQUICKITEM_H

#include <Zebrant/barcode.h>

#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtQml/QJSValue>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

#include <optional>

namespace Zebrant {

// QML writes the generator's own enumerators on the element, Barcode.QRCode
// and Barcode.Gs1Data alike. A QML type takes enumerators from one namespace
// beside its own, so this base brings Zebrant's (the symbologies) and the
// element those of Zebrant::Barcode. QML puts the extensions' meta-object in
// front of the element's: there metaObject()->className() reads
// "Zebrant::Barcode", and inherits("Zebrant::BarcodeQuickItem") holds.
class BarcodeQuickItemBase : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    QML_EXTENDED_NAMESPACE(Zebrant)

public:
    using QQuickPaintedItem::QQuickPaintedItem;
};

// moc records property types as they are written, so the enumerator types carry their full scope
// there, while the C++ signatures use the short form. In this class Barcode means the generator;
// in QML it means this element.
class BarcodeQuickItem : public Zebrant::BarcodeQuickItemBase
{
    Q_OBJECT
    // One name only: with QML_ELEMENT beside it, Qt 6.8 would also export
    // the class name.
    QML_NAMED_ELEMENT(Barcode)
    QML_EXTENDED_NAMESPACE(Zebrant::Barcode)
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QJSValue barcodeType READ barcodeType WRITE setBarcodeType NOTIFY barcodeTypeChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor NOTIFY foregroundColorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(Zebrant::Barcode::DataMode dataMode READ dataMode WRITE setDataMode NOTIFY dataModeChanged)
    Q_PROPERTY(Zebrant::Barcode::ErrorCorrection minimumErrorCorrection READ minimumErrorCorrection
                       WRITE setMinimumErrorCorrection NOTIFY minimumErrorCorrectionChanged)
    Q_PROPERTY(int errorCorrectionPercent READ errorCorrectionPercent WRITE setErrorCorrectionPercent
                       NOTIFY errorCorrectionPercentChanged)
    Q_PROPERTY(int symbolVersion READ symbolVersion WRITE setSymbolVersion NOTIFY symbolVersionChanged)
    Q_PROPERTY(QSize symbolSize READ symbolSize WRITE setSymbolSize NOTIFY symbolSizeChanged)
    Q_PROPERTY(bool bearerBars READ bearerBars WRITE setBearerBars NOTIFY bearerBarsChanged)
    Q_PROPERTY(Zebrant::Barcode::QuietZones quietZones READ quietZones WRITE setQuietZones NOTIFY quietZonesChanged)
    Q_PROPERTY(Zebrant::Barcode::TextPlacement textPlacement READ textPlacement WRITE setTextPlacement
                       NOTIFY textPlacementChanged)
    Q_PROPERTY(qreal moduleMillimetres READ moduleMillimetres WRITE setModuleMillimetres
                       NOTIFY moduleMillimetresChanged)
    Q_PROPERTY(qreal barHeightMillimetres READ barHeightMillimetres WRITE setBarHeightMillimetres
                       NOTIFY barHeightMillimetresChanged)
    Q_PROPERTY(Zebrant::Barcode::Dimensions dimensions READ dimensions NOTIFY dimensionsChanged)
    Q_PROPERTY(qreal minimumHeight READ minimumHeight NOTIFY implicitHeightChanged)
    Q_PROPERTY(qreal minimumWidth READ minimumWidth NOTIFY implicitWidthChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(QString humanReadableText READ humanReadableText NOTIFY humanReadableTextChanged)

public:
    explicit BarcodeQuickItem(QQuickItem *parent = nullptr);
    ~BarcodeQuickItem() override;

    QVariant content() const;
    void setContent(const QVariant &content);

    // A QJSValue can hold undefined as well as a number, which suits the std::optional the type is
    // stored in: "not set" is a state of its own, apart from every enumerator.
    QJSValue barcodeType() const;
    void setBarcodeType(const QJSValue &type);

    QColor foregroundColor() const;
    void setForegroundColor(const QColor &color);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    Barcode::DataMode dataMode() const;
    void setDataMode(Barcode::DataMode mode);
    Barcode::ErrorCorrection minimumErrorCorrection() const;
    void setMinimumErrorCorrection(Barcode::ErrorCorrection level);
    int errorCorrectionPercent() const;
    void setErrorCorrectionPercent(int percent);
    int symbolVersion() const;
    void setSymbolVersion(int version);
    QSize symbolSize() const;
    void setSymbolSize(const QSize &modules);
    bool bearerBars() const;
    void setBearerBars(bool enabled);
    Barcode::QuietZones quietZones() const;
    void setQuietZones(Barcode::QuietZones zones);
    Barcode::TextPlacement textPlacement() const;
    void setTextPlacement(Barcode::TextPlacement placement);
    qreal moduleMillimetres() const;
    void setModuleMillimetres(qreal millimetres);
    qreal barHeightMillimetres() const;
    void setBarHeightMillimetres(qreal millimetres);

    // Success is the return value, so a caller that ignores it misses a failure. Leaving out
    // dotsPerInch passes 0, which is no resolution to scale by but the mark of one not given.
    Q_INVOKABLE bool saveToFile(const QString &file, qreal dotsPerInch = 0);

    Barcode::Dimensions dimensions() const;
    // Both minimum sizes are announced by the implicit size signals inherited from QQuickItem, not
    // by signals of their own. A minimum that changes while the implicit size stays the same does
    // not reach QML bindings.
    qreal minimumHeight() const;
    qreal minimumWidth() const;
    QString errorString() const;
    QString humanReadableText() const;

    // The QML engine calls this once the element's initial property values are set; setters may
    // run before it, in an order not to be relied on. An override has to call the base version,
    // because QQuickItem finishes its own setup there.
    void componentComplete() override;
    // With the threaded render loop Qt calls this on the render thread while the GUI thread waits.
    // A changed member does not repaint the item by itself; that takes a call of update().
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void contentChanged();
    void barcodeTypeChanged();
    void foregroundColorChanged();
    void backgroundColorChanged();
    void dataModeChanged();
    void minimumErrorCorrectionChanged();
    void errorCorrectionPercentChanged();
    void symbolVersionChanged();
    void symbolSizeChanged();
    void bearerBarsChanged();
    void quietZonesChanged();
    void textPlacementChanged();
    void moduleMillimetresChanged();
    void barHeightMillimetresChanged();
    void dimensionsChanged();
    void errorStringChanged();
    void humanReadableTextChanged();

private:
    bool hasContent() const;
    bool updateSymbol();
    void updateBarcode();
    QString currentErrorString() const;
    // errorString has no WRITE accessor, so QML can read it but not replace it. Its signal has to
    // follow a change, or bindings keep showing the old message.
    void setErrorString(const QString &errorString);
    void setHumanReadableText(const QString &text);
    bool drawsText() const;
    qreal textBandHeight(qreal moduleWidth) const;
    bool paintWithText(QPainter *painter);
    QByteArray fileContents(const QString &suffix, qreal dotsPerInch);
    // Being const, this works from its arguments and the stored state without altering the
    // element; screenImage() makes no such promise.
    QImage printImage(qreal module, qreal dpi) const;
    QImage screenImage();
    qreal printModuleWidth(qreal dotsPerInch) const;
    qreal barHeightModules() const;

    QVariant m_content;
    // Empty when there is no symbol, so test it before dereferencing: reading an empty optional
    // through * is undefined behaviour.
    std::optional<Barcode> m_barcode;
    QColor m_foregroundColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    Barcode::DataMode m_dataMode = Barcode::PlainData;
    Barcode::ErrorCorrection m_minimumErrorCorrection = Barcode::AutomaticErrorCorrection;
    int m_errorCorrectionPercent = 0;
    int m_symbolVersion = 0;
    // Default-constructed, this is -1 by -1 and not valid, unlike the integer settings above,
    // which start at 0.
    QSize m_symbolSize;
    bool m_bearerBars = false;
    Barcode::QuietZones m_quietZones = Barcode::CompactQuietZones;
    Barcode::TextPlacement m_textPlacement = Barcode::NoText;
    // A physical length, so its size in dots depends on the resolution: 0.254 mm is 3 dots at 300
    // dpi and 6 at 600.
    qreal m_moduleMillimetres = 0;
    qreal m_barHeightMillimetres = 0;
    // A new element starts without a symbology; no default is picked.
    std::optional<Zebrant::BarcodeType> m_barcodeType;
    QString m_errorString;
    QString m_humanReadableText;
};

} // namespace Zebrant

#endif // ZEBRANT_BARCODEQUICKITEM_H
