#ifndef ZEBRANT_ZXINGADAPTER_H
#define ZEBRANT_ZXINGADAPTER_H

// The one place that knows which zxing-cpp release the library is built
// against. zxing-cpp 2 renamed the reader's options and results and the
// 4-byte pixel layouts, and changed what a read returns for some
// symbologies; the rest of the library uses the names and helpers below.

#include <Zebrant/zebrantscanner_export.h>

#include "zxingversion.h"

#if ZXING_VERSION_MAJOR >= 2
#include <ZXing/Barcode.h>
#include <ZXing/ReaderOptions.h>
#else
#include <ZXing/DecodeHints.h>
#include <ZXing/Result.h>
#endif
#include <ZXing/BarcodeFormat.h>
#include <ZXing/ImageView.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zebrant {

#if ZXING_VERSION_MAJOR >= 2
using ReaderOptions = ZXing::ReaderOptions;
using ReaderResult = ZXing::Barcode;
using ReaderResults = ZXing::Barcodes;
#else
using ReaderOptions = ZXing::DecodeHints;
using ReaderResult = ZXing::Result;
using ReaderResults = ZXing::Results;
#endif

// The reader's 4-byte layouts, the byte that is not a colour ignored.
namespace ReaderLayouts {
#if ZXING_VERSION_MAJOR >= 2
constexpr ZXing::ImageFormat RGBX = ZXing::ImageFormat::RGBA;
constexpr ZXing::ImageFormat XRGB = ZXing::ImageFormat::ARGB;
constexpr ZXing::ImageFormat BGRX = ZXing::ImageFormat::BGRA;
constexpr ZXing::ImageFormat XBGR = ZXing::ImageFormat::ABGR;
#else
constexpr ZXing::ImageFormat RGBX = ZXing::ImageFormat::RGBX;
constexpr ZXing::ImageFormat XRGB = ZXing::ImageFormat::XRGB;
constexpr ZXing::ImageFormat BGRX = ZXing::ImageFormat::BGRX;
constexpr ZXing::ImageFormat XBGR = ZXing::ImageFormat::XBGR;
#endif
} // namespace ReaderLayouts

// What the linked reader does by itself, so that we do not do it again.
// zxing-cpp 2 reads light symbols on a dark ground, and reads the layers of
// its downscaled pyramid for every symbology and any number of symbols.
constexpr bool readerTriesInverted = ZXING_VERSION_MAJOR >= 2;
constexpr bool readerReadsDownscaledLayers = ZXING_VERSION_MAJOR >= 2;
// zxing-cpp 2 finds Data Matrix and Aztec symbols of blurred two-pixel modules
// that 1.4's detectors miss unless the picture is enlarged.
constexpr bool readerReadsSmallBlurredSymbols = ZXING_VERSION_MAJOR >= 2;

// A view of the pixels; an empty one (which reads nothing) where there are
// none, as zxing-cpp 2 refuses to make a view of no pixels.
inline ZXing::ImageView makeImageView(const uint8_t *data, int width, int height, ZXing::ImageFormat format,
                                      int rowStride = 0, int pixStride = 0)
{
    if (data == nullptr || width <= 0 || height <= 0)
#if ZXING_VERSION_MAJOR >= 2
        return ZXing::ImageView();
#else
        return ZXing::ImageView(nullptr, 0, 0, ZXing::ImageFormat::None);
#endif
    return ZXing::ImageView(data, width, height, format, rowStride, pixStride);
}

// The luminance of a pixel of the view, as the reader computes it.
inline uint8_t luminanceAt(const ZXing::ImageView &view, int x, int y)
{
    const uint8_t *pixel = view.data(x, y);
    const ZXing::ImageFormat format = view.format();
    if (format == ZXing::ImageFormat::Lum)
        return pixel[0];
    return ZXing::RGBToLum(pixel[ZXing::RedIndex(format)], pixel[ZXing::GreenIndex(format)],
                           pixel[ZXing::BlueIndex(format)]);
}

// The luminance of row y of the view into out, view.width() bytes.
ZEBRANTSCANNER_AUTOTEST_EXPORT void luminanceRow(const ZXing::ImageView &view, int y, uint8_t *out);

// Row y's luminance: the view's own bytes where they are luminance already,
// else a copy in buffer (view.width() bytes).
inline const uint8_t *luminanceRowOf(const ZXing::ImageView &view, int y, uint8_t *buffer)
{
    if (view.format() == ZXing::ImageFormat::Lum && view.pixStride() == 1)
        return view.data(0, y);
    luminanceRow(view, y, buffer);
    return buffer;
}

// Every setting the reader has, to the value it is read with, so that a read
// gives the same content on every release: tries harder, rotated, inverted
// (where the reader can) and downscaled; not pure; Code 39 not extended,
// neither Code 39 nor ITF check digits validated, Codabar without its start
// and stop characters, no erroneous symbols; downscale factor 3 from 500
// pixels; two equal lines; at most 255 symbols; EAN add-ons ignored; the
// local-average binarizer; human-readable text; the character set guessed.
ZEBRANTSCANNER_AUTOTEST_EXPORT ReaderOptions makeReaderOptions(ZXing::BarcodeFormats formats);

// Whether the reader may try light symbols on a dark ground itself; nothing
// on a reader that cannot.
ZEBRANTSCANNER_AUTOTEST_EXPORT void setReaderTryInvert(ReaderOptions &options, bool tryInvert);

// A character set the reader falls back to by its name ("ISO-8859-1"); an
// empty name lets it guess.
ZEBRANTSCANNER_AUTOTEST_EXPORT void setReaderCharacterSet(ReaderOptions &options, std::string_view name);
ZEBRANTSCANNER_AUTOTEST_EXPORT bool readerGuessesCharacterSet(const ReaderOptions &options);

// The content of a result as every release gives it: whether it is text
// (the text content type), its text as UTF-8, and its exact bytes. Codabar
// comes without its start and stop characters; DataBar content is GS1
// element strings in bytes, the application identifiers included.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool isTextContent(const ReaderResult &result);
ZEBRANTSCANNER_AUTOTEST_EXPORT std::string contentText(const ReaderResult &result);
ZEBRANTSCANNER_AUTOTEST_EXPORT std::string contentBytes(const ReaderResult &result);

// Whether a valid result is one a real symbol gives, not one the reader put
// together from unrelated parts of the picture: DataBar halves seen on more
// than one row or lying as one symbol's halves do, and GS1 element strings
// of the right shape. Every read of the library drops results that fail it.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool isPlausible(const ReaderResult &result);

// The rows a linear symbol was read on, one more.
ZEBRANTSCANNER_AUTOTEST_EXPORT void incrementLineCount(ReaderResult &result);

} // namespace Zebrant

#endif // ZEBRANT_ZXINGADAPTER_H
