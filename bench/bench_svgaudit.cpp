// What `zebrant decode` adds to the drawing of an SVG by auditing it first
// (references, uses expanded, cost counted): an SVG read as decode reads it
// (audited, then drawn at 1600 pixels) against Qt's drawing alone, for a
// symbol of many rectangles, one drawn through nested uses and a translucent
// one. The audit is one more parse of the XML, most of its time: about
// half the drawing of small opaque rectangles, and nothing beside the scan
// that follows.

#include "decode/svgaudit.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <string>

namespace {

const QByteArray svgStart("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"200\" height=\"200\">");

// A symbol-like grid: every other module of side x side dark.
QByteArray grid(int side, const QByteArray &fill)
{
    QByteArray svg = svgStart + "<g fill=\"" + fill + "\">";
    for (int y = 0; y < side; ++y) {
        for (int x = (y % 2); x < side; x += 2)
            svg += "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y)
                    + "\" width=\"1\" height=\"1\"/>";
    }
    return svg + "</g></svg>";
}

// 30 uses of a row of 30 uses of a module.
QByteArray nestedUses()
{
    QByteArray row;
    QByteArray rows;
    for (int i = 0; i < 30; ++i) {
        row += "<use xlink:href=\"#m\" x=\"" + QByteArray::number(2 * i) + "\"/>";
        rows += "<use xlink:href=\"#r\" y=\"" + QByteArray::number(2 * i) + "\"/>";
    }
    return svgStart + "<defs><rect id=\"m\" width=\"1\" height=\"1\"/><g id=\"r\">" + row + "</g></defs>" + rows
            + "</svg>";
}

QImage draw(const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(1600, 1600));
    return reader.read();
}

void registerCase(const std::string &name, const QByteArray &document)
{
    benchmark::RegisterBenchmark(("svg/" + name + "/zebrant").c_str(), [document](benchmark::State &state) {
        for (auto _ : state) {
            const ZebrantTool::SvgAudit audit = ZebrantTool::auditSvg(document);
            if (audit.refusal)
                state.SkipWithError("refused");
            benchmark::DoNotOptimize(draw(document));
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("svg/" + name + "/qtsvg").c_str(), [document](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(draw(document));
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    registerCase("grid-150", grid(150, "#000000"));
    registerCase("nested-uses", nestedUses());
    registerCase("translucent-grid-100", grid(100, "#80000000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
