// What scanning finds in made-up photos of codes held at a slant, beside the
// raw linked reader on the same pixels.
//
//   slanted_photos [COUNT]
//
// Each photo is 1920 × 1080: a busy ground (shaded, with boxes and lines of
// print), one code of each kind in turn (Code 128, EAN-13, Code 39, ITF-14,
// PDF417, QR Code) on a white label turned by an angle between -25 and 180
// degrees, then blurred and given noise. The same seed makes the same photos.
// ImageScanner::scanAll and ZXing::ReadBarcodes (with its default hints) read
// each; a photo counts as found when its content is among what was read.

#include "reader/zxingadapter.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

namespace {

struct Kind
{
    const char *name;
    ZXing::BarcodeFormat format;
    const wchar_t *content;
};

constexpr Kind kinds[] = {
    {"Code 128", ZXing::BarcodeFormat::Code128, L"PARCEL-0042-77"},
    {"EAN-13", ZXing::BarcodeFormat::EAN13, L"4006381333931"},
    {"Code 39", ZXing::BarcodeFormat::Code39, L"SHELF B42"},
    {"ITF-14", ZXing::BarcodeFormat::ITF, L"10012345678902"},
    {"PDF417", ZXing::BarcodeFormat::PDF417, L"Zebrant slanted photo 0042"},
    {"QR Code", ZXing::BarcodeFormat::QRCode, L"https://zebrant.example/photo/0042"},
};

// The label: the symbol's modules on white with a quiet zone.
QImage label(const Kind &kind, int module)
{
    const ZXing::BitMatrix modules = ZXing::MultiFormatWriter(kind.format).setMargin(0).encode(kind.content, 0, 0);
    const bool linear = modules.height() == 1;
    const int width = modules.width() * module;
    const int height = linear ? 40 * module : modules.height() * module;
    const int margin = 10 * module;
    QImage image(width + 2 * margin, height + 2 * margin, QImage::Format_Grayscale8);
    image.fill(250);
    QPainter painter(&image);
    for (int y = 0; y < modules.height(); ++y) {
        for (int x = 0; x < modules.width(); ++x) {
            if (modules.get(x, y))
                painter.fillRect(margin + x * module, margin + y * module, module, linear ? height : module,
                                 QColor(25, 25, 25));
        }
    }
    return image;
}

QImage photo(const Kind &kind, QRandomGenerator &random, double angle)
{
    QImage ground(1920, 1080, QImage::Format_Grayscale8);
    QPainter painter(&ground);
    QLinearGradient shade(0, 0, 1920, 1080);
    shade.setColorAt(0, QColor(120 + random.bounded(60), 110, 100));
    shade.setColorAt(1, QColor(60, 70, 60 + random.bounded(60)));
    painter.fillRect(ground.rect(), shade);
    for (int box = 0; box < 12; ++box) {
        const QRect r(random.bounded(1800), random.bounded(1000), 60 + random.bounded(400), 40 + random.bounded(300));
        painter.fillRect(r, QColor::fromHsv(0, 0, 40 + random.bounded(200)));
    }
    QFont font = painter.font();
    font.setPixelSize(18 + random.bounded(30));
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 10; ++line)
        painter.drawText(random.bounded(1500), random.bounded(1080), QStringLiteral("Lot %1 shelf B%2 net 1.5 kg")
                                                                       .arg(random.bounded(10000))
                                                                       .arg(line));
    // Turned with an alpha channel, so that the corners the turn uncovers show the ground.
    const QImage code = label(kind, 3 + random.bounded(3))
                            .convertToFormat(QImage::Format_ARGB32)
                            .transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    const QPoint at(random.bounded(qMax(1, 1920 - code.width())), random.bounded(qMax(1, 1080 - code.height())));
    painter.drawImage(at, code);
    painter.end();
    // Blurred by scaling down and up again, then noise.
    QImage blurred = ground.scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < blurred.height(); ++y) {
        uchar *row = blurred.scanLine(y);
        for (int x = 0; x < blurred.width(); ++x)
            row[x] = uchar(qBound(0, int(row[x]) + int(random.bounded(17)) - 8, 255));
    }
    return blurred;
}

bool scanFinds(const QImage &image, const QString &content)
{
    for (const Zebrant::ScanResult &result : Zebrant::ImageScanner::scanAll(image)) {
        if (result.text() == content)
            return true;
    }
    return false;
}

bool rawFinds(const QImage &image, const QString &content)
{
    const ZXing::ImageView view = Zebrant::makeImageView(image.constBits(), image.width(), image.height(),
                                                         ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    for (const Zebrant::ReaderResult &result : ZXing::ReadBarcodes(view)) {
        if (QString::fromStdString(result.text()) == content)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 120;
    QRandomGenerator random(4711);
    QTextStream out(stdout);
    int scanTotal[std::size(kinds)] = {};
    int rawTotal[std::size(kinds)] = {};
    int shown[std::size(kinds)] = {};
    for (int i = 0; i < count; ++i) {
        const size_t k = size_t(i) % std::size(kinds);
        const double angle = -25 + random.bounded(205.0);
        const QImage image = photo(kinds[k], random, angle);
        const QString content = QString::fromWCharArray(kinds[k].content);
        ++shown[k];
        scanTotal[k] += scanFinds(image, content);
        rawTotal[k] += rawFinds(image, content);
    }
    out << "| code | photos | scanAll found | raw reader found |\n|---|---:|---:|---:|\n";
    int scanSum = 0, rawSum = 0;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        out << "| " << kinds[k].name << " | " << shown[k] << " | " << scanTotal[k] << " | " << rawTotal[k] << " |\n";
        scanSum += scanTotal[k];
        rawSum += rawTotal[k];
    }
    out << "| **total** | " << count << " | " << scanSum << " | " << rawSum << " |\n";
    return 0;
}
