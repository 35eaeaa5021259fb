#include "cli/application.h"
#include "cli/boundedinput.h"
#include "cli/commandline.h"
#include "cli/nativenames.h"
#include "commands/commands.h"
#include "decode/formatnames.h"
#include "decode/decodeoutput.h"
#include "decode/svgaudit.h"
#include "output/standardoutput.h"

#include <Zebrant/imagescanner.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace ZebrantTool {

namespace {

// Pictures read at once share this much memory, whatever the number of
// cores; one larger than all of it is read alone. Streams, which are read
// whole before any picture, hold at most half of it together. A 32-bit
// process has at most 3 GiB of addresses for its libraries, heap and threads'
// stacks, in which a gigabyte of pictures and the reader's copies of them do
// not reliably find room; there they share half as much.
constexpr qint64 decodeMemoryBudget = qint64(sizeof(void *) >= 8 ? 1024 : 512) * 1024 * 1024;
constexpr qint64 streamMemoryBudget = decodeMemoryBudget / 2;
constexpr qint64 megabyte = 1024 * 1024;

// Bytes that the parallel reads take from and give back to one budget.
class MemoryBudget
{
public:
    explicit MemoryBudget(qint64 bytes) : m_free(bytes), m_total(bytes) {}

    // A part of the budget, given back when it goes out of scope.
    class Share
    {
    public:
        Share(MemoryBudget *budget, qint64 bytes, bool held) : m_budget(budget), m_bytes(bytes), m_held(held) {}
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;
        ~Share() { m_budget->giveBack(m_bytes, m_held); }

    private:
        MemoryBudget *m_budget;
        qint64 m_bytes;
        bool m_held;
    };

    // Waits until the bytes are free; a read asking for more than the
    // budget outside what streams hold gets all of that.
    Share take(qint64 bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        qint64 granted = 0;
        m_freed.wait(lock, [&] {
            granted = std::clamp<qint64>(bytes, 0, m_total - m_held);
            return m_free >= granted;
        });
        m_free -= granted;
        return Share(this, granted, false);
    }

    // Bytes already in memory (a stream read whole): taken at once, and
    // never waited for by take.
    Share hold(qint64 bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free -= bytes;
        m_held += bytes;
        return Share(this, bytes, true);
    }

private:
    void giveBack(qint64 bytes, bool held)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_free += bytes;
            if (held)
                m_held -= bytes;
        }
        m_freed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_free;
    qint64 m_held = 0;
    const qint64 m_total;
};

// A stream's bytes, with the part of the budget they hold until the last
// read of them ends.
struct HeldStream
{
    HeldStream(QByteArray data, MemoryBudget &budget) : bytes(std::move(data)), share(budget.hold(bytes.size())) {}

    const QByteArray bytes;
    const MemoryBudget::Share share;
};

const CommandInfo decodeInfo{
    "decode",
    "usage: zebrant decode [options] FILE...",
    "Reads one barcode from each image file ('-' reads standard input) and prints\n"
    "exactly one line per file, in the order given (with --all, one per code):\n"
    "  FILE<tab>FORMAT<tab>CONTENT<tab>X,Y WIDTHxHEIGHT\n"
    "FORMAT is 'none' when no code was found, 'error' when the file could not be\n"
    "read (CONTENT then says why). Control characters, line breaks and\n"
    "backslashes in text are escaped as \\n, \\t, \\r, \\\\ and \\xNN, line separators\n"
    "and bidirectional controls as \\uNNNN; binary content is printed as\n"
    "hexadecimal digits, GS1 element strings and message envelopes ([)> RS 06 GS\n"
    "...) as text, their RS, GS and EOT as \\x1e, \\x1d and \\x04 (--raw: the bytes\n"
    "as they are). A GS1 Digital Link adds a fifth field, its GS1 data in\n"
    "brackets: (01)09506000134352(10)ABC123.",
    "exit status: 0 every file held a code, 1 no code found in a file,\n"
    "             2 bad arguments, an unreadable or unsupported file, or output\n"
    "             that cannot be written",
};

