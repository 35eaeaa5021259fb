// Fuzzes what `zebrant decode` does with an SVG picture: the document
// inflated when it is compressed, audited (references out of it, uses of
// itself, nesting, what its uses and pictures cost), and, when accepted,
// drawn by Qt from a buffer as decode draws it, here at most 256 pixels a
// side so that each execution stays short.
//
// Input: the file's bytes, as they are.
//
// Besides the sanitizers, the target checks what the audit promises: a
// document it accepts draws within the fuzzer's timeout, and the same bytes
// are judged the same way twice.

#include "fuzzcheck.h"

#include "decode/svgaudit.h"

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr qint64 largestFuzzDocument = 4 * 1024 * 1024;
constexpr int largestFuzzSide = 256;

void draw(const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(largestFuzzSide, largestFuzzSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    reader.read();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // SVG is drawn through the font database, which needs a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<QByteArray> document = ZebrantTool::svgDocument(bytes, largestFuzzDocument, &error);
    if (!document) {
        ZEBRANT_FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const ZebrantTool::SvgAudit audit = ZebrantTool::auditSvg(*document);
    const ZebrantTool::SvgAudit again = ZebrantTool::auditSvg(*document);
    ZEBRANT_FUZZ_CHECK(audit.refusal == again.refusal);
    ZEBRANT_FUZZ_CHECK(audit.cost.drawing == again.cost.drawing);
    if (audit.refusal)
        return 0;
    ZEBRANT_FUZZ_CHECK(audit.cost.drawing <= ZebrantTool::largestSvgDrawing);
    draw(*document);
    return 0;
}
