/*
 * Answers questions from QML tests about barcodes, grabbed pictures and saved files. Expected
 * module images come from a barcode built afresh by barcodeFor, so a picture is compared with what
 * the library draws for the same type and content. Picture checks walk the pixels and stop at the
 * first one that decides the answer, while reading a symbol back and rendering files is left to
 * the ZebrantTest functions. The temporary folder behind scratchPath is the only state, so calls
 * can come in any order.
 */
#include "barcodetesthelper.h"

#include <algorithm>

#include "savedfiles.h"
#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <optional>

namespace {

// Indexed by the integer value of the barcode type, so the order must follow the enumeration:
// entry 0 belongs to type 0, entry 3 to type 3. generatorName takes its upper bound from this
// array.
constexpr const char *generatorNames[] = {
    "QRCodeBarcode", "DataMatrixBarcode", "AztecBarcode", "Code39Barcode",
    "Code93Barcode", "Code128Barcode", "Pdf417Barcode", "ZXingOneDBarcode<EAN13>",
    "ZXingOneDBarcode<UPCA>", "ZXingOneDBarcode<UPCE>", "ZXingOneDBarcode<EAN8>", "ItfBarcode",
    "ZXingOneDBarcode<Codabar>",
};

// A string goes to the text overload of setData and everything else is converted to bytes, so the
// caller's variant type decides which kind of data is encoded. The result is empty when create
// gives no barcode for the type.
std::optional<Zebrant::Barcode> barcodeFor(int type, const QVariant &content)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType(type));
    if (!barcode)
        return barcode;
    if (content.metaType().id() == QMetaType::QString)
        barcode->setData(content.toString());
    else
        barcode->setData(content.toByteArray());
    return barcode;
}

} // namespace

bool BarcodeTestHelper::isAvailable(int type) const
{
    return Zebrant::Barcode::create(Zebrant::BarcodeType(type)).has_value();
}

// Types outside the table give an empty string instead of reading past its ends.
QString BarcodeTestHelper::generatorName(int type) const
{
    if (type < 0 || type >= int(std::size(generatorNames)))
        return QString();
    return QString::fromLatin1(generatorNames[type]);
}

qreal BarcodeTestHelper::devicePixelRatio() const
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// An unset variable or one that is not a number leaves ok false and gives 1.0.
qreal BarcodeTestHelper::requestedPixelRatio() const
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

QSizeF BarcodeTestHelper::moduleSize(int type, const QVariant &content) const
{
    std::optional<Zebrant::Barcode> barcode = barcodeFor(type, content);
    return barcode ? barcode->minimumSize() : QSizeF();
}

QString BarcodeTestHelper::decode(const QImage &picture, int type) const
{
    const ZebrantTest::Decoded decoded = ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(picture), ZebrantTest::readerFormatOf(type));
    return decoded.valid ? decoded.text : QString();
}

bool BarcodeTestHelper::showsModulesFromTopLeft(const QImage &picture, int type, const QVariant &content) const
{
    std::optional<Zebrant::Barcode> barcode = barcodeFor(type, content);
    if (!barcode)
        return false;
    const QSizeF size = barcode->minimumSize();
    const QImage modules = barcode->toImage(size);
    if (modules.isNull() || picture.isNull())
        return false;
    // One module per item pixel: a grab in device pixels (Qt 6.8 at a device
    // pixel ratio above 1) shows each module as ratio x ratio of its pixels.
    const qreal ratio = picture.devicePixelRatio();
    // A linear symbol has a module image one pixel high, so its row 0 is compared with every row
    // of the picture instead of ending the loop after the first module row.
    const bool oneRow = modules.height() == 1;
    for (int y = 0; y < picture.height() && (oneRow || int(y / ratio) < modules.height()); ++y) {
        for (int x = 0; x < picture.width() && int(x / ratio) < modules.width(); ++x) {
            // Cutting off the fraction maps device pixels to their module: at ratio 2, x = 4 and x
            // = 5 both give module 2.
            const QPoint module(int(x / ratio), oneRow ? 0 : int(y / ratio));
            if (picture.pixelColor(x, y).rgb() != modules.pixelColor(module).rgb())
                return false;
        }
    }
    return true;
}

bool BarcodeTestHelper::rowsAlike(const QImage &picture) const
{
    for (int y = 1; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(x, 0))
                return false;
        }
    }
    // A null picture has no rows to differ, so it is ruled out here; a picture of one row counts
    // as alike.
    return !picture.isNull();
}

bool BarcodeTestHelper::rowsDifferFrom(const QImage &picture, int from) const
{
    // Row 0 is the reference, so the search starts at row 1 even when from is 0 or negative.
    for (int y = std::max(from, 1); y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(x, 0))
                return true;
        }
    }
    return false;
}

bool BarcodeTestHelper::sameImage(const QImage &a, const QImage &b) const
{
    // QImage comparison also takes the pixel format into account, so both sides are brought to one
    // format first. Two null images do not count as the same.
    return !a.isNull() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Blank means fully transparent, not white; a null picture has no pixels and counts as blank.
bool BarcodeTestHelper::isBlank(const QImage &picture) const
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y).alpha() != 0)
                return false;
        }
    }
    return true;
}

bool BarcodeTestHelper::containsColor(const QImage &picture, const QColor &color) const
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y).rgba() == color.rgba())
                return true;
        }
    }
    return false;
}

// In item pixels, whether the grab is in those (Qt 6.4) or in device pixels
// (Qt 6.8).
QSize BarcodeTestHelper::imageSize(const QImage &picture) const
{
    return picture.deviceIndependentSize().toSize();
}

QString BarcodeTestHelper::scratchPath(const QString &name) const
{
    return m_dir.filePath(name);
}

bool BarcodeTestHelper::canRead(const QString &suffix) const
{
    return suffix != QLatin1String("pdf") || ZebrantTest::canRenderPdf();
}

QString BarcodeTestHelper::decodeFile(const QString &path, int type) const
{
    return ZebrantTest::decodedFile(path, type);
}

QSizeF BarcodeTestHelper::pageMillimetres(const QString &path) const
{
    return ZebrantTest::pageMillimetresOf(path);
}

QSize BarcodeTestHelper::pictureSize(const QString &path) const
{
    return QImage(path).size();
}

qreal BarcodeTestHelper::pictureDotsPerInch(const QString &path) const
{
    // An inch is 0.0254 m, so 11811 dots per metre come out as just under 300, and a caller needs
    // some tolerance.
    return QImage(path).dotsPerMeterX() * 0.0254;
}
