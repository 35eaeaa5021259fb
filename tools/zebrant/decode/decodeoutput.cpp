#include "decode/decodeoutput.h"

#include "decode/formatnames.h"
#include "decode/mecardjson.h"
#include "output/escaping.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace ZebrantTool {

namespace {

QString escapedContent(const Zebrant::ScanResult &result)
{
    return result.hasText() ? escapedText(result.text()) : QString::fromLatin1(result.binaryData().toHex());
}

// Whole pixels of the file that hold the rectangle: a two-pixel scan line of
// an enlarged SVG stays at least one pixel high.
QRect rectInFile(const DecodeOutcome &outcome, const Zebrant::ScanResult &result)
{
    return outcome.toFile.mapRect(QRectF(result.boundingRect())).toAlignedRect();
}

QString textLine(const DecodeOutcome &outcome, const Zebrant::ScanResult &result)
{
    const QRect rect = rectInFile(outcome, result);
    return QStringLiteral("%1\t%2\t%3\t%4,%5 %6x%7")
            .arg(escapedText(outcome.file), formatName(result.format()), escapedContent(result))
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
}

QJsonObject point(const QPoint &p)
{
    return QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

QJsonObject barcodeObject(const DecodeOutcome &outcome, const Zebrant::ScanResult &result)
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), formatName(result.format()));
    if (result.hasText())
        object.insert(QStringLiteral("text"), result.text());
    else
        object.insert(QStringLiteral("bytes"), QString::fromLatin1(result.binaryData().toBase64()));
    QJsonArray corners;
    for (const QPoint &corner : result.position())
        corners.append(point(outcome.toFile.mapRect(QRectF(corner, QSizeF(1, 1))).toAlignedRect().topLeft()));
    object.insert(QStringLiteral("position"), corners);
    const QRect rect = rectInFile(outcome, result);
    object.insert(QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), rect.x()},
                                                      {QStringLiteral("y"), rect.y()},
                                                      {QStringLiteral("width"), rect.width()},
                                                      {QStringLiteral("height"), rect.height()}});
    object.insert(QStringLiteral("symbologyIdentifier"), result.symbologyIdentifier());
    object.insert(QStringLiteral("mirrored"), result.isMirrored());
    if (result.hasText()) {
        if (const std::optional<QJsonObject> card = meCardContactJson(result.text()))
            object.insert(QStringLiteral("mecard"), *card);
    }
    return object;
}

} // namespace

QStringList textLines(const DecodeOutcome &outcome)
{
    if (outcome.status == UsageError)
        return {QStringLiteral("%1\terror\t%2\t").arg(escapedText(outcome.file), escapedText(outcome.error))};
    if (outcome.results.isEmpty())
        return {QStringLiteral("%1\tnone\t\t").arg(escapedText(outcome.file))};
    QStringList lines;
    for (const Zebrant::ScanResult &result : outcome.results)
        lines << textLine(outcome, result);
    return lines;
}

QByteArray rawLines(const DecodeOutcome &outcome)
{
    QByteArray raw;
    for (const Zebrant::ScanResult &result : outcome.results)
        raw += (result.hasText() ? result.text().toUtf8() : result.binaryData()) + '\n';
    return raw;
}

QByteArray jsonLine(const DecodeOutcome &outcome)
{
    QJsonArray barcodes;
    for (const Zebrant::ScanResult &result : outcome.results)
        barcodes.append(barcodeObject(outcome, result));
    QJsonObject object{{QStringLiteral("file"), outcome.file}, {QStringLiteral("barcodes"), barcodes}};
    if (outcome.status == UsageError)
        object.insert(QStringLiteral("error"), outcome.error);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace ZebrantTool
