#include "decode/decodeoutput.h"

#include "decode/formatnames.h"
#include "decode/mecardjson.h"
#include "output/escaping.h"

#include <Zebrant/gs1digitallink.h>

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

// A message envelope of ISO/IEC 15434 (shipping labels in Data Matrix,
// PDF417 and MaxiCode) is text with RS, GS and EOT between its parts, which
// the reader hands over as bytes.
bool isMessageEnvelope(const QByteArray &bytes)
{
    return bytes.startsWith("[)>\x1e");
}

std::optional<QString> contentAsText(const Zebrant::ScanResult &result)
{
    if (result.hasText())
        return result.text();
    if (!isGs1SymbologyIdentifier(result.symbologyIdentifier()) && !isMessageEnvelope(result.binaryData()))
        return std::nullopt;
    const QByteArray bytes = result.binaryData();
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii)
        return std::nullopt;
    return QString::fromLatin1(bytes);
}

// A GS1 Digital Link: a URI whose path holds a GS1 primary key, whether or
// not its GS1 data pass their checks.
std::optional<Zebrant::Gs1DigitalLink> digitalLinkAddressOf(const Zebrant::ScanResult &result)
{
    if (!result.hasText())
        return std::nullopt;
    const QString text = result.text();
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return std::nullopt;
    Zebrant::Gs1DigitalLink link = Zebrant::Gs1DigitalLink::fromUri(text);
    if (!link.isDigitalLinkAddress())
        return std::nullopt;
    return link;
}

// A GS1 Digital Link whose GS1 data pass their checks.
std::optional<Zebrant::Gs1DigitalLink> digitalLinkOf(const Zebrant::ScanResult &result)
{
    std::optional<Zebrant::Gs1DigitalLink> link = digitalLinkAddressOf(result);
    if (!link || !link->isValid())
        return std::nullopt;
    return link;
}

QJsonObject digitalLinkJson(const Zebrant::Gs1DigitalLink &link)
{
    QJsonArray elements;
    for (const Zebrant::Gs1DigitalLink::Element &element : link.elements())
        elements.append(QJsonObject{{QStringLiteral("ai"), element.ai}, {QStringLiteral("value"), element.value}});
    return QJsonObject{{QStringLiteral("elements"), elements}, {QStringLiteral("elementString"), link.elementString()}};
}

QString escapedContent(const Zebrant::ScanResult &result)
{
    if (const std::optional<QString> text = contentAsText(result))
        return escapedText(*text);
    return QString::fromLatin1(result.binaryData().toHex());
}

// Where the symbol lies: its outline, which for a linear symbol runs along
// its bars rather than along the reader's line across them.
QPolygon cornersOf(const Zebrant::ScanResult &result)
{
    const QPolygon outline = result.outline();
    return outline.size() == 4 ? outline : result.position();
}

// Whole pixels of the file that hold the symbol: a thin symbol of an
// enlarged SVG stays at least one pixel high.
QRect rectInFile(const DecodeOutcome &outcome, const Zebrant::ScanResult &result)
{
    const QPolygon corners = cornersOf(result);
    const QRect bounds = corners.size() == 4 ? corners.boundingRect() : result.boundingRect();
    return outcome.toFile.mapRect(QRectF(bounds)).toAlignedRect();
}

QString textLine(const DecodeOutcome &outcome, const Zebrant::ScanResult &result)
{
    const QRect rect = rectInFile(outcome, result);
    // One pass of arg(): a content holding "%1" (a percent-encoded URI) is
    // not itself a place for the next argument.
    const QString where = QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    QString line = QStringLiteral("%1\t%2\t%3\t%4")
                           .arg(escapedText(outcome.file), formatName(result.format()), escapedContent(result), where);
    if (const std::optional<Zebrant::Gs1DigitalLink> link = digitalLinkOf(result))
        line += QLatin1Char('\t') + escapedText(link->elementString());
    return line;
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
    for (const QPoint &corner : cornersOf(result))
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
    if (const std::optional<Zebrant::Gs1DigitalLink> link = digitalLinkAddressOf(result)) {
        object.insert(QStringLiteral("gs1DigitalLink"),
                      link->isValid() ? digitalLinkJson(*link)
                                      : QJsonObject{{QStringLiteral("error"), link->errorString()}});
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

QStringList digitalLinkProblems(const DecodeOutcome &outcome)
{
    QStringList problems;
    for (const Zebrant::ScanResult &result : outcome.results) {
        const std::optional<Zebrant::Gs1DigitalLink> link = digitalLinkAddressOf(result);
        if (link && !link->isValid())
            problems << QStringLiteral("not a valid GS1 Digital Link: %1").arg(link->errorString());
    }
    return problems;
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
    return withLayoutControlsEscaped(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n';
}

} // namespace ZebrantTool
