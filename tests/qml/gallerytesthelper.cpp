/*
 * Lets the gallery's QML test save symbols and read them back from disk. The test takes a saver
 * and a path in a temporary directory, saves there, and passes the path to the decoder. SVG and
 * PDF files are first turned into pictures, while other files are loaded as images, and then all
 * go through the same zxing-cpp reader. PDF needs the external pdftoppm, so the test has to ask
 * whether it is there first.
 */
#include "gallerytesthelper.h"

#include "symbolsaver.h"
#include "zxingreader.h"

#include <Zebrant/barcode.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace {

ZXing::BarcodeFormat readerFormat(int type)
{
    switch (type) {
    case Zebrant::QRCode:
        return ZXing::BarcodeFormat::QRCode;
    case Zebrant::DataMatrix:
        return ZXing::BarcodeFormat::DataMatrix;
    case Zebrant::Aztec:
        return ZXing::BarcodeFormat::Aztec;
    case Zebrant::Code39:
        return ZXing::BarcodeFormat::Code39;
    case Zebrant::Code93:
        return ZXing::BarcodeFormat::Code93;
    case Zebrant::Code128:
        return ZXing::BarcodeFormat::Code128;
    case Zebrant::PDF417:
        return ZXing::BarcodeFormat::PDF417;
    case Zebrant::EAN13:
        return ZXing::BarcodeFormat::EAN13;
    case Zebrant::UPCA:
        return ZXing::BarcodeFormat::UPCA;
    case Zebrant::UPCE:
        return ZXing::BarcodeFormat::UPCE;
    case Zebrant::EAN8:
        return ZXing::BarcodeFormat::EAN8;
    case Zebrant::ITF:
        return ZXing::BarcodeFormat::ITF;
    case Zebrant::Codabar:
        return ZXing::BarcodeFormat::Codabar;
    default:
        return ZXing::BarcodeFormat::None;
    }
}

// Drawn at 8 pixels a millimetre: 4 per module of 0.5 mm, about 2.6 per bar of 0.33 mm.
QImage renderSvg(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    // The view box is taken as millimetres, so one of 25 x 25 gives a picture of 200 x 200 pixels.
    const QSizeF millimetres = renderer.viewBoxF().size();
    QImage image((millimetres * 8).toSize(), QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, and parts the SVG leaves unpainted must be white
    // for the reader.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage renderPdf(const QString &path)
{
    // With -singlefile, pdftoppm adds only ".png" to the prefix and no page number, so the
    // result's name is known: a.pdf becomes a.pdf.page.png beside it.
    const QString prefix = path + QLatin1String(".page");
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                   QStringLiteral("-singlefile"), path, prefix});
    // Also false when the program could not be started, so a missing tool ends in a null image.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QLatin1String(".png"));
}

} // namespace

QUrl GalleryTestHelper::galleryUrl() const
{
    return QUrl::fromLocalFile(QStringLiteral(ZEBRANT_GALLERY_SOURCE_DIR "/Main.qml"));
}

QObject *GalleryTestHelper::newSaver()
{
    // The saver has no parent, so when QML calls this the engine takes ownership and collects it.
    return new SymbolSaver;
}

QString GalleryTestHelper::scratchPath(const QString &name) const
{
    // The directory goes away with this helper, together with the files saved in it.
    return m_dir.filePath(name);
}

bool GalleryTestHelper::canRead(const QString &suffix) const
{
    if (suffix == QLatin1String("pdf"))
        return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    return true;
}

QString GalleryTestHelper::decodeFile(const QString &path, int type) const
{
    QImage picture;
    // The ending alone picks the way to read, and it is case-sensitive.
    if (path.endsWith(QLatin1String(".svg")))
        picture = renderSvg(path);
    else if (path.endsWith(QLatin1String(".pdf")))
        picture = renderPdf(path);
    else
        picture.load(path);
    // An unreadable file is reported like one without a symbol, as an empty text.
    if (picture.isNull())
        return QString();
    return ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(picture, 32), readerFormat(type)).text;
}

QString GalleryTestHelper::fileText(const QString &path) const
{
    QFile file(path);
    // A file that cannot be opened and an empty one compare equal for the caller.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
