/*
 * Decodes barcodes from image files in parallel and prints the outcomes in argument order.
 * decodeCommand parses the options, reads standard input once if "-" is among the files, and
 * starts one pool task per file. The tasks run decodeFile, share only the options and the input
 * bytes, which they do not change, and hand back an Outcome through a future. The main thread
 * takes the futures in turn, passes each outcome to report and exits with the highest status.
 */
#include "commands.h"
#include "formatnames.h"
#include "mecardjson.h"

#include <Zebrant/imagescanner.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace ZebrantTool {

namespace {

constexpr const char decodeUsage[] =
    "usage: zebrant decode [--formats LIST] [--all] [--json] FILE...\n"
    "\n"
    "Reads one barcode from each image file ('-' reads standard input) and prints\n"
    "one line per file, in the order given:\n"
    "  FILE<tab>FORMAT<tab>CONTENT<tab>X,Y WIDTHxHEIGHT\n"
    "Text is printed as it is, binary content as hexadecimal digits.\n"
    "\n"
    "options:\n"
    "  --formats LIST   comma-separated formats to look for (default: all):\n"
    "%s"
    "  --all            every barcode of each file, one line each\n"
    "  --json           one JSON object per file instead; with --all, its\n"
    "                   \"barcodes\" array lists them. A MECARD contact text adds\n"
    "                   its fields under \"mecard\" (see 'zebrant mecard --help')\n"
    "  -h, --help       show this help\n"
    "\n"
    "exit status: 0 every file held a barcode, 1 a file held none,\n"
    "             2 bad arguments or an unreadable or unsupported file\n";

struct DecodeOptions
{
    Zebrant::Format::BarcodeFormats formats;
    bool all = false;
    bool json = false;
    QStringList files;
};

// What became of one file; printed by the main thread in argument order.
struct Outcome
{
    // DataError stands for no barcode found, UsageError for a file that could not be read, with
    // the reason in error. Results are filled only on Success.
    ExitStatus status = Success;
    QString file;
    QList<Zebrant::ScanResult> results; // one at most without --all
    QString error;
};

// The format names, indented under their option and wrapped to the terminal's usual width.
QString formatNameLines()
{
    const QString indent(19, QLatin1Char(' '));
    QString lines;
    QString line = indent;
    for (const QString &name : formatNames()) {
        // The 2 counts the comma and space. At 69 characters a 16-letter name gives 87, over 78,
        // so a new row starts. The first test keeps an overlong name from leaving an empty row
        // before it.
        if (line.size() > indent.size() && line.size() + name.size() + 2 > 78) {
            line.chop(1);
            lines += line + QLatin1Char('\n');
            line = indent;
        }
        line += name + QStringLiteral(", ");
    }
    line.chop(2);
    return lines + line + QLatin1Char('\n');
}

void printUsage(FILE *stream)
{
    std::fprintf(stream, decodeUsage, qPrintable(formatNameLines()));
}

// Returns the failing exit status when the arguments cannot be used.
std::optional<int> parseFormats(const QString &list, Zebrant::Format::BarcodeFormats *formats)
{
    // Flags are added to those already set, so a repeated --formats widens the search. Empty
    // entries are skipped: "qr,,ean13" gives two formats, a lone "," adds none.
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<Zebrant::Format::BarcodeFormat> format = formatFromName(entry.trimmed());
        if (!format) {
            return fail(UsageError, QStringLiteral("decode: unknown format '%1' (known: %2)")
                                        .arg(entry.trimmed(), formatNames().join(QStringLiteral(", "))));
        }
        *formats |= *format;
    }
    if (!*formats)
        return fail(UsageError, QStringLiteral("decode: --formats needs at least one format name"));
    return std::nullopt;
}

