// Fuzzes every symbology through the public Barcode interface: create, both
// setData forms, colours, toImage, minimumSize and preferredSize, moves.
//
// Input layout (bytes missing at the end read as zero):
//   0      symbology; a byte that is not 0 to 12 as a signed number must be
//          refused by create, and then byte % 13 is used; when (byte / 13)
//          is odd the data is read as GS1 and ITF gets bearer bars
//   1      flags (Flag below)
//   2-5    foreground ARGB, 6-9 background ARGB (used when their flag is set)
//   10-27  three requested sizes, each two coordinates of 3 bytes (Coordinate)
//   28-31  two device pixel ratios of 2 bytes (Ratio)
//   32-    the content
// Types that are not built in this tree (create returns no Barcode) end the
// run early, so the same corpus serves every build.
//
// Besides the sanitizers, the target checks the frame's promises: the output
// of toImage is null or the module image scaled by whole-number factors into
// the requested size (square modules for two-dimensional symbols) and no
// larger than the frame's cap, the preferred size follows the density rule,
// opaque colours come out unchanged, and encoding is deterministic.

#include "abstractbarcodeprivate.h"
#include "fuzzcheck.h"
#include "fuzzinput.h"

#include <Zebrant/barcode.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

using Zebrant::Barcode;
using Zebrant::BarcodeType;

