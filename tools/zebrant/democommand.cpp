/*
 * Encodes the sample of each symbology that can be created into a PNG of its own, keeping the
 * images that were written for a contact sheet painted after the loop. A sample that fails is
 * reported and counted but does not stop the others, while a gallery that cannot be written ends
 * the command at once. The sheet therefore shows just the symbols whose files were saved, and the
 * count decides the exit status at the end.
 */
#include "commands.h"
#include "imageoutput.h"
#ifdef ZEBRANT_TOOL_HAS_QML
#include "qmlgallery.h"
#endif
#include "symbologies.h"

#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <vector>

namespace ZebrantTool {

namespace {

struct DemoSymbol
{
    Symbology symbology;
    QImage image;
};

constexpr int cellWidth = 360;
constexpr int cellHeight = 260;
constexpr int labelHeight = 28;
constexpr int galleryColumns = 4;

// Every sample is drawn at whole pixels per module: 2-D symbols at 4 per
// module, 1-D symbols at 2 per module and 100 pixels high.
QImage sampleImage(Zebrant::Barcode &barcode)
{
    // A symbol of 21x21 modules becomes 84x84 pixels. An encoding failure is not reported here:
    // the caller looks for a null image.
    const QSizeF modules = barcode.minimumSize();
    if (barcode.dimensions() == Zebrant::Barcode::OneDimension)
        return barcode.toImage(QSizeF(modules.width() * 2, 100));
    return barcode.toImage(modules * 4);
}

QImage galleryImage(const std::vector<DemoSymbol> &symbols)
{
    // Rounds up, so 5 symbols give (5 + 3) / 4 = 2 rows. No symbols give 0, which is raised to 1
    // below because an image of no height would be null.
    const int rows = int(symbols.size() + galleryColumns - 1) / galleryColumns;
    QImage gallery(cellWidth * galleryColumns, std::max(1, rows) * cellHeight, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, which would show between the symbols.
    gallery.fill(Qt::white);
    QPainter painter(&gallery);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    for (size_t i = 0; i < symbols.size(); ++i) {
        // Cells fill row by row: index 5 is column 1 of row 1, at (360, 260).
        const QRect cell(int(i % galleryColumns) * cellWidth, int(i / galleryColumns) * cellHeight,
                         cellWidth, cellHeight);
        // Leaves 340x222 pixels for the symbol above its label.
        const QRect symbolArea = cell.adjusted(10, 10, -10, -labelHeight);
        QImage image = symbols[i].image;
        // Symbols are shrunk but not enlarged, and without smoothing, which would blur module
        // edges into grey. An image of 400x100 becomes 340x85.
        if (image.width() > symbolArea.width() || image.height() > symbolArea.height())
            image = image.scaled(symbolArea.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
        const QPoint topLeft(symbolArea.x() + (symbolArea.width() - image.width()) / 2,
                             symbolArea.y() + (symbolArea.height() - image.height()) / 2);
        painter.drawImage(topLeft, image);
        painter.setPen(Qt::black);
        painter.drawText(QRect(cell.x(), cell.bottom() - labelHeight, cell.width(), labelHeight),
                         Qt::AlignCenter, QLatin1String(symbols[i].symbology.name));
    }
    painter.end();
    return gallery;
}

} // namespace

int demoCommand(const QStringList &arguments)
{
    if (arguments.contains(QLatin1String("--help"))) {
        printLine(QStringLiteral("usage: zebrant demo DIR\n"
                                 "Encodes a sample in every available symbology to DIR/NAME.png and writes\n"
                                 "DIR/gallery.png, a contact sheet of all of them.\n"
                                 "exit status: 0 all written, 1 a sample failed, 2 bad arguments or unwritable DIR."));
        return Success;
    }
    if (arguments.size() != 1)
        return fail(UsageError, QStringLiteral("demo: expected one DIR argument"));
    const QDir dir(arguments.first());
    // mkpath also succeeds when the directory exists already.
    if (!QDir().mkpath(dir.path()))
        return fail(UsageError, QStringLiteral("demo: cannot create %1").arg(dir.path()));

    std::vector<DemoSymbol> symbols;
    int failures = 0;
    for (const Symbology &symbology : symbologies) {
        std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbology.type);
        // A symbology that cannot be created is passed over without counting as a failure.
        if (!barcode)
            continue;
        barcode->setData(QString::fromUtf8(symbology.sample));
        const QImage image = sampleImage(*barcode);
        const QString path = dir.filePath(QLatin1String(symbology.name) + QLatin1String(".png"));
        const QString error = image.isNull() ? QStringLiteral("cannot encode the sample") : writeImage(image, path);
        if (!error.isEmpty()) {
            // The status fail returns is dropped here on purpose of going on with the next sample;
            // failures carries it to the end.
            fail(DataError, QStringLiteral("demo: %1: %2").arg(QLatin1String(symbology.name), error));
            ++failures;
            continue;
        }
        printLine(QStringLiteral("wrote %1").arg(path));
        symbols.push_back({symbology, image});
    }

    const QString galleryPath = dir.filePath(QStringLiteral("gallery.png"));
    const QString error = writeImage(galleryImage(symbols), galleryPath);
    // This status takes precedence over earlier sample failures.
    if (!error.isEmpty())
        return fail(UsageError, QStringLiteral("demo: %1").arg(error));
    printLine(QStringLiteral("wrote %1").arg(galleryPath));
#ifdef ZEBRANT_TOOL_HAS_QML
    const QString qmlGalleryPath = dir.filePath(QStringLiteral("gallery-qml.png"));
    const QString qmlError = renderQmlGallery(qmlGalleryPath);
    if (!qmlError.isEmpty())
        return fail(DataError, QStringLiteral("demo: %1").arg(qmlError));
    printLine(QStringLiteral("wrote %1").arg(qmlGalleryPath));
#endif
    return failures ? DataError : Success;
}

} // namespace ZebrantTool
