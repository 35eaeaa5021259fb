#include "scanresult.h"
#include "scanresult_p.h"

#include "formatconversion.h"

#include <ZXing/Result.h>

#include <algorithm>

namespace Zebrant {

namespace {

QVariant contentOf(const ZXing::Result &result)
{
    if (result.contentType() == ZXing::ContentType::Text) {
        const std::string text = result.text();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    // Binary, mixed, GS1, ISO 15434 and unknown ECI contents keep their exact bytes.
    const ZXing::ByteArray &bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

QRect boundingRectOf(const ZXing::Position &position)
{
    const auto [minX, maxX] = std::minmax({position[0].x, position[1].x, position[2].x, position[3].x});
    const auto [minY, maxY] = std::minmax({position[0].y, position[1].y, position[2].y, position[3].y});
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

} // namespace

ScanResult ScanResultPrivate::fromZXingResult(const ZXing::Result &result, const QTransform &transform)
{
    ScanResult scanResult;
    if (!result.isValid())
        return scanResult;
    // The record is fresh and held by nobody else yet: the one moment it may be written.
    ScanResultPrivate *d = scanResult.d;
    d->content = contentOf(result);
    d->boundingRect = transform.mapRect(boundingRectOf(result.position()));
    d->format = formatFromZXing(result.format());
    return scanResult;
}

ScanResult::ScanResult()
    : d(new ScanResultPrivate)
{
}

ScanResult::ScanResult(const ScanResult &other)
    : d(other.d)
{
    d->ref.ref();
}

ScanResult::~ScanResult()
{
    if (!d->ref.deref())
        delete d;
}

ScanResult &ScanResult::operator=(const ScanResult &other)
{
    if (d == other.d)
        return *this;
    other.d->ref.ref();
    if (!d->ref.deref())
        delete d;
    d = other.d;
    return *this;
}

bool ScanResult::operator==(const ScanResult &other) const
{
    return d->content == other.d->content
        && d->boundingRect == other.d->boundingRect
        && d->format == other.d->format;
}

bool ScanResult::hasContent() const
{
    return !d->content.isNull();
}

QVariant ScanResult::content() const
{
    return d->content;
}

bool ScanResult::hasText() const
{
    return d->content.metaType() == QMetaType::fromType<QString>();
}

QString ScanResult::text() const
{
    return hasText() ? d->content.toString() : QString();
}

bool ScanResult::hasBinaryData() const
{
    return d->content.metaType() == QMetaType::fromType<QByteArray>();
}

QByteArray ScanResult::binaryData() const
{
    return hasBinaryData() ? d->content.toByteArray() : QByteArray();
}

Format::BarcodeFormat ScanResult::format() const
{
    return d->format;
}

QRect ScanResult::boundingRect() const
{
    return d->boundingRect;
}

} // namespace Zebrant
