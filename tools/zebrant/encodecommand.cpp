/*
 * Turns the arguments of the encode command into one barcode or a run over a list of them.
 * encodeCommand() parses the arguments and has drawingOptions() check sizes and colours first,
 * because both ways of working share them. encodeBatch() then reads and parses the list before
 * anything is drawn, while encodeOne() fills an EncodeJob with type, content and output name and
 * passes it to encodeSymbol(). Helpers report trouble through an empty optional, which the command
 * functions turn into a message and an exit status with fail().
 */
#include "batch.h"
#include "commands.h"
#include "encodejob.h"
#include "symbologies.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <cstdio>

namespace ZebrantTool {

namespace {

constexpr const char encodeHelp[] =
    "usage: zebrant encode --type NAME [options] TEXT\n"
    "       zebrant encode --type NAME [options] --bytes FILE\n"
    "       zebrant encode [options] --batch FILE\n"
    "\n"
    "Writes the barcode of TEXT (or of the raw bytes of FILE) as an image, an SVG\n"
    "or a PDF; with --batch, every symbol that FILE lists.\n"
    "\n"
    "options:\n"
    "  --type NAME         qr, datamatrix, aztec, code39, code93, code128, pdf417, ean13\n"
    "  --size WxH          size in pixels (default: the preferred size); for SVG and\n"
    "                      PDF also WxHmm, in millimetres\n"
    "  --scale N           N pixels per module instead of a size\n"
    "  --module-size MM    SVG and PDF only: MM millimetres per module instead of a\n"
    "                      size (a 1-D symbol is 25 modules high)\n"
    "  --foreground COLOR  colour of the bars (#RRGGBB, #AARRGGBB, or a colour name)\n"
    "  --background COLOR  colour of the spaces and the quiet zone\n"
    "  --text-below        print the content under a 1-D symbol (the image grows\n"
    "                      by the height of the text)\n"
    "  --bytes FILE        encode the bytes of FILE ('-' for standard input)\n"
    "  --batch FILE        encode every entry of FILE ('-' for standard input): lines\n"
    "                      of type<TAB>content<TAB>output, or CSV with a header naming\n"
    "                      the columns type, content and output; the other options\n"
    "                      apply to every entry\n"
    "  -o FILE             output file: .svg and .pdf write vector files (a pixel is\n"
    "                      1/96 inch), other extensions an image (default: NAME.png;\n"
    "                      '-' writes PNG to standard output)\n"
    "  -h, --help          show this help\n"
    "\n"
    "exit status: 0 written (in a batch: every entry), 1 data the symbology cannot\n"
    "encode, a size smaller than the symbol, or a failed entry of a batch, 2 bad\n"
    "arguments, unreadable input or a file that is not a batch.\n";

struct RequestedSize
{
    QSizeF size;
    LengthUnit unit;
};

// WxH in whole pixels, or WxHmm in millimetres with decimals.
std::optional<RequestedSize> parseSize(const QString &text)
{
    // Both patterns are anchored, so signs, spaces and exponents do not get through: 300x100 is
    // pixels, 50.5x20mm is millimetres, and 50.5x20 matches neither.
    static const QRegularExpression pixels(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    static const QRegularExpression millimetres(QStringLiteral("^(\\d+(?:\\.\\d+)?)[xX](\\d+(?:\\.\\d+)?)mm$"));
    for (const auto &[pattern, unit] : {std::pair{&pixels, LengthUnit::Pixel},
                                        std::pair{&millimetres, LengthUnit::Millimetre}}) {
        const QRegularExpressionMatch match = pattern->match(text);
        if (!match.hasMatch())
            continue;
        bool okWidth = false;
        bool okHeight = false;
        const double width = match.captured(1).toDouble(&okWidth);
        const double height = match.captured(2).toDouble(&okHeight);
        // The patterns still let through 0x100 and digit strings of any length, so zero is refused
        // here and INT_MAX caps each side at what an int can hold.
        if (!okWidth || !okHeight || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
            return std::nullopt;
        if (unit == LengthUnit::Pixel && (width < 1 || height < 1))
            return std::nullopt;
        return RequestedSize{QSizeF(width, height), unit};
    }
    return std::nullopt;
}

std::optional<QColor> parseColor(const QString &text)
{
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// An empty file yields an empty array rather than nullopt, so a caller that needs content has to
// check for it, as encodeOne() does. On nullopt, error holds the message.
std::optional<QByteArray> readBytes(const QString &path, QString *error)
{
    QFile file;
    // The comma operator sets the file name before open() runs and yields the result of open();
    // standard input is opened from its handle and needs no name.
    const bool opened = path == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// The same option objects register the options with the parser and look up their values, so a
// lookup cannot drift from the registered name.
struct Options
{
    QCommandLineOption type{QStringLiteral("type"), QString(), QStringLiteral("NAME")};
    QCommandLineOption size{QStringLiteral("size"), QString(), QStringLiteral("WxH")};
    QCommandLineOption scale{QStringLiteral("scale"), QString(), QStringLiteral("N")};
    QCommandLineOption moduleSize{QStringLiteral("module-size"), QString(), QStringLiteral("MM")};
    QCommandLineOption foreground{QStringLiteral("foreground"), QString(), QStringLiteral("COLOR")};
    QCommandLineOption background{QStringLiteral("background"), QString(), QStringLiteral("COLOR")};
    QCommandLineOption textBelow{QStringLiteral("text-below")};
    QCommandLineOption bytes{QStringLiteral("bytes"), QString(), QStringLiteral("FILE")};
    QCommandLineOption batch{QStringLiteral("batch"), QString(), QStringLiteral("FILE")};
    QCommandLineOption output{QStringLiteral("o"), QString(), QStringLiteral("FILE")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};

    QList<QCommandLineOption> all() const
    {
        return {type, size, scale, moduleSize, foreground, background, textBelow, bytes, batch, output, help};
    }
};

// The drawing options; on a bad value, error says why.
std::optional<EncodeOptions> drawingOptions(const QCommandLineParser &parser, const Options &o, QString *error)
{
    EncodeOptions options;
    // Each pair ties an option to the field it fills. A colour that is not given leaves its field
    // untouched, and encodeSymbol() sets a colour only when the field holds one.
    for (const auto &[option, color] : {std::pair{&o.foreground, &options.foreground},
                                        std::pair{&o.background, &options.background}}) {
        if (!parser.isSet(*option))
            continue;
        *color = parseColor(parser.value(*option));
        if (!*color) {
            *error = QStringLiteral("cannot parse colour '%1'").arg(parser.value(*option));
            return std::nullopt;
        }
    }

    // Later code would pick one silently: pixelSize() looks at the size before the scale, and
    // writeVector() at the module size before both. Refusing the mix keeps an option from being
    // ignored without notice.
    if (parser.isSet(o.size) && parser.isSet(o.scale)) {
        *error = QStringLiteral("give either --size or --scale, not both");
        return std::nullopt;
    }
    if (parser.isSet(o.moduleSize) && (parser.isSet(o.size) || parser.isSet(o.scale))) {
        *error = QStringLiteral("give only one of --size, --scale and --module-size");
        return std::nullopt;
    }
    if (parser.isSet(o.size)) {
        const std::optional<RequestedSize> requested = parseSize(parser.value(o.size));
        if (!requested) {
            *error = QStringLiteral("cannot parse size '%1' (expected WxH or WxHmm)").arg(parser.value(o.size));
            return std::nullopt;
        }
        options.size = requested->size;
        options.sizeUnit = requested->unit;
    }
    if (parser.isSet(o.scale)) {
        bool ok = false;
        options.scale = parser.value(o.scale).toInt(&ok);
        // toInt() fails on 2.5 or on text, and the lower bound matters because pixelSize() takes a
        // scale of 0 to mean that none was given.
        if (!ok || options.scale < 1 || options.scale > 1000) {
            *error = QStringLiteral("cannot parse scale '%1' (expected 1 to 1000)").arg(parser.value(o.scale));
            return std::nullopt;
        }
    }
    if (parser.isSet(o.moduleSize)) {
        bool ok = false;
        options.moduleSize = parser.value(o.moduleSize).toDouble(&ok);
        if (!ok || !std::isfinite(options.moduleSize) || options.moduleSize <= 0 || options.moduleSize > 1000) {
            *error = QStringLiteral("cannot parse module size '%1' (expected millimetres above 0, up to 1000)")
                             .arg(parser.value(o.moduleSize));
            return std::nullopt;
        }
    }
    options.textBelow = parser.isSet(o.textBelow);
    return options;
}

int encodeBatch(const QCommandLineParser &parser, const Options &o, const EncodeOptions &options)
{
    if (parser.isSet(o.type) || parser.isSet(o.bytes) || parser.isSet(o.output)
        || !parser.positionalArguments().isEmpty())
        return fail(UsageError, QStringLiteral("encode: --batch takes the types, contents and outputs from "
                                               "its file, not from --type, --bytes, -o or TEXT"));
    const QString path = parser.value(o.batch);
    QString error;
    const std::optional<QByteArray> bytes = readBytes(path, &error);
    if (!bytes)
        return fail(UsageError, QStringLiteral("encode: %1").arg(error));
    const QString sourceName = path == QLatin1String("-") ? QStringLiteral("standard input") : path;
    const Batch batch = parseBatch(QString::fromUtf8(*bytes));
    // A file that does not parse as a batch is refused as a whole here, before runBatch() writes
    // any symbol.
    if (!batch.error.isEmpty())
        return fail(UsageError, QStringLiteral("encode: %1: %2").arg(sourceName, batch.error));
    return runBatch(batch, options, sourceName);
}

int encodeOne(const QCommandLineParser &parser, const Options &o, const EncodeOptions &options)
{
    if (!parser.isSet(o.type))
        return fail(UsageError, QStringLiteral("encode: --type is required"));
    EncodeJob job;
    job.type = parser.value(o.type);
    // Checking the type before reading input means a misspelt name is reported without waiting on
    // standard input. It also ensures that symbologyByName() finds an entry when the default
    // output name is built below.
    const EncodeOutcome typeCheck = checkType(job.type);
    if (typeCheck.status != Success)
        return fail(typeCheck.status, QStringLiteral("encode: %1").arg(typeCheck.message));

    const QStringList texts = parser.positionalArguments();
    if (parser.isSet(o.bytes)) {
        if (!texts.isEmpty())
            return fail(UsageError, QStringLiteral("encode: give either TEXT or --bytes, not both"));
        QString error;
        const std::optional<QByteArray> bytes = readBytes(parser.value(o.bytes), &error);
        if (!bytes)
            return fail(UsageError, QStringLiteral("encode: %1").arg(error));
        if (bytes->isEmpty())
            return fail(UsageError, QStringLiteral("encode: empty data in %1").arg(parser.value(o.bytes)));
        job.bytes = *bytes;
        job.isBytes = true;
    } else {
        // Words are not joined: HELLO WORLD without quotes arrives as two arguments and is
        // refused, while with quotes it is one TEXT.
        if (texts.size() != 1)
            return fail(UsageError, texts.isEmpty() ? QStringLiteral("encode: no TEXT given")
                                                    : QStringLiteral("encode: give exactly one TEXT"));
        job.text = texts.first();
    }

    // The default name comes from the symbology table rather than from what was typed, so qr gives
    // qr.png in the current folder.
    job.output = parser.isSet(o.output) ? parser.value(o.output)
                                        : QLatin1String(symbologyByName(job.type)->name) + QLatin1String(".png");
    const EncodeOutcome outcome = encodeSymbol(job, options);
    if (outcome.status != Success)
        return fail(outcome.status, QStringLiteral("encode: %1").arg(outcome.message));
    return Success;
}

} // namespace

int encodeCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options o;
    parser.addOptions(o.all());
    // Qt's default would read -size as a row of one-letter options. Here a word after one dash is
    // one long option, so -size works like --size, and -oout.png is taken as an option named
    // oout.png rather than as -o with a value.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    // parse() skips the first element as the program name, so one has to go in front of the real
    // arguments. Unlike process(), it returns on an error instead of ending the program, which
    // lets fail() report it.
    if (!parser.parse(QStringList{QStringLiteral("zebrant encode")} + arguments))
        return fail(UsageError, QStringLiteral("encode: %1").arg(parser.errorText()));
    // Help is answered before any value is checked, so --help works together with a bad size or
    // without --type; an argument the parser itself rejects still fails first.
    if (parser.isSet(o.help)) {
        std::fputs(encodeHelp, stdout);
        return Success;
    }

    QString error;
    const std::optional<EncodeOptions> options = drawingOptions(parser, o, &error);
    if (!options)
        return fail(UsageError, QStringLiteral("encode: %1").arg(error));
    if (parser.isSet(o.batch))
        return encodeBatch(parser, o, *options);
    return encodeOne(parser, o, *options);
}

} // namespace ZebrantTool