namespace {

enum Flag : uint8_t {
    ByteForm = 0x01, // setData(QByteArray), else setData(QString)
    Utf16Text = 0x02, // the text is raw UTF-16 code units, else UTF-8
    SetForeground = 0x04,
    SetBackground = 0x08,
    InvalidForeground = 0x10, // a default-constructed QColor as foreground
    SetDataTwice = 0x20, // the same content again must give the same symbol
    ChangeContent = 0x40, // after the first round the content loses its first half
    MoveBarcode = 0x80, // the second round runs on a moved-to Barcode
};

using ZebrantFuzz::Input;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Values that break naive size arithmetic.
constexpr double specialValues[] = {
    0.0, -0.0, -1.0, 0.5, 1.0, -1e9, 1e9, inf, -inf, nan,
    std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::denorm_min(), 2147483647.0, 2147483648.0, 4294967296.0,
    8192.0, 8193.0, 65536.0, 1e5, 1e15, 1e300,
};

// A coordinate of a requested size: a selector byte and a 16-bit value.
//   selector below 100: the value modulo 512 plus a fraction
//   100 to 199: a multiple of the module count (value % 16) plus -1, 0 or 1
//   200 and above: one of the special values
double coordinate(Input &in, double modules)
{
    const uint8_t selector = in.byte();
    const uint16_t value = in.word();
    if (selector < 100)
        return value % 512 + selector / 100.0;
    if (selector < 200)
        return modules * (value % 16) + (value / 16 % 3) - 1.0;
    return specialValues[(selector - 200) % std::size(specialValues)];
}

constexpr double specialRatios[] = {0.0, -0.0, -1.0, -inf, inf, nan, 1.0, 1.25, 1.5, 1.99, 2.0, 2.75, 3.0, 1e300};

double ratio(Input &in)
{
    const uint8_t selector = in.byte();
    const uint8_t value = in.byte();
    if (selector < 128)
        return value / 32.0;
    return specialRatios[selector % std::size(specialRatios)];
}

QColor colour(uint32_t argb)
{
    return QColor::fromRgba(argb);
}

QString text(const QByteArray &bytes, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(bytes);
    QString units(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(units.data(), bytes.constData(), size_t(units.size()) * sizeof(QChar));
    return units;
}

struct Content
{
    QByteArray bytes;
    QString text;
    bool byteForm;
};

void setContent(Barcode &barcode, const Content &content)
{
    if (content.byteForm) {
        barcode.setData(content.bytes);
        ZEBRANT_FUZZ_CHECK(barcode.byteArrayData() == content.bytes);
        ZEBRANT_FUZZ_CHECK(barcode.data().isNull());
    } else {
        barcode.setData(content.text);
        ZEBRANT_FUZZ_CHECK(barcode.data() == content.text);
        ZEBRANT_FUZZ_CHECK(barcode.byteArrayData().isNull());
    }
}

bool isEmpty(const Content &content)
{
    return content.byteForm ? content.bytes.isEmpty() : content.text.isEmpty();
}

// The scale factor of one axis as the frame defines it, or 0 when the symbol
// does not fit (a size that is not a number fits nothing).
double expectedFactor(double requested, int modules)
{
    if (!(requested >= modules))
        return 0;
    return std::max(1.0, std::trunc(requested / modules));
}

void checkModuleColours(const QImage &modules, const QColor &foreground, const QColor &background)
{
    if (!foreground.isValid() || !background.isValid() || foreground.alpha() != 255 || background.alpha() != 255)
        return;
    const QImage argb = modules.convertToFormat(QImage::Format_ARGB32);
    const QRgb dark = foreground.rgba();
    const QRgb light = background.rgba();
    // Sample a bounded number of pixels so that large symbols stay fast.
    const qint64 count = qint64(argb.width()) * argb.height();
    const qint64 step = std::max<qint64>(1, count / 4096);
    for (qint64 i = 0; i < count; i += step) {
        const QRgb pixel = argb.pixel(int(i % argb.width()), int(i / argb.width()));
        ZEBRANT_FUZZ_CHECK(pixel == dark || pixel == light);
    }
}

void checkScaled(const QImage &image, const QImage &modules, int sx, int sy)
{
    ZEBRANT_FUZZ_CHECK(image.width() == modules.width() * sx);
    ZEBRANT_FUZZ_CHECK(image.height() == modules.height() * sy);
    ZEBRANT_FUZZ_CHECK(image.format() == modules.format());
    const qint64 count = qint64(modules.width()) * modules.height();
    const qint64 step = std::max<qint64>(1, count / 512);
    for (qint64 i = 0; i < count; i += step) {
        const int x = int(i % modules.width());
        const int y = int(i / modules.width());
        ZEBRANT_FUZZ_CHECK(image.pixel(x * sx + sx - 1, y * sy + sy - 1) == modules.pixel(x, y));
        ZEBRANT_FUZZ_CHECK(image.pixel(x * sx, y * sy) == modules.pixel(x, y));
    }
}

void checkToImage(Barcode &barcode, const QImage &modules, const QSizeF &size)
{
    const QImage image = barcode.toImage(size);
    if (modules.isNull()) {
        ZEBRANT_FUZZ_CHECK(image.isNull());
        return;
    }
    double fx = expectedFactor(size.width(), modules.width());
    double fy = expectedFactor(size.height(), modules.height());
    if (barcode.dimensions() == Barcode::TwoDimensions)
        fx = fy = std::min(fx, fy);
    const double pixels = fx * modules.width() * fy * modules.height();
    if (fx == 0 || fy == 0 || pixels > double(Zebrant::maximumImagePixels)) {
        ZEBRANT_FUZZ_CHECK(image.isNull());
        return;
    }
    ZEBRANT_FUZZ_CHECK(!image.isNull());
    checkScaled(image, modules, int(fx), int(fy));
}

void checkPreferredSize(const Barcode &barcode, const QImage &modules, double devicePixelRatio)
{
    const QSizeF preferred = barcode.preferredSize(devicePixelRatio);
    const double w = modules.width();
    const double h = modules.height();
    const bool lowDensity = devicePixelRatio < 2;
    QSizeF expected;
    if (barcode.format() == BarcodeType::PDF417)
        expected = QSizeF(w * (lowDensity ? 2 : 1), h * (lowDensity ? 2 : 1));
    else if (barcode.dimensions() == Barcode::TwoDimensions)
        expected = QSizeF(w * (lowDensity ? 4 : 2), h * (lowDensity ? 4 : 2));
    else
        expected = QSizeF(w * (lowDensity ? 2 : 1), std::max(h, 50.0));
    ZEBRANT_FUZZ_CHECK(preferred == expected);
}

// The module image through the public interface: the symbol at factor 1.
QImage moduleImage(Barcode &barcode)
{
    const QSizeF minimum = barcode.minimumSize();
    ZEBRANT_FUZZ_CHECK(barcode.minimumSize() == minimum);
    if (minimum.isEmpty()) {
        ZEBRANT_FUZZ_CHECK(minimum == QSizeF(0, 0));
        return QImage();
    }
    ZEBRANT_FUZZ_CHECK(minimum.width() >= 1 && minimum.height() >= 1);
    // Linear symbols are one row, ITF-14 nine with its bearer bars.
    if (barcode.dimensions() == Barcode::OneDimension)
        ZEBRANT_FUZZ_CHECK(minimum.height() == (barcode.bearerBars() && barcode.format() == BarcodeType::ITF ? 9 : 1));
    const QImage modules = barcode.toImage(minimum);
    // A symbol wider than the cap has a size but no image.
    if (modules.isNull()) {
        ZEBRANT_FUZZ_CHECK(minimum.width() * minimum.height() > double(Zebrant::maximumImagePixels));
        return QImage();
    }
    ZEBRANT_FUZZ_CHECK(QSizeF(modules.size()) == minimum);
    return modules;
}

struct Request
{
    uint8_t sizeBytes[18];
    uint8_t ratioBytes[4];
};

void round(Barcode &barcode, const Content &content, const Request &request, uint8_t flags)
{
    const QImage modules = moduleImage(barcode);
    if (isEmpty(content))
        ZEBRANT_FUZZ_CHECK(modules.isNull());
    checkModuleColours(modules, barcode.foregroundColor(), barcode.backgroundColor());

    Input sizes(request.sizeBytes, sizeof request.sizeBytes);
    for (int i = 0; i < 3; ++i) {
        const double width = coordinate(sizes, modules.width());
        const double height = coordinate(sizes, modules.height());
        checkToImage(barcode, modules, QSizeF(width, height));
    }
    Input ratios(request.ratioBytes, sizeof request.ratioBytes);
    for (int i = 0; i < 2; ++i)
        checkPreferredSize(barcode, modules, ratio(ratios));

    if (flags & SetDataTwice) {
        setContent(barcode, content);
        const QImage again = moduleImage(barcode);
        ZEBRANT_FUZZ_CHECK(again == modules);
    }
}

void checkMovedFrom(Barcode &empty)
{
    ZEBRANT_FUZZ_CHECK(empty.dimensions() == Barcode::NoDimensions);
    ZEBRANT_FUZZ_CHECK(empty.minimumSize() == QSizeF(0, 0));
    ZEBRANT_FUZZ_CHECK(empty.toImage(QSizeF(100, 100)).isNull());
    empty.setData(QStringLiteral("ignored"));
    ZEBRANT_FUZZ_CHECK(empty.data().isNull());
}

constexpr int symbologyCount = 13;

std::optional<Barcode> createFromSelector(uint8_t selector)
{
    const int requested = int(int8_t(selector));
    if (requested < 0 || requested >= symbologyCount) {
        ZEBRANT_FUZZ_CHECK(!Barcode::create(BarcodeType(requested)));
    }
    const auto type = BarcodeType(selector % symbologyCount);
    std::optional<Barcode> barcode = Barcode::create(type);
    if (barcode) {
        ZEBRANT_FUZZ_CHECK(barcode->format() == type);
        ZEBRANT_FUZZ_CHECK(barcode->dimensions() == Barcode::OneDimension
                           || barcode->dimensions() == Barcode::TwoDimensions);
        if ((selector / symbologyCount) % 2 == 1) {
            barcode->setDataMode(Barcode::Gs1Data);
            barcode->setBearerBars(true);
        }
    }
    return barcode;
}

} // namespace

// The unit tests include this file with another entry name to replay the
// reproducers of past findings (tests/generator/tst_fuzzreproducers.cpp).
#ifndef ZEBRANT_FUZZ_BARCODE_ENTRY
#define ZEBRANT_FUZZ_BARCODE_ENTRY LLVMFuzzerTestOneInput
#endif

extern "C" int ZEBRANT_FUZZ_BARCODE_ENTRY(const uint8_t *data, size_t size)
{
    Input in(data, size);
    std::optional<Barcode> barcode = createFromSelector(in.byte());
    if (!barcode)
        return 0;

    const uint8_t flags = in.byte();
    const uint32_t foregroundArgb = in.quad();
    const QColor foreground = flags & InvalidForeground ? QColor() : colour(foregroundArgb);
    const QColor background = colour(in.quad());
    Request request;
    for (uint8_t &b : request.sizeBytes)
        b = in.byte();
    for (uint8_t &b : request.ratioBytes)
        b = in.byte();
    in.skipTo(32);

    Content content;
    content.byteForm = flags & ByteForm;
    content.bytes = in.rest();
    content.text = text(content.bytes, flags & Utf16Text);

    if (flags & (SetForeground | InvalidForeground)) {
        barcode->setForegroundColor(foreground);
        ZEBRANT_FUZZ_CHECK(barcode->foregroundColor() == foreground);
    }
    if (flags & SetBackground) {
        barcode->setBackgroundColor(background);
        ZEBRANT_FUZZ_CHECK(barcode->backgroundColor() == background);
    }
    setContent(*barcode, content);
    round(*barcode, content, request, flags);

    Barcode *target = &*barcode;
    std::optional<Barcode> moved;
    if (flags & MoveBarcode) {
        moved.emplace(std::move(*barcode));
        checkMovedFrom(*barcode);
        target = &*moved;
    }
    if (flags & ChangeContent) {
        content.bytes = content.bytes.mid(content.bytes.size() / 2);
        content.text = content.text.mid(content.text.size() / 2);
        setContent(*target, content);
    }
    // Swapped colours must repaint the symbol, not reuse the cached one.
    const QColor oldForeground = target->foregroundColor();
    target->setForegroundColor(target->backgroundColor());
    target->setBackgroundColor(oldForeground);
    round(*target, content, request, flags);
    return 0;
}