// Returns nothing when decoding can go ahead, otherwise the status to exit with, which is Success
// after --help. Arguments are handled from left to right, so an unknown option before --help still
// fails.
std::optional<int> parseArguments(const QStringList &arguments, DecodeOptions *options)
{
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" is a file even before "--". After "--" every argument is one, so "-- --json"
        // names a file called --json.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            options->files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            printUsage(stdout);
            return Success;
        } else if (argument == QLatin1String("--json")) {
            options->json = true;
        } else if (argument == QLatin1String("--all")) {
            options->all = true;
        } else if (argument == QLatin1String("--formats") || argument.startsWith(QLatin1String("--formats="))) {
            QString list;
            // An equals sign means that the list is in this same argument. Otherwise the next
            // argument is the list, whatever it starts with, and ++i keeps the loop from handling
            // it again.
            if (argument.contains(QLatin1Char('='))) {
                list = argument.section(QLatin1Char('='), 1);
            } else if (i + 1 < arguments.size()) {
                list = arguments.at(++i);
            } else {
                return fail(UsageError, QStringLiteral("decode: --formats needs a list of formats"));
            }
            if (const std::optional<int> status = parseFormats(list, &options->formats))
                return status;
        } else {
            printUsage(stderr);
            return fail(UsageError, QStringLiteral("decode: unknown option '%1'").arg(argument));
        }
    }
    if (options->files.isEmpty()) {
        printUsage(stderr);
        return fail(UsageError, QStringLiteral("decode: no image files given"));
    }
    return std::nullopt;
}

// Qt refuses images above its allocation limit; saying so names the reason
// that its reader reports only as a failed read.
std::optional<QString> allocationLimitExceeded(QImageReader &reader)
{
    const int limitMegabytes = QImageReader::allocationLimit();
    const QSize size = reader.size();
    // A limit of 0 means no limit, and an invalid size means that the reader cannot tell it in
    // advance; both leave the verdict to read().
    if (limitMegabytes <= 0 || !size.isValid())
        return std::nullopt;
    const QImage::Format format = reader.imageFormat();
    const qint64 depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or 32
    // bytes. At 32 bits, 10000 x 10000 pixels need 400,000,000 bytes, above a limit of 256 MB
    // (268,435,456).
    const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) / 32) * 4;
    if (bytesPerLine * size.height() <= qint64(limitMegabytes) * 1024 * 1024)
        return std::nullopt;
    return QStringLiteral("image of %1x%2 pixels exceeds the image allocation limit of %3 MB")
        .arg(size.width())
        .arg(size.height())
        .arg(limitMegabytes);
}

QString fileProblem(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (info.isDir())
        return QStringLiteral("is a directory");
    if (!info.isReadable())
        return QStringLiteral("permission denied");
    return QString();
}

QString readFailure(const QImageReader &reader)
{
    switch (reader.error()) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("not an image in a supported format");
    case QImageReader::InvalidDataError:
        return QStringLiteral("damaged image data (%1)").arg(reader.errorString());
    default:
        return reader.errorString();
    }
}

// Runs on a pool thread. Failures come back in the Outcome instead of being printed, so that the
// main thread can report them in order.
Outcome decodeFile(const QString &file, const QByteArray &standardInput, const DecodeOptions &options)
{
    Outcome outcome;
    outcome.file = file;
    const bool fromStandardInput = file == QLatin1String("-");
    if (!fromStandardInput) {
        outcome.error = fileProblem(file);
        if (!outcome.error.isEmpty()) {
            outcome.status = UsageError;
            return outcome;
        }
    }

    // The reader only borrows the buffer, so the buffer is declared first and destroyed last.
    QBuffer buffer;
    QImageReader reader;
    if (fromStandardInput) {
        buffer.setData(standardInput);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(file);
        // Lets the bytes decide, so a JPEG file named .png is still read.
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(true);

    if (const std::optional<QString> tooLarge = allocationLimitExceeded(reader)) {
        outcome.status = UsageError;
        outcome.error = *tooLarge;
        return outcome;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        outcome.status = UsageError;
        outcome.error = readFailure(reader);
        return outcome;
    }
    if (options.all) {
        outcome.results = Zebrant::ImageScanner::scanAll(image, options.formats);
    } else if (const Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image, options.formats);
               result.hasContent()) {
        outcome.results = {result};
    }
    outcome.status = outcome.results.isEmpty() ? DataError : Success;
    return outcome;
}

QString contentText(const Zebrant::ScanResult &result)
{
    return result.hasText() ? result.text() : QString::fromLatin1(result.binaryData().toHex());
}

