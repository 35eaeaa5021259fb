#include "decode/svgaudit.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImageReader>

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace ZebrantTool {

namespace {

// Deeper nesting, through elements or uses, is no drawing of a symbol, and
// Qt walks it by recursion.
constexpr int deepestNesting = 256;

// A picture inside the drawing costs what drawing one element does for this
// many of its pixels.
constexpr qint64 imagePixelsPerElement = 65536;

// A filter primitive (feGaussianBlur, feColorMatrix, ...) works on every
// pixel of an image of its own, each time an element it filters is drawn:
// with Qt 6.8 one blurred rectangle across the drawing took half a second,
// as long as 2000 translucent ones (Qt 6.4 draws no filters).
constexpr qint64 filterPrimitiveCost = 2000;

// A mask is drawn into an image of the drawing's size for each element it
// masks, and blended: 4000 masked rectangles took 35 s with Qt 6.8.
constexpr qint64 maskCost = 64;

// Counts stop growing here: a document past the bound is refused whatever
// it would have cost.
constexpr qint64 costCeiling = largestSvgDrawing * 1024;

qint64 saturatedSum(qint64 a, qint64 b)
{
    return std::min(a + b, costCeiling);
}

bool isTranslucentPaint(QStringView value)
{
    const QStringView paint = value.trimmed();
    return paint.startsWith(u"rgba", Qt::CaseInsensitive) || paint.startsWith(u"hsla", Qt::CaseInsensitive)
            || (paint.startsWith(u'#') && paint.size() == 9);
}

bool isTranslucent(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView name = attribute.name();
        const QStringView value = attribute.value();
        if (name.endsWith(u"opacity") && value.trimmed() != u"1")
            return true;
        if (name == u"style" && value.contains(u"opacity"))
            return true;
        if ((name == u"fill" || name == u"stroke" || name == u"style") && isTranslucentPaint(value))
            return true;
        if (name == u"style" && (value.contains(u"rgba") || value.contains(u"hsla")))
            return true;
    }
    return false;
}

// href in any namespace (xlink:href, or SVG 2's plain href), as it is: Qt
// takes " data:..." for a file name.
QString hrefOf(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == u"href")
            return attribute.value().toString();
    }
    return QString();
}

// A reference as the message shows it: long ones (a data: URI) cut short.
QString shownReference(const QString &href)
{
    constexpr qsizetype longest = 60;
    return href.size() <= longest ? href : href.left(longest) + QStringLiteral("...");
}

