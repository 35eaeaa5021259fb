#ifndef ZEBRANT_TOOL_SVGAUDIT_H
#define ZEBRANT_TOOL_SVGAUDIT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace ZebrantTool {

// What drawing an SVG document takes, known before it is drawn.
struct SvgCost
{
    // The elements drawn, each <use> counted as what it draws (nested ones
    // multiplied), translucent ones translucentElementCost times, pictures
    // by their pixels.
    qint64 drawing = 0;
    // The pixels of the pictures the document embeds, decoded.
    qint64 imageBytes = 0;
};

// Qt draws an SVG element by element, without a way to stop: 20000
// translucent rectangles took minutes. The largest symbol the tool writes
// (PDF417 of 90 rows) has about 25000 elements, all opaque; translucency,
// which blends every pixel it covers, counts four times.
constexpr qint64 largestSvgDrawing = 40000;
constexpr qint64 translucentElementCost = 4;

// An SVG is read from its own bytes alone: a document that refers to
// anything outside it (a picture other than a data: URI, a style sheet, a
// <use> of another file), declares outside entities, holds another SVG as
// a picture, uses itself or draws more than largestSvgDrawing is refused
// with the reason; otherwise its cost.
struct SvgAudit
{
    std::optional<QString> refusal;
    SvgCost cost;
};
SvgAudit auditSvg(const QByteArray &document);

// The document in bytes: a compressed SVG (svgz, gzip) inflated, but never
// past limit bytes; nothing, with the reason in error, for one that holds
// more or is damaged.
std::optional<QByteArray> svgDocument(const QByteArray &bytes, qint64 limit, QString *error);

// Whether the bytes start like an SVG document, plain or compressed.
bool looksLikeSvg(const QByteArray &head);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_SVGAUDIT_H
