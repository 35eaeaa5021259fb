// Encoding time against the length of the content, for every symbology:
// 1 KB, 10 KB, 100 KB and 1 MB of text and of bytes. The time must grow
// linearly (the fitted complexity is printed as O(N) with its RMS error): a
// megabyte of hostile input costs a thousand times a kilobyte, never a hang.
// Contents beyond a symbology's capacity are refused, and that refusal must
// be linear too. Not part of the ratio table of report.py, which compares
// against references; the console output shows the times.

#include <Zebrant/barcode.h>

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QRandomGenerator>
#include <QtCore/QString>

#include <string>

namespace {

struct Symbology
{
    const char *name;
    Zebrant::BarcodeType type;
};

constexpr Symbology symbologies[] = {
    {"qrcode", Zebrant::BarcodeType::QRCode},   {"datamatrix", Zebrant::BarcodeType::DataMatrix},
    {"aztec", Zebrant::BarcodeType::Aztec},     {"code39", Zebrant::BarcodeType::Code39},
    {"code93", Zebrant::BarcodeType::Code93},   {"code128", Zebrant::BarcodeType::Code128},
    {"pdf417", Zebrant::BarcodeType::PDF417},   {"ean13", Zebrant::BarcodeType::EAN13},
};

// Printable ASCII in order: letters, digits and punctuation for every encoder.
QString text(qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(u' ' + char16_t(i % 95));
    return text;
}

QByteArray bytes(qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    QRandomGenerator random(20260101);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// setData drops the cache, so every minimumSize call encodes the content again.
template<typename Content>
void encode(benchmark::State &state, Zebrant::BarcodeType type, const Content &content)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    if (!barcode) {
        state.SkipWithError("not available");
        return;
    }
    for (auto _ : state) {
        barcode->setData(content);
        benchmark::DoNotOptimize(barcode->minimumSize());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void encodeText(benchmark::State &state, Zebrant::BarcodeType type)
{
    encode(state, type, text(qsizetype(state.range(0))));
}

void encodeBytes(benchmark::State &state, Zebrant::BarcodeType type)
{
    encode(state, type, bytes(qsizetype(state.range(0))));
}

void lengths(benchmark::internal::Benchmark *b)
{
    b->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20);
    b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    // The Aztec generator warns about every content too large for it.
    qputenv("QT_LOGGING_RULES", "tov.zebrant.warning=false");
    for (const Symbology &s : symbologies) {
        lengths(benchmark::RegisterBenchmark(("linearity/" + std::string(s.name) + "/text").c_str(), encodeText, s.type));
        lengths(benchmark::RegisterBenchmark(("linearity/" + std::string(s.name) + "/bytes").c_str(), encodeBytes, s.type));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