struct DecodeOptions
{
    Zebrant::Format::BarcodeFormats formats;
    bool all = false;
    bool json = false;
    bool raw = false;
    bool fast = false;
    QStringList files;
};

// The format names, wrapped to the terminal's usual width.
QString formatList()
{
    const QString indent(2, QLatin1Char(' '));
    QString lines;
    QString line = indent;
    for (const QString &name : formatNames()) {
        if (line.size() > indent.size() && line.size() + name.size() + 2 > 78) {
            line.chop(1);
            lines += line + QLatin1Char('\n');
            line = indent;
        }
        line += name + QStringLiteral(", ");
    }
    line.chop(2);
    return QStringLiteral("formats:\n") + lines + line + QLatin1Char('\n');
}

// An image file at the limit of Qt's image allocation still has room for
// its headers; a bigger one could not be decoded anyway.
qint64 largestImageFile()
{
    constexpr qint64 headerRoom = 1024 * 1024;
    const qint64 limit = QImageReader::allocationLimit();
    return (limit > 0 ? limit : 256) * 1024 * 1024 + headerRoom;
}

// Standard input, a pipe or a device: what cannot be read twice.
bool isStream(const QString &path)
{
    if (path == QLatin1String("-"))
        return true;
    const NativePath native(path);
    const QFileInfo info(native.path());
    return info.exists() && !info.isFile() && !info.isDir();
}

bool fileLooksLikeSvg(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz"))
        return true;
    const NativePath native(path);
    QFile file(native.path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return looksLikeSvg(file.read(256));
}

QString setFormats(DecodeOptions &options, const QString &list)
{
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<Zebrant::Format::BarcodeFormat> format = formatFromName(entry.trimmed());
        if (!format)
            return QStringLiteral("unknown format '%1' (known: %2)")
                    .arg(entry.trimmed(), formatNames().join(QStringLiteral(", ")));
        options.formats |= *format;
    }
    if (!options.formats)
        return QStringLiteral("--formats needs at least one format name");
    return QString();
}

const std::vector<Option<DecodeOptions>> &decodeOptions()
{
    static const std::vector<Option<DecodeOptions>> table{
        {{'f', "formats", "LIST", "comma-separated formats to look for (default: all)"}, setFormats},
        {{'a', "all", nullptr, "every barcode of each file, one line each"},
         [](DecodeOptions &o, const QString &) { o.all = true; return QString(); }},
        {{'j', "json", nullptr, "one JSON object per line and file instead: its \"barcodes\"\n"
                                "array lists what was found (empty for none), \"error\"\n"
                                "says why a file could not be read; a MECARD contact text\n"
                                "adds its fields under \"mecard\" (see 'man zebrant')"},
         [](DecodeOptions &o, const QString &) { o.json = true; return QString(); }},
        {{'r', "raw", nullptr, "only the contents, one per line and as they are (binary\n"
                               "content as its bytes), nothing for a file without a code"},
         [](DecodeOptions &o, const QString &) { o.raw = true; return QString(); }},
        {{0, "fast", nullptr, "read each picture once as it is, without the second\n"
                              "chances (turned, scaled, inverted copies) a photo may need"},
         [](DecodeOptions &o, const QString &) { o.fast = true; return QString(); }},
    };
    return table;
}

// Qt refuses images above its allocation limit; saying so names the reason
// that its reader reports only as a failed read.
std::optional<QString> allocationLimitExceeded(QImageReader &reader)
{
    const int limitMegabytes = QImageReader::allocationLimit();
    const QSize size = reader.size();
    if (limitMegabytes <= 0 || !size.isValid())
        return std::nullopt;
    const QImage::Format format = reader.imageFormat();
    const qint64 depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) / 32) * 4;
    if (bytesPerLine * size.height() <= qint64(limitMegabytes) * 1024 * 1024)
        return std::nullopt;
    return QStringLiteral("image of %1x%2 pixels exceeds the image allocation limit of %3 MB")
        .arg(size.width())
        .arg(size.height())
        .arg(limitMegabytes);
}

