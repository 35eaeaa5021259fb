/*
 * Encodes the sample of each symbology in the table to its own PNG, then draws the results
 * together on one contact sheet. demoCommand() runs the stages in order: arguments, application
 * start, directory, symbol files, gallery, then the QML gallery and the read-back table where the
 * build has them. The list of DemoSymbol it builds holds only symbols whose file was written, and
 * both the sheet and the read-back work from that list. One failure count runs through the stages
 * and decides the exit status.
 */
#include "cli/application.h"
#include "cli/commandline.h"
#include "commands/commands.h"
#include "encode/symbologies.h"
#include "output/imageoutput.h"
#include "output/standardoutput.h"
#ifdef ZEBRANT_TOOL_HAS_QML
#include "commands/qmlgallery.h"
#endif

#ifdef ZEBRANT_TOOL_HAS_SCANNER
#include <Zebrant/imagescanner.h>
#endif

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
    // Kept next to the image because the round trip reads the file from disk, not the picture in
    // memory.
    QString path;
};

// Pixels: four cells make a sheet 1440 wide, and the lowest 28 rows of a cell are kept for the
// label.
constexpr int cellWidth = 360;
constexpr int cellHeight = 260;
constexpr int labelHeight = 28;
constexpr int galleryColumns = 4;

// Every sample is drawn at whole pixels per module: 2-D symbols at 4 per
// module, 1-D symbols at 2 per module and 100 pixels high.
QImage sampleImage(Zebrant::Barcode &barcode)
{
    const QSizeF modules = barcode.minimumSize();
    // Only the width follows the module count here: 95 modules give an image 190 by 100.
    if (barcode.dimensions() == Zebrant::Barcode::OneDimension)
        return barcode.toImage(QSizeF(modules.width() * 2, 100));
    return barcode.toImage(modules * 4);
}

QImage galleryImage(const std::vector<DemoSymbol> &symbols)
{
    // Rounds up: 14 symbols give (14 + 3) / 4 = 4 rows. With no symbols it gives 0, and the max()
    // below still makes one blank row, as a painter cannot draw on an image without height.
    const int rows = int(symbols.size() + galleryColumns - 1) / galleryColumns;
    QImage gallery(cellWidth * galleryColumns, std::max(1, rows) * cellHeight, QImage::Format_RGB32);
    gallery.fill(Qt::white);
    QPainter painter(&gallery);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    for (size_t i = 0; i < symbols.size(); ++i) {
        // Cells fill row by row: symbol 5 has column 1 and row 1, so its cell starts at (360,
        // 260).
        const QRect cell(int(i % galleryColumns) * cellWidth, int(i / galleryColumns) * cellHeight,
                         cellWidth, cellHeight);
        // Leaves 340 by 222 pixels for the symbol.
        const QRect symbolArea = cell.adjusted(10, 10, -10, -labelHeight);
        QImage image = symbols[i].image;
        // Large symbols shrink to fit, small ones keep their size. The fast transformation takes
        // whole source pixels, so edges stay black on white instead of turning grey.
        if (image.width() > symbolArea.width() || image.height() > symbolArea.height())
            image = image.scaled(symbolArea.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
        const QPoint topLeft(symbolArea.x() + (symbolArea.width() - image.width()) / 2,
                             symbolArea.y() + (symbolArea.height() - image.height()) / 2);
        painter.drawImage(topLeft, image);
        painter.setPen(Qt::black);
        // QRect::bottom() is y + height - 1, so in the first row the label covers 231 to 258.
        painter.drawText(QRect(cell.x(), cell.bottom() - labelHeight, cell.width(), labelHeight),
                         Qt::AlignCenter, QLatin1String(symbols[i].symbology.name));
    }
    // Painting has to end before the image is handed to the caller.
    painter.end();
    return gallery;
}

#ifdef ZEBRANT_TOOL_HAS_SCANNER
QString decodedContent(const Zebrant::ScanResult &result)
{
    // Text wins over bytes. Bytes come out as lower-case hex, so the expected string of a binary
    // sample must be written that way too.
    if (result.hasText())
        return result.text();
    if (result.hasBinaryData())
        return QString::fromLatin1(result.binaryData().toHex());
    return QString();
}

// Reads every written file back through the scanner and prints one row per
// symbology. Returns the number of symbols that did not read back.
int printRoundTripTable(const std::vector<DemoSymbol> &symbols)
{
    int failures = 0;
    printLine(QString());
    printLine(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("symbology"), -11)
                      .arg(QStringLiteral("content"), -36).arg(QStringLiteral("decoded"), -36)
                      .arg(QStringLiteral("result")));
    for (const DemoSymbol &symbol : symbols) {
        // A null sampleDecoded means that the symbol should read back exactly as its sample.
        const QString expected = QString::fromUtf8(symbol.symbology.sampleDecoded ? symbol.symbology.sampleDecoded
                                                                                 : symbol.symbology.sample);
        const QString decoded = decodedContent(Zebrant::ImageScanner::scan(QImage(symbol.path)));
        const bool ok = decoded == expected;
        failures += ok ? 0 : 1;
        printLine(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(symbol.symbology.name), -11)
                          .arg(QString::fromUtf8(symbol.symbology.sample), -36).arg(decoded, -36)
                          .arg(ok ? QStringLiteral("ok") : QStringLiteral("FAIL")));
    }
    return failures;
}
#endif

} // namespace

