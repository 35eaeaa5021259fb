#include "decode/decodeoutput.h"

#include "decode/formatnames.h"
#include "decode/mecardjson.h"
#include "output/escaping.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <optional>

namespace ZebrantTool {

namespace {

// GS1 element strings come from the reader as bytes, but they are ASCII by
// definition (digits, capitals and a few marks, with GS between fields), so a
// person or a program wants them as text rather than hexadecimal.
bool isGs1SymbologyIdentifier(const QString &identifier)
{
    static const QStringList gs1Identifiers{QStringLiteral("]C1"), QStringLiteral("]e0"), QStringLiteral("]d2"),
                                            QStringLiteral("]Q3"), QStringLiteral("]J1"), QStringLiteral("]z1")};
    return gs1Identifiers.contains(identifier);
}

std::optional<QString> contentAsText(const Zebrant::ScanResult &result)
{
    if (result.hasText())
        return result.text();
    if (!isGs1SymbologyIdentifier(result.symbologyIdentifier()))
        return std::nullopt;
    const QByteArray bytes = result.binaryData();
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii)
        return std::nullopt;
    return QString::fromLatin1(bytes);
}

QString escapedContent(const Zebrant::ScanResult &result)
{
    if (const std::optional<QString> text = contentAsText(result))
        return escapedText(*text);
    return QString::fromLatin1(result.binaryData().toHex());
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
    if (const std::optional<QString> text = contentAsText(result))
        object.insert(QStringLiteral("text"), *text);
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