QString textLine(const QString &file, const Zebrant::ScanResult &result)
{
    const QRect rect = result.boundingRect();
    return QStringLiteral("%1\t%2\t%3\t%4,%5 %6x%7")
        .arg(file, formatName(result.format()), contentText(result))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The members describing one barcode, added to object.
void insertBarcode(QJsonObject &object, const Zebrant::ScanResult &result)
{
    const QRect rect = result.boundingRect();
    object.insert(QStringLiteral("format"), formatName(result.format()));
    // The key tells a consumer which form contentText chose, as a string of hexadecimal digits
    // could equally be text.
    object.insert(result.hasText() ? QStringLiteral("text") : QStringLiteral("hex"), contentText(result));
    object.insert(QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), rect.x()},
                                                      {QStringLiteral("y"), rect.y()},
                                                      {QStringLiteral("width"), rect.width()},
                                                      {QStringLiteral("height"), rect.height()}});
    if (result.hasText()) {
        if (const std::optional<QJsonObject> card = meCardContactJson(result.text()))
            object.insert(QStringLiteral("mecard"), *card);
    }
}

// An unreadable file gets "error" and no "found"; the others get "found". With --all, "barcodes"
// is then present even when empty, so a consumer can loop over it either way.
QString jsonLine(const Outcome &outcome, bool all)
{
    QJsonObject object{{QStringLiteral("file"), outcome.file}};
    if (outcome.status == UsageError) {
        object.insert(QStringLiteral("error"), outcome.error);
    } else if (outcome.status == DataError) {
        object.insert(QStringLiteral("found"), false);
        if (all)
            object.insert(QStringLiteral("barcodes"), QJsonArray());
    } else {
        object.insert(QStringLiteral("found"), true);
        if (all) {
            QJsonArray barcodes;
            for (const Zebrant::ScanResult &result : outcome.results) {
                QJsonObject barcode;
                insertBarcode(barcode, result);
                barcodes.append(barcode);
            }
            object.insert(QStringLiteral("barcodes"), barcodes);
        } else {
            // Success implies at least one result, so first() is valid here. Its members go
            // straight into the file's object, without an array.
            insertBarcode(object, outcome.results.first());
        }
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// In JSON mode an unreadable file is reported twice, through fail and in its object, while a file
// without a barcode shows up only as "found": false.
void report(const Outcome &outcome, const DecodeOptions &options)
{
    if (outcome.status == UsageError)
        fail(UsageError, QStringLiteral("%1: %2").arg(outcome.file, outcome.error));
    if (options.json) {
        printLine(jsonLine(outcome, options.all));
    } else if (outcome.status == DataError) {
        fail(DataError, QStringLiteral("%1: no barcode found").arg(outcome.file));
    } else if (outcome.status == Success) {
        for (const Zebrant::ScanResult &result : outcome.results)
            printLine(textLine(outcome.file, result));
    }
    // Pushes this file's output out now, as the wait for the next future may be long and a reader
    // on a pipe would see nothing until then.
    std::fflush(stdout);
}

QByteArray readStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QByteArray();
    return input.readAll();
}

} // namespace

int decodeCommand(const QStringList &arguments)
{
    DecodeOptions options;
    if (const std::optional<int> status = parseArguments(arguments, &options))
        return *status;

    // Read before the tasks start, because a stream cannot be read again: each "-" in the list
    // decodes these same bytes.
    const QByteArray standardInput =
        options.files.contains(QStringLiteral("-")) ? readStandardInput() : QByteArray();

    // Declared after options and standardInput, which the tasks hold by reference: the pool's
    // destructor waits for its tasks before those two are destroyed.
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    std::vector<std::future<Outcome>> outcomes;
    outcomes.reserve(size_t(options.files.size()));
    for (const QString &file : std::as_const(options.files)) {
        // A packaged_task can only be moved; the shared pointer lets it go into a copyable
        // callable for the pool.
        auto task = std::make_shared<std::packaged_task<Outcome()>>(
            [file, &standardInput, &options] { return decodeFile(file, standardInput, options); });
        outcomes.push_back(task->get_future());
        pool.start([task] { (*task)(); });
    }

    // Printed as each file's turn comes, so output keeps the argument order.
    int status = Success;
    for (std::future<Outcome> &future : outcomes) {
        const Outcome outcome = future.get();
        report(outcome, options);
        // Keeps the worst status: files ending in 0, 2 and 1 give 2.
        status = qMax(status, int(outcome.status));
    }
    return status;
}

} // namespace ZebrantTool