std::optional<QByteArray> dataUriBytes(const QString &uri)
{
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView header = QStringView(uri).first(comma);
    const QByteArray payload = QStringView(uri).sliced(comma + 1).toLatin1();
    if (header.endsWith(u";base64", Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return QByteArray::fromPercentEncoding(payload);
}

// The ids an element draws through url(#id) in its attributes: a pattern,
// a filter, a mask, a marker, a clip path, drawn again for each element
// that names them (a gradient costs nothing much, but is counted alike).
std::vector<QString> paintReferences(const QXmlStreamAttributes &attributes)
{
    std::vector<QString> ids;
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView value = attribute.value();
        for (qsizetype at = value.indexOf(u"url("); at >= 0; at = value.indexOf(u"url(", at + 4)) {
            const qsizetype close = value.indexOf(u')', at);
            if (close < 0)
                break;
            QStringView inside = value.sliced(at + 4, close - at - 4).trimmed();
            if (inside.size() >= 2 && (inside.front() == u'"' || inside.front() == u'\''))
                inside = inside.sliced(1, inside.size() - 2).trimmed();
            if (inside.startsWith(u'#'))
                ids.push_back(inside.sliced(1).toString());
        }
    }
    return ids;
}

struct Element
{
    std::vector<QString> drawnIds; // what a <use> or url(#id) draws
    qint64 weight = 1;
    bool translucent = false;
    std::vector<int> children;
};

// Each element's cost once, its uses expanded; a use that reaches an element
// whose cost is still being counted refers to itself.
class DrawingCost
{
public:
    DrawingCost(const std::vector<Element> &elements, const QHash<QString, int> &ids)
        : m_elements(elements), m_ids(ids), m_state(elements.size(), Unknown), m_drawn(elements.size()),
          m_cost(elements.size())
    {
    }

    std::optional<QString> refusal() const { return m_refusal; }

    // What element index draws: plain elements, and with translucency.
    std::pair<qint64, qint64> of(int index, int depth = 0)
    {
        if (m_refusal)
            return {costCeiling, costCeiling};
        if (depth > deepestNesting) {
            m_refusal = QStringLiteral("an SVG nested more than %1 levels deep, counting each <use>")
                                .arg(deepestNesting);
            return {costCeiling, costCeiling};
        }
        const size_t at = size_t(index);
        if (m_state[at] == Counting) {
            m_refusal = QStringLiteral("an SVG whose <use> elements or url(#...) references draw themselves");
            return {costCeiling, costCeiling};
        }
        if (m_state[at] == Known)
            return {m_drawn[at], m_cost[at]};
        m_state[at] = Counting;
        const Element &element = m_elements[at];
        qint64 drawn = element.weight;
        qint64 cost = element.weight;
        const auto add = [&](int part) {
            const std::pair<qint64, qint64> inner = of(part, depth + 1);
            drawn = saturatedSum(drawn, inner.first);
            cost = saturatedSum(cost, inner.second);
        };
        for (const int child : element.children)
            add(child);
        for (const QString &id : element.drawnIds) {
            if (const auto target = m_ids.constFind(id); target != m_ids.constEnd())
                add(*target);
        }
        // Inside a translucent element everything blends.
        if (element.translucent)
            cost = std::min(drawn * translucentElementCost, costCeiling);
        m_state[at] = Known;
        m_drawn[at] = drawn;
        m_cost[at] = cost;
        return {drawn, cost};
    }

private:
    enum State : unsigned char { Unknown, Counting, Known };

    const std::vector<Element> &m_elements;
    const QHash<QString, int> &m_ids;
    std::vector<State> m_state;
    std::vector<qint64> m_drawn;
    std::vector<qint64> m_cost;
    std::optional<QString> m_refusal;
};

class Auditor
{
public:
    explicit Auditor(const QByteArray &document) : m_xml(document) {}

    SvgAudit run()
    {
        while (!m_refusal && !m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                if (!m_open.empty())
                    m_open.pop_back();
                m_inStyle = false;
                break;
            case QXmlStreamReader::Characters:
                styleText();
                break;
            case QXmlStreamReader::ProcessingInstruction:
                if (m_xml.processingInstructionTarget() == u"xml-stylesheet")
                    m_refusal = QStringLiteral("an SVG that refers to a style sheet outside it");
                break;
            case QXmlStreamReader::DTD:
                outsideEntities();
                break;
            default:
                break;
            }
        }
        SvgAudit audit;
        audit.cost.imageBytes = m_imageBytes;
        if (!m_refusal && !m_elements.empty()) {
            DrawingCost drawing(m_elements, m_ids);
            audit.cost.drawing = drawing.of(0).second;
            m_refusal = drawing.refusal();
        }
        if (!m_refusal && audit.cost.drawing > largestSvgDrawing)
            m_refusal = tooCostly();
        audit.refusal = m_refusal;
        return audit;
    }

private:
    static QString tooCostly()
    {
        return QStringLiteral("an SVG of more than %1 elements (each <use> counted as what it draws, "
                              "translucent ones %2 times) takes too long to draw")
                .arg(largestSvgDrawing)
                .arg(translucentElementCost);
    }

    void startElement()
    {
        // Every element costs at least one, so more than the bound are
        // refused before they are all held.
        if (qint64(m_elements.size()) >= largestSvgDrawing) {
            m_refusal = tooCostly();
            return;
        }
        if (m_open.size() >= size_t(deepestNesting)) {
            m_refusal = QStringLiteral("an SVG nested more than %1 levels deep, counting each <use>")
                                .arg(deepestNesting);
            return;
        }
        const QStringView name = m_xml.name();
        const QXmlStreamAttributes attributes = m_xml.attributes();
        Element element;
        element.translucent = isTranslucent(attributes);
        element.drawnIds = paintReferences(attributes);
        if (name.startsWith(u"fe"))
            element.weight = filterPrimitiveCost;
        else if (name == u"mask")
            element.weight = maskCost;
        const QString href = hrefOf(attributes);
        if (!href.isEmpty()) {
            if (name == u"image")
                element.weight = saturatedSum(1, embeddedImagePixels(href) / imagePixelsPerElement);
            else if (href.startsWith(u'#'))
                element.drawnIds.push_back(href.mid(1));
            else if (name != u"a") // a link is never followed
                m_refusal = QStringLiteral("an SVG <%1> that refers to '%2' outside it")
                                    .arg(name, shownReference(href));
        }
        const int index = int(m_elements.size());
        if (const QStringView id = attributes.value(QLatin1String("id")); !id.isEmpty() && !m_ids.contains(id.toString()))
            m_ids.insert(id.toString(), index);
        if (!m_open.empty())
            m_elements[size_t(m_open.back())].children.push_back(index);
        m_elements.push_back(std::move(element));
        m_open.push_back(index);
        m_inStyle = name == u"style";
    }

    // The pixels of an <image>'s picture, which must be in the document.
    qint64 embeddedImagePixels(const QString &href)
    {
        if (!href.startsWith(u"data:")) {
            m_refusal = QStringLiteral("an SVG <image> that refers to '%1' outside it").arg(shownReference(href));
            return 0;
        }
        const std::optional<QByteArray> bytes = dataUriBytes(href);
        if (!bytes)
            return 0;
        if (looksLikeSvg(bytes->left(256))) {
            m_refusal = QStringLiteral("an SVG that holds another SVG as a picture");
            return 0;
        }
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&buffer).size();
        if (!size.isValid())
            return 0;
        // Sizes of two 31-bit sides, so no sum of them overflows.
        const qint64 pixels = std::min(qint64(size.width()) * size.height(), qint64(1) << 40);
        m_imageBytes += pixels * 4;
        return pixels;
    }

    void styleText()
    {
        if (m_inStyle && !m_open.empty() && m_xml.text().contains(u"@import", Qt::CaseInsensitive))
            m_refusal = QStringLiteral("an SVG whose style sheet imports another");
    }

    void outsideEntities()
    {
        for (const QXmlStreamEntityDeclaration &entity : m_xml.entityDeclarations()) {
            if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) {
                m_refusal = QStringLiteral("an SVG that declares entities outside it");
                return;
            }
        }
    }

    QXmlStreamReader m_xml;
    std::vector<Element> m_elements;
    std::vector<int> m_open;
    QHash<QString, int> m_ids;
    qint64 m_imageBytes = 0;
    bool m_inStyle = false;
    std::optional<QString> m_refusal;
};