const CommandInfo demoInfo{
    "demo",
    "usage: zebrant demo DIR",
    "Encodes a sample in every available symbology to DIR/NAME.png, writes\n"
    "DIR/gallery.png, a contact sheet of all of them, and DIR/gallery-qml.png, the\n"
    "QML gallery drawn offscreen; then reads every file\n"
    "back and prints a table: symbology, content, decoded content, ok or FAIL.",
    "exit status: 0 all written and read back, 1 a sample failed or did not read back,\n"
    "2 bad arguments or unwritable DIR.",
};

int demoCommand(const QStringList &arguments)
{
    const std::vector<OptionInfo> infos;
    int status = Success;
    const std::optional<ParsedArguments> parsed = parseCommandArguments(demoInfo, infos, arguments, &status);
    if (!parsed)
        return status;
    if (parsed->positional.size() != 1)
        return fail(UsageError, QStringLiteral("demo: expected one DIR argument"));
    // The gallery labels are drawn text, so fonts must be ready before the first
    // QPainter::drawText().
    ApplicationNeeds needs;
    needs.fonts = true;
    startApplication(needs);
    const QDir dir(parsed->positional.first());
    if (!QDir().mkpath(dir.path()))
        return fail(UsageError, QStringLiteral("demo: cannot create %1").arg(dir.path()));

    std::vector<DemoSymbol> symbols;
    int failures = 0;
    for (const Symbology &symbology : symbologies) {
        // A type that yields no barcode is passed over and does not count as a failure.
        std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbology.type);
        if (!barcode)
            continue;
        barcode->setBearerBars(symbology.bearerBars);
        barcode->setQuietZones(Zebrant::Barcode::StandardQuietZones);
        barcode->setData(QString::fromUtf8(symbology.sample));
        const QImage image = sampleImage(*barcode);
        const QString path = dir.filePath(QLatin1String(symbology.name) + QLatin1String(".png"));
        const QString error = image.isNull() ? QStringLiteral("cannot encode the sample") : writeImage(image, path);
        if (!error.isEmpty()) {
            // fail() is called for its message alone; its result is dropped so that the remaining
            // symbologies still run.
            fail(DataError, QStringLiteral("demo: %1: %2").arg(QLatin1String(symbology.name), error));
            ++failures;
            continue;
        }
        printLine(QStringLiteral("wrote %1").arg(path));
        symbols.push_back({symbology, image, path});
    }

    const QString galleryPath = dir.filePath(QStringLiteral("gallery.png"));
    const QString error = writeImage(galleryImage(symbols), galleryPath);
    // Unlike a failed sample, a gallery that cannot be written ends the command at once, before
    // any read-back.
    if (!error.isEmpty())
        return fail(UsageError, QStringLiteral("demo: %1").arg(error));
    printLine(QStringLiteral("wrote %1").arg(galleryPath));
#ifdef ZEBRANT_TOOL_HAS_QML
    const QString qmlGalleryPath = dir.filePath(QStringLiteral("gallery-qml.png"));
    const QString qmlError = renderQmlGallery(qmlGalleryPath);
    if (!qmlError.isEmpty()) {
        fail(DataError, QStringLiteral("demo: %1").arg(qmlError));
        ++failures;
    } else {
        printLine(QStringLiteral("wrote %1").arg(qmlGalleryPath));
    }
#endif
#ifdef ZEBRANT_TOOL_HAS_SCANNER
    failures += printRoundTripTable(symbols);
#endif
    return failures ? DataError : Success;
}

} // namespace ZebrantTool
