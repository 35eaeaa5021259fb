// Module image of each of our own encoders against zxing-cpp's writer and
// zint, for the same symbology and content. Only the module matrix is built
// by each: no rendering to pixels beyond one pixel per module.

#include <Zebrant/barcode.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <benchmark/benchmark.h>
#include <zint.h>

#include <QtCore/QString>

#include <string>

namespace {

struct Symbology
{
    const char *name;
    Zebrant::BarcodeType ours;
    ZXing::BarcodeFormat zxing;
    int zint;
    int peerLength; // the longest content of the series that every peer takes, 0 for none
};

// The peers limit the length of linear symbols: zxing-cpp's writers to 80
// characters, zint's Code 128 to 60 symbol characters (48 characters of this
// content stay within them) and its Code 39 to 86 characters.
constexpr Symbology symbologies[] = {
    {"aztec", Zebrant::BarcodeType::Aztec, ZXing::BarcodeFormat::Aztec, BARCODE_AZTEC, 0},
    {"code128", Zebrant::BarcodeType::Code128, ZXing::BarcodeFormat::Code128, BARCODE_CODE128, 48},
    {"code93", Zebrant::BarcodeType::Code93, ZXing::BarcodeFormat::Code93, BARCODE_CODE93, 80},
    {"code39", Zebrant::BarcodeType::Code39, ZXing::BarcodeFormat::Code39, BARCODE_CODE39, 80},
};

// Content every one of the four symbologies carries without extensions:
// upper-case letters, digits and space, as on a label.
std::string content(int length)
{
    static const char alphabet[] = "ZEBRANT 0123456789 LABEL-42 ";
    std::string text;
    text.reserve(size_t(length));
    for (int i = 0; i < length; ++i)
        text += alphabet[(i * 7 + i / 5) % (sizeof(alphabet) - 1)];
    return text;
}

void zebrantEncode(benchmark::State &state, Symbology symbology, std::string text)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbology.ours);
    if (!barcode) {
        state.SkipWithError("not available");
        return;
    }
    const QString data = QString::fromStdString(text);
    for (auto _ : state) {
        barcode->setData(data);
        benchmark::DoNotOptimize(barcode->minimumSize());
    }
}

void zxingEncode(benchmark::State &state, Symbology symbology, std::string text)
{
    const ZXing::MultiFormatWriter writer(symbology.zxing);
    try {
        for (auto _ : state) {
            ZXing::BitMatrix matrix = writer.encode(text, 0, 0);
            benchmark::DoNotOptimize(matrix.width());
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void zintEncode(benchmark::State &state, Symbology symbology, std::string text)
{
    for (auto _ : state) {
        zint_symbol *symbol = ZBarcode_Create();
        symbol->symbology = symbology.zint;
        const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(text.data()),
                                          int(text.size()));
        benchmark::DoNotOptimize(symbol->width);
        const std::string errorText = symbol->errtxt;
        ZBarcode_Delete(symbol);
        if (error >= ZINT_ERROR) {
            state.SkipWithError((std::string("zint rejected the content: ") + errorText).c_str());
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const Symbology &symbology : symbologies) {
        for (const int length : {10, symbology.peerLength, 100, 1000}) {
            if (length == 0)
                continue;
            const std::string text = content(length);
            const std::string prefix = std::string("encode/") + symbology.name + "/" + std::to_string(length) + "/";
            benchmark::RegisterBenchmark((prefix + "zebrant").c_str(), zebrantEncode, symbology, text);
            benchmark::RegisterBenchmark((prefix + "zxing").c_str(), zxingEncode, symbology, text);
            benchmark::RegisterBenchmark((prefix + "zint").c_str(), zintEncode, symbology, text);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