bool isCompressed(const QByteArray &bytes)
{
    return bytes.startsWith("\x1f\x8b");
}

std::optional<QByteArray> inflated(const QByteArray &bytes, qint64 limit, QString *error)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("a compressed SVG that cannot be inflated");
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    constexpr qsizetype chunk = 64 * 1024;
    int status = Z_OK;
    // One byte more than allowed tells a document at the limit from a longer one.
    while (status == Z_OK && out.size() <= limit) {
        const qsizetype start = out.size();
        out.resize(start + qsizetype(std::min<qint64>(chunk, limit + 1 - start)));
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + start);
        stream.avail_out = uInt(out.size() - start);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (out.size() > limit) {
        *error = QStringLiteral("a compressed SVG of more than %1 bytes inflated, the most that can be used").arg(limit);
        return std::nullopt;
    }
    if (status != Z_STREAM_END) {
        *error = QStringLiteral("a damaged compressed SVG");
        return std::nullopt;
    }
    return out;
}

} // namespace

bool looksLikeSvg(const QByteArray &head)
{
    if (isCompressed(head)) // svgz is the only compressed format Qt reads
        return true;
    QByteArrayView view(head);
    if (view.startsWith("\xef\xbb\xbf"))
        view = view.sliced(3);
    while (!view.isEmpty() && QChar::isSpace(uchar(view.front())))
        view = view.sliced(1);
    return view.startsWith("<");
}

SvgAudit auditSvg(const QByteArray &document)
{
    return Auditor(document).run();
}

std::optional<QByteArray> svgDocument(const QByteArray &bytes, qint64 limit, QString *error)
{
    if (!isCompressed(bytes))
        return bytes;
    return inflated(bytes, limit, error);
}

} // namespace ZebrantTool
