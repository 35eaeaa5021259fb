/*
 * Holds the outcome of a scan as a value whose getters read one reference-counted record. The
 * content's type decides which getters answer: hasText() and hasBinaryData() test the stored
 * variant's type, so text() and binaryData() are never both filled.
 */
#ifndef ZEBRANT_SCANRESULT_H
#define ZEBRANT_SCANRESULT_H

#include <Zebrant/format.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QPolygon>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

namespace Zebrant {
class ScanResultPrivate;
} // namespace Zebrant

// Results are moved and released in code that knows nothing of the record.
QT_DECLARE_QESDP_SPECIALIZATION_DTOR_WITH_EXPORT(Zebrant::ScanResultPrivate, ZEBRANTSCANNER_EXPORT)

namespace Zebrant {

class ZEBRANTSCANNER_EXPORT ScanResult
{
    Q_GADGET
    Q_PROPERTY(bool hasContent READ hasContent)
    Q_PROPERTY(QVariant content READ content)
    Q_PROPERTY(bool hasText READ hasText)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(bool hasBinaryData READ hasBinaryData)
    Q_PROPERTY(QByteArray binaryData READ binaryData)
    Q_PROPERTY(Zebrant::Format::BarcodeFormat format READ format)
    Q_PROPERTY(QRect boundingRect READ boundingRect)
    Q_PROPERTY(QList<QPoint> position READ position)
    Q_PROPERTY(QString symbologyIdentifier READ symbologyIdentifier)
    Q_PROPERTY(bool isMirrored READ isMirrored)
    Q_PROPERTY(QString formatName READ formatName)
    Q_PROPERTY(QList<QPoint> outline READ outline)
    Q_PROPERTY(QString humanReadableText READ humanReadableText)
    Q_PROPERTY(int trackingId READ trackingId)
    Q_PROPERTY(qint64 frameTime READ frameTime)

public:
    ScanResult();
    ScanResult(const ScanResult &other);
    ~ScanResult();
    ScanResult &operator=(const ScanResult &other);
    // Leaves other with a null d, which the getters dereference unchecked.
    ScanResult(ScanResult &&other) noexcept = default;
    // Swaps only, so the old record lives on in other until that is destroyed or assigned to.
    QT_MOVE_ASSIGNMENT_OPERATOR_IMPL_VIA_PURE_SWAP(ScanResult)

    void swap(ScanResult &other) noexcept { d.swap(other.d); }

    // A code that moves by one pixel compares unequal, while a change of position(), outline() or
    // isMirrored() alone goes unnoticed.
    bool operator==(const ScanResult &other) const;
    bool operator!=(const ScanResult &other) const { return !(*this == other); }

    bool hasContent() const;
    QVariant content() const;
    bool hasText() const;
    QString text() const;
    QString humanReadableText() const;
    bool hasBinaryData() const;
    QByteArray binaryData() const;
    Format::BarcodeFormat format() const;
    QString formatName() const;
    QRect boundingRect() const;
    QPolygon position() const;
    QPolygon outline() const;
    QString symbologyIdentifier() const;
    bool isMirrored() const;
    int trackingId() const;
    qint64 frameTime() const;

private:
    friend class ScanResultPrivate;
    // Explicitly shared, so writing through it never detaches; ScanResultPrivate therefore writes
    // only to records it has just made.
    QExplicitlySharedDataPointer<ScanResultPrivate> d;
};

// Must hash no field that operator== ignores, such as trackingId, or equal results could land
// apart in a QHash.
ZEBRANTSCANNER_EXPORT size_t qHash(const ScanResult &result, size_t seed = 0) noexcept;

#ifndef QT_NO_DEBUG_STREAM
ZEBRANTSCANNER_EXPORT QDebug operator<<(QDebug debug, const ScanResult &result);
#endif

} // namespace Zebrant

// Lets Qt containers relocate results bytewise, which holds because the d pointer is the sole
// member.
Q_DECLARE_SHARED(Zebrant::ScanResult)
Q_DECLARE_METATYPE(Zebrant::ScanResult)

#endif // ZEBRANT_SCANRESULT_H