bool isSvg(QImageReader &reader)
{
    const QByteArray format = reader.format();
    return format == "svg" || format == "svgz";
}

// The most pixels of 32 bits Qt's image allocation limit lets one image have.
qint64 largestImagePixels()
{
    const int limitMegabytes = QImageReader::allocationLimit();
    return qint64(limitMegabytes > 0 ? limitMegabytes : 256) * 1024 * 1024 / 4;
}

// An SVG has no pixels of its own: it is drawn large enough that modules
// given in millimetres (a 0.33 mm module is 1.2 pixels at 96 dpi) still
// span several pixels, and no larger than an image may be (a 5800 pixel
// square is drawn a little smaller). Returns the way back to the SVG's own
// coordinates.
QTransform fitSvg(QImageReader &reader)
{
    constexpr int smallestSide = 1600;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QTransform();
    QSize drawn = size;
    if (std::max(size.width(), size.height()) < smallestSide)
        drawn = size.scaled(smallestSide, smallestSide, Qt::KeepAspectRatio);
    const double pixels = double(drawn.width()) * drawn.height();
    if (pixels > double(largestImagePixels())) {
        const double scale = std::sqrt(double(largestImagePixels()) / pixels);
        drawn = QSize(std::max(1, int(drawn.width() * scale)), std::max(1, int(drawn.height() * scale)));
    }
    if (drawn == size)
        return QTransform();
    reader.setScaledSize(drawn);
    return QTransform::fromScale(qreal(size.width()) / drawn.width(), qreal(size.height()) / drawn.height());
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
    case QImageReader::UnknownError:
        // Qt names no reason when a picture has no pixels to give: an SVG
        // whose size or viewBox vanishes, say.
        if (reader.size().isEmpty())
            return QStringLiteral("the picture has no pixels to read (its size comes to %1x%2)")
                    .arg(reader.size().width())
                    .arg(reader.size().height());
        return QStringLiteral("the picture could not be read");
    default:
        return reader.errorString();
    }
}

