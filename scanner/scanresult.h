/*
 * Carries one read's outcome as a value: accessors and QML properties read a shared,
 * reference-counted record. ScanResultPrivate fills it before any copy exists and nothing writes
 * it later, so the properties have no setters. The type of the content variant decides whether the
 * text or the bytes accessor answers.
 */
#ifndef ZEBRANT_SCANRESULT_H
#define ZEBRANT_SCANRESULT_H

#include <Zebrant/format.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QPolygon>

namespace Zebrant {

class ScanResultPrivate;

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

public:
    ScanResult();
    // Declaring the copy members suppresses implicit moves, so a moved-from result still holds its
    // record.
    ScanResult(const ScanResult &other);
    ~ScanResult();
    ScanResult &operator=(const ScanResult &other);

    // Ignores corners, outline, mirroring and symbology identifier, so equal results may differ
    // there.
    bool operator==(const ScanResult &other) const;
    bool operator!=(const ScanResult &other) const { return !(*this == other); }

    bool hasContent() const;
    QVariant content() const;
    bool hasText() const;
    QString text() const;
    bool hasBinaryData() const;
    QByteArray binaryData() const;
    Format::BarcodeFormat format() const;
    QString formatName() const;
    QRect boundingRect() const;
    QPolygon position() const;
    QPolygon outline() const;
    QString symbologyIdentifier() const;
    bool isMirrored() const;

private:
    friend class ScanResultPrivate;
    // Never null: an empty result has a record too, so accessors dereference it unchecked; the
    // last holder deletes it.
    ScanResultPrivate *d;
};

} // namespace Zebrant

Q_DECLARE_METATYPE(Zebrant::ScanResult)

#endif // ZEBRANT_SCANRESULT_H
