/*
 * Pairs the QImage pixel formats with their spelled-out names in a compile-time table that
 * data-driven tests loop over, one test row for each format. The table holds no run-time state,
 * and its length is checked against Qt's own enumeration when a test that includes it is compiled.
 */
#ifndef ZEBRANT_TESTS_IMAGEFORMATS_H
#define ZEBRANT_TESTS_IMAGEFORMATS_H

#include <QtGui/QImage>

#include <iterator>

namespace ZebrantTest {

// Both members are literal types, which lets the table below be constexpr and its size be checked
// at compile time.
struct NamedImageFormat
{
    QImage::Format format;
    // Points at a string literal, so it stays valid for the whole run and can serve directly as
    // the tag of a test row.
    const char *name;
};

// Every QImage format, in the order of the enumeration.
constexpr NamedImageFormat allImageFormats[] = {
    {QImage::Format_Invalid, "Format_Invalid"},
    {QImage::Format_Mono, "Format_Mono"},
    {QImage::Format_MonoLSB, "Format_MonoLSB"},
    {QImage::Format_Indexed8, "Format_Indexed8"},
    {QImage::Format_RGB32, "Format_RGB32"},
    {QImage::Format_ARGB32, "Format_ARGB32"},
    {QImage::Format_ARGB32_Premultiplied, "Format_ARGB32_Premultiplied"},
    {QImage::Format_RGB16, "Format_RGB16"},
    {QImage::Format_ARGB8565_Premultiplied, "Format_ARGB8565_Premultiplied"},
    {QImage::Format_RGB666, "Format_RGB666"},
    {QImage::Format_ARGB6666_Premultiplied, "Format_ARGB6666_Premultiplied"},
    {QImage::Format_RGB555, "Format_RGB555"},
    {QImage::Format_ARGB8555_Premultiplied, "Format_ARGB8555_Premultiplied"},
    {QImage::Format_RGB888, "Format_RGB888"},
    {QImage::Format_RGB444, "Format_RGB444"},
    {QImage::Format_ARGB4444_Premultiplied, "Format_ARGB4444_Premultiplied"},
    {QImage::Format_RGBX8888, "Format_RGBX8888"},
    {QImage::Format_RGBA8888, "Format_RGBA8888"},
    {QImage::Format_RGBA8888_Premultiplied, "Format_RGBA8888_Premultiplied"},
    {QImage::Format_BGR30, "Format_BGR30"},
    {QImage::Format_A2BGR30_Premultiplied, "Format_A2BGR30_Premultiplied"},
    {QImage::Format_RGB30, "Format_RGB30"},
    {QImage::Format_A2RGB30_Premultiplied, "Format_A2RGB30_Premultiplied"},
    {QImage::Format_Alpha8, "Format_Alpha8"},
    {QImage::Format_Grayscale8, "Format_Grayscale8"},
    {QImage::Format_RGBX64, "Format_RGBX64"},
    {QImage::Format_RGBA64, "Format_RGBA64"},
    {QImage::Format_RGBA64_Premultiplied, "Format_RGBA64_Premultiplied"},
    {QImage::Format_Grayscale16, "Format_Grayscale16"},
    {QImage::Format_BGR888, "Format_BGR888"},
    {QImage::Format_RGBX16FPx4, "Format_RGBX16FPx4"},
    {QImage::Format_RGBA16FPx4, "Format_RGBA16FPx4"},
    {QImage::Format_RGBA16FPx4_Premultiplied, "Format_RGBA16FPx4_Premultiplied"},
    {QImage::Format_RGBX32FPx4, "Format_RGBX32FPx4"},
    {QImage::Format_RGBA32FPx4, "Format_RGBA32FPx4"},
    {QImage::Format_RGBA32FPx4_Premultiplied, "Format_RGBA32FPx4_Premultiplied"},
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    {QImage::Format_CMYK8888, "Format_CMYK8888"},
#endif
};
// NImageFormats counts Format_Invalid too, so the table needs 36 rows before Qt 6.8 and 37 from
// there on, with Format_CMYK8888. Only the number of rows is compared; the order and the pairing
// of format and name are up to whoever adds a row.
static_assert(std::size(allImageFormats) == QImage::NImageFormats, "a format was added to QImage");

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_IMAGEFORMATS_H
