/*
 * Gives callers a movable handle to one barcode generator, hiding the generator class behind a
 * pointer. A caller sets the data, colours and options on the handle, then asks it for an image,
 * for sizes, or to paint through a QPainter. Text positions travel separately, either as a plain
 * struct of lists or as a TextLayout that shares one record between its copies.
 */
#ifndef ZEBRANT_BARCODE_H
#define ZEBRANT_BARCODE_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <optional>

// The Qt namespace macros keep this forward declaration valid when Qt itself is built inside a
// namespace.
QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace Zebrant {

// Q_ENUM_NS below needs this namespace meta-object, and the export lets other binaries link to it.
Q_NAMESPACE_EXPORT(ZEBRANT_EXPORT)

enum BarcodeType : int {
    QRCode = 0,
    DataMatrix = 1,
    Aztec = 2,
    Code39 = 3,
    Code93 = 4,
    Code128 = 5,
    PDF417 = 6,
    EAN13 = 7,
    UPCA = 8,
    UPCE = 9,
    EAN8 = 10,
    ITF = 11,
    Codabar = 12,
};
Q_ENUM_NS(BarcodeType)

class AbstractBarcodePrivate;
// Declared before the namespace closes because the macro below names this type and specialises a
// Qt template, which cannot be done from inside Zebrant.
class TextLayoutPrivate;

} // namespace Zebrant

// Layouts are copied and released in code that knows nothing of the record.
QT_DECLARE_QESDP_SPECIALIZATION_DTOR_WITH_EXPORT(Zebrant::TextLayoutPrivate, ZEBRANT_EXPORT)

namespace Zebrant {

class ZEBRANT_EXPORT Barcode
{
    // A gadget has enum reflection without deriving from QObject, so the class can still be moved.
    Q_GADGET

public:
    enum Dimensions : quint8 {
        NoDimensions = 0,
        OneDimension = 1,
        TwoDimensions = 2,
    };
    Q_ENUM(Dimensions)

    enum DataMode : quint8 {
        PlainData = 0,
        Gs1Data = 1,
    };
    Q_ENUM(DataMode)

    enum ErrorCorrection : quint8 {
        AutomaticErrorCorrection = 0,
        ErrorCorrectionL = 1,
        ErrorCorrectionM = 2,
        ErrorCorrectionQ = 3,
        ErrorCorrectionH = 4,
    };
    Q_ENUM(ErrorCorrection)

    static std::optional<Barcode> create(BarcodeType type);

    explicit Barcode(std::unique_ptr<AbstractBarcodePrivate> &&generator);
    Barcode(Barcode &&other) noexcept;
    Barcode &operator=(Barcode &&other) noexcept;
    // Must be defined where AbstractBarcodePrivate is complete, since unique_ptr deletes it there.
    ~Barcode();

    Barcode(const Barcode &) = delete;
    Barcode &operator=(const Barcode &) = delete;

    BarcodeType format() const;
    Dimensions dimensions() const;

    QString data() const;
    QByteArray byteArrayData() const;
    void setData(const QString &data);
    // Unless QT_NO_CAST_FROM_ASCII is defined, a narrow string literal fits both overloads and the
    // call is ambiguous.
    void setData(const QByteArray &data);

    QColor foregroundColor() const;
    // Code 128 ignores the alpha of this colour and draws opaque bars; the background keeps its
    // own.
    void setForegroundColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    DataMode dataMode() const;
    // With Gs1Data, Code 128 parses the data as an element string, puts FNC1 after the start
    // symbol and turns each group separator into another FNC1.
    void setDataMode(DataMode mode);
    static bool supportsDataMode(BarcodeType type, DataMode mode);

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

    enum QuietZones : quint8 {
        CompactQuietZones = 0,
        StandardQuietZones = 1,
    };
    Q_ENUM(QuietZones)
    QuietZones quietZones() const;
    void setQuietZones(QuietZones zones);

    QString humanReadableText() const;

    // Code 128 builds a row one pixel high with one pixel per module. "1234" becomes start C, 12,
    // 34 and check at 11 modules each, a 13-module stop and two quiet zones of 10: 77 pixels.
    QImage toImage(const QSizeF &size);
    QSizeF minimumSize() const;
    QSizeF preferredSize(qreal devicePixelRatio) const;

    QString errorString() const;

    enum TextPlacement : quint8 {
        NoText = 0,
        TextBelow = 1,
    };
    Q_ENUM(TextPlacement)

    qreal barHeight() const;
    void setBarHeight(qreal modules);
    qreal standardBarHeight(qreal moduleMillimetres) const;
    QSizeF sizeForModuleWidth(qreal moduleWidth, TextPlacement text = NoText) const;
    bool paint(QPainter *painter, const QRectF &rect, TextPlacement text = NoText) const;

    struct HumanReadableLayout
    {
        struct Group
        {
            QString text;
            qreal centre = 0;
        };
        struct Bars
        {
            int start = 0;
            int modules = 0;
        };
        QList<Group> groups;
        QList<Bars> longBars;
        qreal groupModules = 0;
    };
    HumanReadableLayout humanReadableLayout() const;

    class ZEBRANT_EXPORT TextLayout
    {
    public:
        TextLayout();
        TextLayout(const TextLayout &other);
        TextLayout(TextLayout &&other) noexcept = default;
        ~TextLayout();
        TextLayout &operator=(const TextLayout &other);
        // Move assignment only swaps, so the old record lives on in the source object until that
        // is destroyed or reassigned.
        QT_MOVE_ASSIGNMENT_OPERATOR_IMPL_VIA_PURE_SWAP(TextLayout)
        void swap(TextLayout &other) noexcept { d.swap(other.d); }

        bool isEmpty() const;
        QList<HumanReadableLayout::Group> groups() const;
        QList<HumanReadableLayout::Bars> longBars() const;
        qreal groupModules() const;

    private:
        // Barcode needs access to d, as no public member takes a record.
        friend class Barcode;
        QExplicitlySharedDataPointer<TextLayoutPrivate> d;
    };
    TextLayout textLayout() const;

private:
    std::unique_ptr<AbstractBarcodePrivate> d;
};

} // namespace Zebrant

// Stands at global scope because it specialises a Qt template; it lets a BarcodeType be stored in
// a QVariant.
Q_DECLARE_METATYPE(Zebrant::BarcodeType)

#endif // ZEBRANT_BARCODE_H
