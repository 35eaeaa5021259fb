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

class BarcodeQuickItem : public QQuickPaintedItem
{
    Q_OBJECT
    // One name only: with QML_ELEMENT beside it, Qt 6.8 would also export
    // the class name.
    QML_NAMED_ELEMENT(Barcode)
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QJSValue barcodeType READ barcodeType WRITE setBarcodeType NOTIFY barcodeTypeChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor NOTIFY foregroundColorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(DataMode dataMode READ dataMode WRITE setDataMode NOTIFY dataModeChanged)
    Q_PROPERTY(ErrorCorrection minimumErrorCorrection READ minimumErrorCorrection WRITE setMinimumErrorCorrection
                       NOTIFY minimumErrorCorrectionChanged)
    Q_PROPERTY(int errorCorrectionPercent READ errorCorrectionPercent WRITE setErrorCorrectionPercent
                       NOTIFY errorCorrectionPercentChanged)
    Q_PROPERTY(int symbolVersion READ symbolVersion WRITE setSymbolVersion NOTIFY symbolVersionChanged)
    Q_PROPERTY(QSize symbolSize READ symbolSize WRITE setSymbolSize NOTIFY symbolSizeChanged)
    Q_PROPERTY(bool bearerBars READ bearerBars WRITE setBearerBars NOTIFY bearerBarsChanged)
    Q_PROPERTY(QuietZones quietZones READ quietZones WRITE setQuietZones NOTIFY quietZonesChanged)
    Q_PROPERTY(TextPlacement textPlacement READ textPlacement WRITE setTextPlacement NOTIFY textPlacementChanged)
    Q_PROPERTY(qreal moduleMillimetres READ moduleMillimetres WRITE setModuleMillimetres
                       NOTIFY moduleMillimetresChanged)
    Q_PROPERTY(qreal barHeightMillimetres READ barHeightMillimetres WRITE setBarHeightMillimetres
                       NOTIFY barHeightMillimetresChanged)
    Q_PROPERTY(Dimensions dimensions READ dimensions NOTIFY dimensionsChanged)
    Q_PROPERTY(qreal minimumHeight READ minimumHeight NOTIFY implicitHeightChanged)
    Q_PROPERTY(qreal minimumWidth READ minimumWidth NOTIFY implicitWidthChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(QString humanReadableText READ humanReadableText NOTIFY humanReadableTextChanged)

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
        UPCA = Zebrant::UPCA,
        UPCE = Zebrant::UPCE,
        EAN8 = Zebrant::EAN8,
        ITF = Zebrant::ITF,
        Codabar = Zebrant::Codabar,
    };
    Q_ENUM(BarcodeType)

    enum DataMode {
        PlainData = Barcode::PlainData,
        Gs1Data = Barcode::Gs1Data,
    };
    Q_ENUM(DataMode)

    enum ErrorCorrection {
        AutomaticErrorCorrection = Barcode::AutomaticErrorCorrection,
        ErrorCorrectionL = Barcode::ErrorCorrectionL,
        ErrorCorrectionM = Barcode::ErrorCorrectionM,
        ErrorCorrectionQ = Barcode::ErrorCorrectionQ,
        ErrorCorrectionH = Barcode::ErrorCorrectionH,
    };
    Q_ENUM(ErrorCorrection)

    enum QuietZones {
        CompactQuietZones = Barcode::CompactQuietZones,
        StandardQuietZones = Barcode::StandardQuietZones,
    };
    Q_ENUM(QuietZones)

    enum TextPlacement {
        NoText = Barcode::NoText,
        TextBelow = Barcode::TextBelow,
    };
    Q_ENUM(TextPlacement)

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

    DataMode dataMode() const;
    void setDataMode(DataMode mode);
    ErrorCorrection minimumErrorCorrection() const;
    void setMinimumErrorCorrection(ErrorCorrection level);
    int errorCorrectionPercent() const;
    void setErrorCorrectionPercent(int percent);
    int symbolVersion() const;
    void setSymbolVersion(int version);
    QSize symbolSize() const;
    void setSymbolSize(const QSize &modules);
    bool bearerBars() const;
    void setBearerBars(bool enabled);
    QuietZones quietZones() const;
    void setQuietZones(QuietZones zones);
    TextPlacement textPlacement() const;
    void setTextPlacement(TextPlacement placement);
    qreal moduleMillimetres() const;
    void setModuleMillimetres(qreal millimetres);
    qreal barHeightMillimetres() const;
    void setBarHeightMillimetres(qreal millimetres);

    Q_INVOKABLE bool saveToFile(const QString &file, qreal dotsPerInch = 0);

    Dimensions dimensions() const;
    qreal minimumHeight() const;
    qreal minimumWidth() const;
    QString errorString() const;
    QString humanReadableText() const;

    void componentComplete() override;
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
    void setErrorString(const QString &errorString);
    void setHumanReadableText(const QString &text);
    bool drawsText() const;
    qreal textBandHeight(qreal moduleWidth) const;
    bool paintWithText(QPainter *painter);
    QByteArray fileContents(const QString &suffix, qreal dotsPerInch);
    QImage printImage(qreal module, qreal dpi) const;
    QImage screenImage();
    qreal printModuleWidth(qreal dotsPerInch) const;
    qreal barHeightModules() const;

    QVariant m_content;
    std::optional<Barcode> m_barcode;
    QColor m_foregroundColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    DataMode m_dataMode = PlainData;
    ErrorCorrection m_minimumErrorCorrection = AutomaticErrorCorrection;
    int m_errorCorrectionPercent = 0;
    int m_symbolVersion = 0;
    QSize m_symbolSize;
    bool m_bearerBars = false;
    QuietZones m_quietZones = CompactQuietZones;
    TextPlacement m_textPlacement = NoText;
    qreal m_moduleMillimetres = 0;
    qreal m_barHeightMillimetres = 0;
    std::optional<Zebrant::BarcodeType> m_barcodeType;
    QString m_errorString;
    QString m_humanReadableText;
};

} // namespace Zebrant

#endif // ZEBRANT_BARCODEQUICKITEM_H