// "X holds more than ..." for the line of X, which names X already.
QString withoutLeadingName(const QString &message, const QString &name)
{
    const QString prefix = name + QLatin1Char(' ');
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

DecodeOutcome unreadable(const QString &file, const QString &error)
{
    DecodeOutcome outcome;
    outcome.file = file;
    outcome.status = UsageError;
    outcome.error = error;
    return outcome;
}

// Bytes a picture of this size takes while it is read and scanned: its
// 32-bit pixels and the reader's grey and scaled copies (a 5700x5700 PNG
// peaked at 220 MB).
qint64 decodeCost(const QSize &size)
{
    constexpr qint64 bytesPerPixel = 7;
    return size.isValid() ? qint64(size.width()) * size.height() * bytesPerPixel : 0;
}

// The first bytes of the file, or of the stream's bytes.
QByteArray headOf(const QString &file, const HeldStream *stream)
{
    constexpr qint64 headSize = 1024;
    if (stream)
        return stream->bytes.left(headSize);
    const NativePath native(file);
    QFile source(native.path());
    return source.open(QIODevice::ReadOnly) ? source.read(headSize) : QByteArray();
}

// Why a picture Qt does not read is not read, naming a PDF as one: encode
// writes them, but drawing a page takes a PDF renderer, which has no place
// among a barcode reader's dependencies.
QString unreadableFormat(const QImageReader &reader, const QString &file, const HeldStream *stream)
{
    if (reader.error() == QImageReader::UnsupportedFormatError && headOf(file, stream).startsWith("%PDF-"))
        return QStringLiteral("a PDF document, which decode does not read (draw its page as an image "
                              "first, e.g. pdftoppm -png)");
    return readFailure(reader);
}

// The largest symbol the tool writes is an SVG of about 2 MB; a compressed
// one that inflates to more than this is no symbol.
constexpr qint64 largestInflatedSvg = 64 * megabyte;

// What an SVG takes beyond its drawing, or why it is not drawn. It is drawn
// from the bytes audited here, through a buffer: Qt then has no file name
// from which to look for the files that a relative reference names.
struct SvgSource
{
    std::optional<QString> refusal;
    qint64 extraBytes = 0;
};

SvgSource prepareSvg(QImageReader &reader, QBuffer &buffer, const QString &file, const HeldStream *stream)
{
    QString error;
    // An SVG is text of a few megabytes at most; what lies past the image
    // limit is not read.
    const std::optional<QByteArray> bytes = stream ? stream->bytes : readAtMost(file, largestImageFile(), &error);
    if (!bytes)
        return {withoutLeadingName(error, file)};
    const std::optional<QByteArray> document = svgDocument(*bytes, largestInflatedSvg, &error);
    if (!document)
        return {error};
    const SvgAudit audit = auditSvg(*document);
    if (audit.refusal)
        return {audit.refusal};
    buffer.setData(*document);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat("svg");
    return {std::nullopt, audit.cost.imageBytes + document->size()};
}

DecodeOutcome decodeFile(const QString &file, const HeldStream *stream, const DecodeOptions &options,
                         MemoryBudget &budget)
{
    DecodeOutcome outcome;
    outcome.file = file;
    const NativePath native(file);
    if (!stream) {
        outcome.error = native.error() == ENOENT ? QStringLiteral("no such file")
                : native.error() ? QString::fromLocal8Bit(std::strerror(native.error())).toLower()
                                 : fileProblem(native.path());
        if (!outcome.error.isEmpty()) {
            outcome.status = UsageError;
            return outcome;
        }
    }

    QBuffer buffer;
    QImageReader reader;
    if (stream) {
        buffer.setData(stream->bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(native.path());
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(true);
    qint64 extraBytes = 0;
    QBuffer svgBuffer;
    if (isSvg(reader)) {
        // The tool's own check chose the application; this keeps a file it
        // did not recognise as SVG from aborting inside the font database.
        if (!applicationHasFonts())
            return unreadable(file, QStringLiteral("an SVG not recognised as one before reading"));
        const SvgSource svg = prepareSvg(reader, svgBuffer, file, stream);
        if (svg.refusal)
            return unreadable(file, *svg.refusal);
        outcome.toFile = fitSvg(reader);
        extraBytes = svg.extraBytes;
    } else if (const std::optional<QString> tooLarge = allocationLimitExceeded(reader)) {
        return unreadable(file, *tooLarge);
    }
    const qint64 cost = decodeCost(reader.scaledSize().isValid() ? reader.scaledSize() : reader.size()) + extraBytes;
    if (extraBytes > 0 && cost > decodeMemoryBudget)
        return unreadable(file, QStringLiteral("an SVG whose drawing and pictures take %1 MB, more than the %2 MB "
                                               "decode may use")
                                        .arg((cost + megabyte - 1) / megabyte)
                                        .arg(decodeMemoryBudget / megabyte));
    // Held from the read until the scan ends, when the picture is freed.
    const MemoryBudget::Share share = budget.take(cost);
    const QImage image = reader.read();
    if (image.isNull())
        return unreadable(file, unreadableFormat(reader, file, stream));
    const Zebrant::ImageScanner::ScanEffort effort =
        options.fast ? Zebrant::ImageScanner::ScanEffort::Plain : Zebrant::ImageScanner::ScanEffort::Thorough;
    if (options.all) {
        outcome.results = Zebrant::ImageScanner::scanAll(image, options.formats, effort);
    } else if (const Zebrant::ScanResult result = Zebrant::ImageScanner::scan(image, options.formats, effort);
               result.hasContent()) {
        outcome.results = {result};
    }
    outcome.status = outcome.results.isEmpty() ? DataError : Success;
    return outcome;
}

void report(const DecodeOutcome &outcome, const DecodeOptions &options)
{
    if (outcome.status == UsageError)
        fail(UsageError, QStringLiteral("%1: %2").arg(outcome.file, outcome.error));
    else if (outcome.status == DataError)
        fail(DataError, QStringLiteral("%1: no code found").arg(outcome.file));
    for (const QString &problem : digitalLinkProblems(outcome))
        warn(outcome.file, problem);
    if (options.json) {
        writeStandardOutput(jsonLine(outcome));
    } else if (options.raw) {
        writeStandardOutput(rawLines(outcome));
    } else {
        for (const QString &line : textLines(outcome))
            printLine(line);
    }
    // Each file's lines as soon as they are known; a failure is reported
    // once, when the command ends.
    if (const QString error = flushStandardOutput(); !error.isEmpty())
        fail(UsageError, QStringLiteral("decode: %1").arg(error));
}

} // namespace

int decodeCommand(const QStringList &arguments)
{
    const std::vector<Option<DecodeOptions>> &table = decodeOptions();
    const std::vector<OptionInfo> infos = optionInfos(table);
    int status = Success;
    const std::optional<ParsedArguments> parsed = parseCommandArguments(decodeInfo, infos, arguments, &status, formatList());
    if (!parsed)
        return status;
    DecodeOptions options;
    const QString error = applyOptions(table, *parsed, options);
    if (!error.isEmpty())
        return fail(UsageError, QStringLiteral("decode: %1").arg(error));
    if (options.json && options.raw)
        return fail(UsageError, QStringLiteral("decode: give either --json or --raw, not both"));
    options.files = parsed->positional;
    if (options.files.isEmpty())
        return fail(UsageError, QStringLiteral("decode: no image files given (see 'zebrant decode --help')"));

    // Standard input and pipes (`<(...)`) can be read only once, so they
    // are read whole before anything looks at them, within their part of
    // the budget. A stream that cannot be read is that file's error line;
    // the others are still read.
    MemoryBudget budget(decodeMemoryBudget);
    QHash<QString, std::shared_ptr<const HeldStream>> streams;
    QHash<QString, QString> streamErrors;
    qint64 streamBytes = 0;
    for (const QString &file : std::as_const(options.files)) {
        if (streams.contains(file) || streamErrors.contains(file) || !isStream(file))
            continue;
        QString readError;
        std::optional<QByteArray> bytes =
            readAtMost(file, std::min(largestImageFile(), streamMemoryBudget - streamBytes), &readError);
        if (bytes) {
            streamBytes += bytes->size();
            streams.insert(file, std::make_shared<const HeldStream>(std::move(*bytes), budget));
        } else {
            streamErrors.insert(file, withoutLeadingName(readError, file));
        }
    }
    // SVG is drawn through Qt's font database, which needs a GUI
    // application; the other formats do not, so the cheaper application
    // suffices for them.
    ApplicationNeeds needs;
    needs.fonts = std::any_of(options.files.cbegin(), options.files.cend(), [&streams](const QString &file) {
        const auto stream = streams.constFind(file);
        return stream != streams.constEnd() ? looksLikeSvg((*stream)->bytes.left(256)) : fileLooksLikeSvg(file);
    });
    startApplication(needs);

    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    std::vector<std::future<DecodeOutcome>> outcomes;
    outcomes.reserve(size_t(options.files.size()));
    for (const QString &file : std::as_const(options.files)) {
        // Each read of a stream keeps it; the last one frees it.
        std::shared_ptr<const HeldStream> stream = streams.value(file);
        auto task = std::make_shared<std::packaged_task<DecodeOutcome()>>([file, stream, &streamErrors, &options,
                                                                           &budget]() mutable {
            if (const auto error = streamErrors.constFind(file); error != streamErrors.constEnd())
                return unreadable(file, *error);
            DecodeOutcome outcome = decodeFile(file, stream.get(), options, budget);
            stream.reset();
            return outcome;
        });
        outcomes.push_back(task->get_future());
        pool.start([task] { (*task)(); });
    }
    streams.clear();

    // Printed as each file's turn comes, so output keeps the argument order.
    for (std::future<DecodeOutcome> &future : outcomes) {
        const DecodeOutcome outcome = future.get();
        report(outcome, options);
        status = qMax(status, int(outcome.status));
    }
    return status;
}

} // namespace ZebrantTool
