/*
 * Turns the arguments of `zebrant encode` into drawing settings and writes either one symbol or a
 * whole batch. The entry point at the end parses the arguments against one option table, whose
 * setters each fill a shared settings struct and return an error text, empty on success. Control
 * then splits into a single-symbol path, which picks exactly one source of content, and a batch
 * path, which runs the same setters again for every row on a copy of the command line's settings.
 * Both paths work out what the application needs from the final options and outputs before
 * starting it, and encode only after that.
 */
#include "cli/application.h"
#include "cli/boundedinput.h"
#include "cli/commandline.h"
#include "cli/nativenames.h"
#include "commands/commands.h"
#include "encode/batch.h"
#include "encode/encodejob.h"
#include "encode/symbologies.h"
#include "output/imageoutput.h"
#include "output/standardoutput.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSize>

#include <algorithm>
#include <cmath>

namespace ZebrantTool {

namespace {

// The usage lines mirror the branches further down: TEXT, '-' and --bytes are told apart in
// encodeOne, --batch goes to encodeBatch. The exit status text describes what those paths return,
// so a change to a status there has to be made here too.
const CommandInfo encodeInfo{
    "encode",
    "usage: zebrant encode -t NAME [options] TEXT\n"
    "       zebrant encode -t NAME [options] -            (TEXT from standard input)\n"
    "       zebrant encode -t NAME [options] --bytes FILE\n"
    "       zebrant encode [options] --batch FILE",
    "Writes the barcode of TEXT (or of the raw bytes of FILE) as an image, an SVG\n"
    "or a PDF; with --batch, every symbol that FILE lists. A TEXT of '-' is read\n"
    "from standard input as UTF-8, without its last line break; after '--' a '-'\n"
    "is encoded as it is. When the symbol cannot hold the input exactly (Code 39\n"
    "upper-cases, QR Code and Data Matrix trim white space, characters a\n"
    "symbology cannot carry are replaced or dropped), a warning on standard error\n"
    "says what it holds.",
    "exit status: 0 written (in a batch: every entry), 1 data the symbology cannot\n"
    "encode, a size smaller than the symbol, or a failed entry of a batch, 2 bad\n"
    "arguments, unreadable input, a file that is not a batch, or an output that\n"
    "cannot be written.",
};

// Everything `zebrant encode` was told, filled from the option table.
struct EncodeSettings
{
    // An empty string means "not given" for these four names. encodeCommand, encodeOne and
    // encodeBatch test them with isEmpty to choose the mode and to refuse combinations.
    QString type;
    QString output;
    QString bytesFile;
    QString batchFile;
    // On the command line these apply to the one symbol; in a batch they are the starting point of
    // every row.
    EncodeOptions drawing;
};

// One unit covers both sides, so a width in pixels cannot be paired with a height in millimetres.
// The size is floating point because millimetres may have decimals.
struct RequestedSize
{
    QSizeF size;
    LengthUnit unit;
};

// WxH in whole pixels, or WxHmm in millimetres with decimals.
std::optional<RequestedSize> parseSize(const QString &text)
{
    // Both patterns are anchored, so the unit follows from the spelling alone: 300x200 matches the
    // first and gives pixels, 40.5x20mm only the second and gives millimetres. 40.5x20 matches
    // neither and is refused, as pixels must be whole.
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
        // The digits in the pattern already rule out a sign, but not a zero side or a number
        // beyond int, which a later conversion to whole pixels could not hold.
        if (!okWidth || !okHeight || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
            return std::nullopt;
        if (unit == LengthUnit::Pixel && (width < 1 || height < 1))
            return std::nullopt;
        return RequestedSize{QSizeF(width, height), unit};
    }
    return std::nullopt;
}

// The colour is optional so that "not given" stays distinct from every real colour. It is assigned
// only after parsing succeeds, so a bad value leaves an earlier one in place.
QString setColor(std::optional<QColor> &color, const QString &value)
{
    const QColor parsed = QColor::fromString(value);
    if (!parsed.isValid())
        return QStringLiteral("cannot parse colour '%1'").arg(value);
    color = parsed;
    return QString();
}

// A switch given alone (on the command line) is on; a batch row may also
// say yes or no.
QString setSwitch(bool &field, const QString &value)
{
    // The empty string belongs to the "on" words because a switch given alone arrives without a
    // value. The value is trimmed and lower-cased first, so " Yes " also turns the switch on; a
    // word in neither list leaves the field as it was.
    static const QStringList on{QString(), QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1"),
                                QStringLiteral("on")};
    static const QStringList off{QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0"),
                                 QStringLiteral("off")};
    const QString word = value.trimmed().toLower();
    if (on.contains(word))
        field = true;
    else if (off.contains(word))
        field = false;
    else
        return QStringLiteral("cannot parse '%1' (expected yes or no)").arg(value);
    return QString();
}

// Size and unit are stored together and only after parseSize succeeds, so a number never ends up
// with the unit of another value.
QString setSize(EncodeSettings &settings, const QString &value)
{
    const std::optional<RequestedSize> requested = parseSize(value);
    if (!requested)
        return QStringLiteral("cannot parse size '%1' (expected WxH or WxHmm)").arg(value);
    settings.drawing.size = requested->size;
    settings.drawing.sizeUnit = requested->unit;
    return QString();
}

// checkCombination reads a scale of 0 as "no scale given", and toInt also yields 0 for text it
// cannot read. Starting the range at 1 keeps a given scale from being taken for an absent one. The
// field is written before the check, so a caller has to stop at the returned error.
QString setScale(EncodeSettings &settings, const QString &value)
{
    bool ok = false;
    settings.drawing.scale = value.toInt(&ok);
    if (!ok || settings.drawing.scale < 1 || settings.drawing.scale > 1000)
        return QStringLiteral("cannot parse scale '%1' (expected 1 to 1000)").arg(value);
    return QString();
}

// L, M, Q or H: the lowest QR Code level; a number: the Aztec percentage.
QString setErrorCorrection(EncodeSettings &settings, const QString &value)
{
    static const QString levels = QStringLiteral("LMQH");
    const QString level = value.trimmed().toUpper();
    // The length test is needed because contains looks for substrings: "LM" or an empty value
    // would otherwise pass as a level.
    if (level.size() == 1 && levels.contains(level)) {
        // The position in "LMQH" is added to ErrorCorrectionL, so this relies on the enumerators
        // following each other in the order L, M, Q, H. For "q" the upper-cased letter is at index
        // 2, two past ErrorCorrectionL.
        settings.drawing.qrLevel = Zebrant::Barcode::ErrorCorrection(Zebrant::Barcode::ErrorCorrectionL
                                                                     + levels.indexOf(level));
        return QString();
    }
    // Whatever is not a level is read as a percentage with an optional sign: "23%" loses its last
    // character and becomes 23. The level and the percentage live in separate fields, so setting
    // one does not disturb the other.
    QString number = value.trimmed();
    if (number.endsWith(u'%'))
        number.chop(1);
    bool ok = false;
    const int percent = number.toInt(&ok);
    if (!ok || percent < 5 || percent > 90)
        return QStringLiteral("cannot parse error correction '%1' (expected L, M, Q or H for qr, or 5 to 90 "
                              "percent for aztec)")
                .arg(value);
    settings.drawing.aztecPercent = percent;
    return QString();
}

// A version stands for a side of 17 + 4 × version modules, so 1 gives 21 and 40 gives 177, the
// limits the option's help text names.
QString setQrVersion(EncodeSettings &settings, const QString &value)
{
    bool ok = false;
    settings.drawing.qrVersion = value.toInt(&ok);
    if (!ok || settings.drawing.qrVersion < 1 || settings.drawing.qrVersion > 40)
        return QStringLiteral("cannot parse QR Code version '%1' (expected 1 to 40)").arg(value);
    return QString();
}

// ROWSxCOLUMNS as Data Matrix sizes are named: 24x24, 8x18.
QString setDataMatrixSize(EncodeSettings &settings, const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3})[xX](\\d{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return QStringLiteral("cannot parse Data Matrix size '%1' (expected ROWSxCOLUMNS, such as 24x24 or 8x18)")
                .arg(value);
    // The text names rows first while QSize takes the width first, so the captures are swapped:
    // 8x18 becomes a width of 18 and a height of 8. At most three digits per side keep toInt from
    // overflowing.
    const QSize size(match.captured(2).toInt(), match.captured(1).toInt());
    // An empty size would read as "automatic" further on.
    if (size.isEmpty())
        return QStringLiteral("Data Matrix size '%1' has no modules (expected ROWSxCOLUMNS, such as 24x24 or 8x18)")
                .arg(value);
    settings.drawing.dataMatrixSize = size;
    return QString();
}

// Whole numbers only: toInt refuses "300.5" as it refuses words, and the error is then returned.
QString setDpi(EncodeSettings &settings, const QString &value)
{
    bool ok = false;
    settings.drawing.dpi = value.toInt(&ok);
    if (!ok || settings.drawing.dpi < 1 || settings.drawing.dpi > 100000)
        return QStringLiteral("cannot parse resolution '%1' (expected 1 to 100000 dots per inch)").arg(value);
    return QString();
}

// Zero is a valid margin here, and toInt also returns 0 for unreadable text, so only the ok flag
// tells "0" from "abc".
QString setMargin(EncodeSettings &settings, const QString &value)
{
    bool ok = false;
    settings.drawing.margin = value.toInt(&ok);
    if (!ok || settings.drawing.margin < 0 || settings.drawing.margin > 1000)
        return QStringLiteral("cannot parse margin '%1' (expected 0 to 1000 modules)").arg(value);
    return QString();
}

// H pixels, Hmm millimetres, or the GS1 height of the symbology.
QString setHeight(EncodeSettings &settings, const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:\\.\\d+)?)(mm)?$"));
    EncodeOptions &drawing = settings.drawing;
    // "standard" and a measured height exclude each other. Each branch therefore clears what the
    // other one sets, and the last value applied decides.
    if (value.trimmed().compare(QLatin1String("standard"), Qt::CaseInsensitive) == 0) {
        drawing.height.reset();
        drawing.standardHeight = true;
        return QString();
    }
    const QRegularExpressionMatch match = pattern.match(value.trimmed());
    bool ok = false;
    // ok stays false when the pattern does not match, so one test below covers bad syntax and bad
    // numbers alike.
    const double height = match.hasMatch() ? match.captured(1).toDouble(&ok) : 0;
    if (!ok || !(height > 0) || height > 100000)
        return QStringLiteral("cannot parse height '%1' (expected pixels, millimetres such as 22.85mm, or "
                              "standard)")
                .arg(value);
    drawing.height = height;
    // The second capture is the optional "mm": 22.85mm is stored as 22.85 millimetres, while a
    // plain 80 leaves it empty and means pixels.
    drawing.heightUnit = match.captured(2).isEmpty() ? LengthUnit::Pixel : LengthUnit::Millimetre;
    drawing.standardHeight = false;
    return QString();
}

QString setModuleSize(EncodeSettings &settings, const QString &value)
{
    bool ok = false;
    settings.drawing.moduleSize = value.toDouble(&ok);
    if (!ok || !std::isfinite(settings.drawing.moduleSize) || settings.drawing.moduleSize <= 0
        || settings.drawing.moduleSize > 1000)
        return QStringLiteral("cannot parse module size '%1' (expected millimetres above 0, up to 1000)").arg(value);
    return QString();
}

// The option table: adding an option is one row here and its field in
// EncodeSettings (or EncodeOptions, when every symbol of a batch shares it).
const std::vector<Option<EncodeSettings>> &encodeOptions()
{
    // The table is built once and lives until the program ends, which lets rowOption hand out
    // pointers into it and repeatedOption compare them. A null value name marks a switch, and
    // resolveRowOptions relies on that to let a row give the option without a value. Each long
    // name is also the key a batch row uses, so renaming one changes the batch format.
    static const std::vector<Option<EncodeSettings>> table{
        {{'t', "type", "NAME", "qr, datamatrix, aztec, code39, code93, code128, pdf417,\n"
                               "ean13, upca, upce, ean8, itf, itf14, codabar\n(see 'zebrant types')"},
         [](EncodeSettings &s, const QString &v) { s.type = v; return QString(); }},
        {{'o', "output", "FILE", "output file: .svg and .pdf write vector files (a pixel is\n"
                                 "1/96 inch), other extensions an image (default: NAME.png;\n"
                                 "'-' writes PNG to standard output; see 'zebrant formats')"},
         [](EncodeSettings &s, const QString &v) {
             // An empty name would otherwise fall back to the default one.
             if (v.isEmpty())
                 return QStringLiteral("the output file name is empty");
             // Stored as given; the kind of output is worked out from this name later, in
             // needsFor.
             s.output = v;
             return QString();
         }},
        {{'s', "size", "WxH", "size in pixels (default: the preferred size), or WxHmm in\n"
                              "millimetres (images need --dpi): the page, text included;\n"
                              "with --module-size or --height the symbol is centred on it"},
         setSize},
        {{'x', "scale", "N", "N pixels per module instead of a size"}, setScale},
        {{0, "module-size", "MM", "MM millimetres per module (a 1-D symbol is 25 modules\n"
                                  "high unless --height or --size says otherwise; images\n"
                                  "need --dpi)"},
         setModuleSize},
        {{0, "height", "H", "bar height of a 1-D symbol: H pixels, Hmm millimetres\n"
                            "(images need --dpi), or 'standard' for the GS1 height\n"
                            "(ean13, upca, upce: 69.24 modules, 22.85 mm at 0.33 mm;\n"
                            "ean8 55.24 modules; itf14 32 mm; code128 --gs1 31.75 mm)"},
         setHeight},
        {{0, "dpi", "N", "resolution of an image in dots per inch, recorded in the\n"
                         "file; millimetres become whole pixels (a note on standard\n"
                         "error when the module is more than 5 % off)"},
         setDpi},
        {{0, "margin", "N", "N modules of background around the quiet zone"}, setMargin},
        {{0, "gs1", nullptr, "the content is GS1 data, (01)09501101530003(10)AB12 or\n"
                             "]C1...: checked, encoded with FNC1 (code128, datamatrix)"},
         [](EncodeSettings &s, const QString &v) { return setSwitch(s.drawing.gs1, v); }},
        {{0, "digital-link", nullptr, "the content is GS1 data as for --gs1, written as a GS1\n"
                                      "Digital Link URI (qr, datamatrix): https://id.gs1.org/01/..."},
         [](EncodeSettings &s, const QString &v) { return setSwitch(s.drawing.digitalLink, v); }},
        {{0, "resolver", "URL", "the domain of --digital-link (default https://id.gs1.org)"},
         [](EncodeSettings &s, const QString &v) { s.drawing.resolver = v; return QString(); }},
        {{0, "ecc", "LEVEL", "qr: the lowest error correction level, L, M, Q or H;\n"
                             "aztec: the share for error correction, 5 to 90 (percent)"},
         setErrorCorrection},
        {{0, "qr-version", "N", "qr: version N, 1 to 40 (21 to 177 modules a side)"}, setQrVersion},
        {{0, "dm-size", "RxC", "datamatrix: the symbol size, ROWSxCOLUMNS (24x24, 8x18)"}, setDataMatrixSize},
        {{0, "foreground", "COLOR", "colour of the bars (#RRGGBB, #AARRGGBB, or a colour name)"},
         [](EncodeSettings &s, const QString &v) { return setColor(s.drawing.foreground, v); }},
        {{0, "background", "COLOR", "colour of the spaces and the quiet zone"},
         [](EncodeSettings &s, const QString &v) { return setColor(s.drawing.background, v); }},
        {{0, "text-below", nullptr, "print the content under a 1-D symbol as its readers\n"
                                    "expect it (the image grows by the height of the text)"},
         [](EncodeSettings &s, const QString &v) { return setSwitch(s.drawing.textBelow, v); }},
        {{0, "bytes", "FILE", "encode the bytes of FILE ('-' for standard input)"},
         [](EncodeSettings &s, const QString &v) { s.bytesFile = v; return QString(); }},
        {{0, "batch", "FILE", "encode every entry of FILE ('-' for standard input): lines\n"
                              "of type<TAB>content<TAB>output, or CSV with a header naming\n"
                              "the columns type, content and output. A fourth TAB field\n"
                              "or more CSV columns give options per row (scale=3\n"
                              "text-below dpi=300 fg=#000080); the command line's\n"
                              "options are every row's defaults, and a row passes over\n"
                              "those its symbology has no use for"},
         [](EncodeSettings &s, const QString &v) { s.batchFile = v; return QString(); }},
    };
    return table;
}

// What the options say together, once each was read on its own.
QString checkCombination(const EncodeOptions &drawing)
{
    // This runs for the command line and again for each batch row after its own options are
    // applied. A scale or module size of 0 counts as not given. --size together with --module-size
    // is allowed: the size is then the page and the module size fixes the symbol on it.
    if (drawing.size && drawing.scale)
        return QStringLiteral("give either --size or --scale, not both");
    if (drawing.moduleSize > 0 && drawing.scale)
        return QStringLiteral("give either --scale or --module-size, not both");
    return QString();
}

// Collects what all outputs together require, so that startApplication can be called once. One
// output that needs fonts or plugins is enough to turn them on for the whole run.
ApplicationNeeds needsFor(const EncodeOptions &drawing, const QStringList &outputs)
{
    ApplicationNeeds needs;
    // Plugins are off unless an output asks for them: only a raster file in a format that is not
    // built in turns them on.
    needs.imagePlugins = false;
    for (const QString &output : outputs) {
        const OutputKind kind = outputKind(output);
        // QPdfWriter embeds fonts and takes its resolution from the screen.
        if (kind == OutputKind::Pdf || drawing.textBelow)
            needs.fonts = true;
        if (kind == OutputKind::Raster && !isBuiltInImageFormat(output))
            needs.imagePlugins = true;
    }
    return needs;
}

// Options a batch row may set, by the long name of the option (or a short
// form a label designer knows): the drawing options, not type, output and
// the inputs.
constexpr std::pair<const char *, const char *> rowAliases[] = {
    {"fg", "foreground"},
    {"bg", "background"},
};

// Decides by exclusion, so a new row in the option table is open to batch rows unless its name is
// added to this list. The four names here choose the input, the output or the mode, which the
// batch file settles by its own columns.
bool isRowOption(const OptionInfo &info)
{
    static const QStringList notPerRow{QStringLiteral("type"), QStringLiteral("output"), QStringLiteral("bytes"),
                                       QStringLiteral("batch")};
    return !notPerRow.contains(QLatin1String(info.longName));
}

// This list tells parseBatch which option names a row may use. The aliases have to be in it, or fg
// and bg would not be known there although rowOption understands them.
QStringList rowOptionNames()
{
    QStringList names;
    for (const Option<EncodeSettings> &option : encodeOptions()) {
        if (isRowOption(option.info))
            names << QLatin1String(option.info.longName);
    }
    for (const auto &[alias, name] : rowAliases)
        names << QLatin1String(alias);
    return names;
}

// Translates an alias to the long name first and then searches the table, so "fg" and "foreground"
// return the same pointer. The match is exact and case-sensitive. Unknown names and those
// isRowOption excludes, such as "output", give a null pointer.
const Option<EncodeSettings> *rowOption(const QString &key)
{
    QString name = key;
    for (const auto &[alias, longName] : rowAliases) {
        if (key == QLatin1String(alias))
            name = QLatin1String(longName);
    }
    for (const Option<EncodeSettings> &option : encodeOptions()) {
        if (name == QLatin1String(option.info.longName) && isRowOption(option.info))
            return &option;
    }
    return nullptr;
}

// An option a row gives twice (also as fg and foreground), where the last
// would silently win.
std::optional<QString> repeatedOption(const std::vector<std::pair<QString, QString>> &settings)
{
    // Each setting is compared with those before it by table entry, not by spelling. With
    // fg=#000080 followed by foreground=red both resolve to one entry, and "foreground", the later
    // spelling, is reported. Unknown keys all resolve to null; the test of option keeps two of
    // them from counting as a repeat.
    for (auto setting = settings.begin(); setting != settings.end(); ++setting) {
        const Option<EncodeSettings> *option = rowOption(setting->first);
        const auto same = [option](const auto &other) { return rowOption(other.first) == option; };
        if (option && std::any_of(settings.begin(), setting, same))
            return setting->first;
    }
    return std::nullopt;
}

// Every row starts from the command line's options; its own come on top.
// A bad value makes the row fail, not the batch.
void resolveRowOptions(Batch &batch, const EncodeSettings &defaults)
{
    for (BatchEntry &entry : batch.entries) {
        // An error the entry already carries is kept in preference to this one. Skipping the rest
        // of the loop leaves entry.options unassigned here, which is why encodeBatch tests it
        // before reading it.
        if (const std::optional<QString> repeated = repeatedOption(entry.settings); repeated && entry.error.isEmpty()) {
            entry.error = QStringLiteral("option %1 is given twice").arg(*repeated);
            continue;
        }
        // A fresh copy per row keeps one row's options from leaking into the next.
        EncodeSettings row = defaults;
        // The command line's options are meant for rows of differing symbologies, so a row has to
        // pass over one that does not fit it instead of failing.
        row.drawing.ignoreInapplicable = true;
        // A row's size replaces the command line's, in whichever form that came.
        const bool sized = std::any_of(entry.settings.begin(), entry.settings.end(), [](const auto &setting) {
            return setting.first == QLatin1String("size") || setting.first == QLatin1String("scale")
                    || setting.first == QLatin1String("module-size");
        });
        // Clearing has to come before the row's options are applied. With --scale 4 on the command
        // line and size=300x200 in the row, both would otherwise be set and checkCombination would
        // refuse a row that is fine by itself. A row that gives both size and module-size keeps
        // both, as they are set afterwards.
        if (sized) {
            row.drawing.size.reset();
            row.drawing.scale = 0;
            row.drawing.moduleSize = 0;
        }
        // The same replacement for the height, kept apart from the size so that a row changing
        // only its height still inherits the command line's size, scale or module size.
        const bool heightened = std::any_of(entry.settings.begin(), entry.settings.end(),
                                            [](const auto &setting) { return setting.first == QLatin1String("height"); });
        if (heightened) {
            row.drawing.height.reset();
            row.drawing.standardHeight = false;
        }
        for (const auto &[key, value] : entry.settings) {
            const Option<EncodeSettings> *option = rowOption(key);
            // A switch may stand alone, as in text-below, and its empty value then reaches
            // setSwitch, which reads it as on. Other options need a value.
            const bool isSwitch = option && !option->info.valueName;
            if (!option || (!isSwitch && value.isEmpty())) {
                entry.error = QStringLiteral("option %1 needs a value (%1=VALUE)").arg(key);
                break;
            }
            // These are the setters the command line uses, so ranges and messages are the same in
            // both places. The first bad value ends the row.
            const QString error = option->apply(row, value);
            if (!error.isEmpty()) {
                entry.error = error;
                break;
            }
        }
        // The combination is checked only when each option was read without error, so the message
        // about the first cause is not replaced by a later one.
        if (entry.error.isEmpty())
            entry.error = checkCombination(row.drawing);
        entry.options = row.drawing;
    }
}

int encodeBatch(const EncodeSettings &settings, const ParsedArguments &parsed)
{
    // A batch file supplies type, content and output for each row, so giving them here as well
    // would leave open which one counts. The check comes before the file is read.
    if (!settings.type.isEmpty() || !settings.bytesFile.isEmpty() || !settings.output.isEmpty()
        || !parsed.positional.isEmpty())
        return fail(UsageError, QStringLiteral("encode: --batch takes the types, contents and outputs from "
                                               "its file, not from --type, --bytes, -o or TEXT"));
    QString error;
    const std::optional<QByteArray> bytes = readAtMost(settings.batchFile, maximumBatchBytes, &error);
    if (!bytes)
        return fail(UsageError, QStringLiteral("encode: %1").arg(error));
    const QString source = sourceName(settings.batchFile);
    Batch batch = parseBatch(*bytes, rowOptionNames());
    // A positive errorLine points at a line and gives the form source:line: message. Otherwise the
    // error concerns the file as a whole and is reported without a line. Both stop the batch
    // before anything is encoded, unlike an error in a single entry.
    if (!batch.error.isEmpty() && batch.errorLine > 0)
        return fail(UsageError, QStringLiteral("encode: %1:%2: %3").arg(source).arg(batch.errorLine).arg(batch.error));
    if (!batch.error.isEmpty())
        return fail(UsageError, QStringLiteral("encode: %1: %2").arg(source, batch.error));
    resolveRowOptions(batch, settings);
    QStringList outputs;
    // One application serves all rows, so the needs are joined: a single row with text-below turns
    // fonts on even if the command line did not ask for text. A row that says text-below=no does
    // not take them away again.
    EncodeOptions needed = settings.drawing;
    for (const BatchEntry &entry : batch.entries) {
        outputs << entry.job.output;
        needed.textBelow = needed.textBelow || (entry.options && entry.options->textBelow);
    }
    startApplication(needsFor(needed, outputs));
    // The entries carry their resolved options by now, so resolveRowOptions must have run before
    // this call.
    return runBatch(batch, settings.drawing, source);
}

// TEXT from standard input is a line of UTF-8 as `echo` writes it: its one
// line break at the end is no content.
std::optional<QString> readStandardInputText(qsizetype limit, QString *error)
{
    // The two extra bytes leave room for a line break after content of full length: with a limit
    // of 10, ten bytes followed by CR LF make 12 and can still be read.
    std::optional<QByteArray> bytes = readAtMost(QStringLiteral("-"), limit + 2, error);
    if (!bytes)
        return std::nullopt;
    // Only one break goes, as CR LF or as a lone LF: "abc" followed by two LF keeps the first of
    // them as content.
    if (bytes->endsWith('\n'))
        bytes->chop(bytes->endsWith("\r\n") ? 2 : 1);
    const QString text = QString::fromUtf8(*bytes);
    // Decoding replaces malformed bytes with U+FFFD, and encoding that again gives other bytes
    // than came in. Comparing the round trip therefore catches input that would otherwise be
    // encoded altered. The error pointer is written without a test and must not be null.
    if (text.toUtf8() != *bytes) {
        *error = QStringLiteral("standard input is not UTF-8 text (--bytes - encodes bytes as they are)");
        return std::nullopt;
    }
    return text;
}

int encodeOne(const EncodeSettings &settings, const ParsedArguments &parsed)
{
    if (settings.type.isEmpty())
        return fail(UsageError, QStringLiteral("encode: --type is required"));
    EncodeJob job;
    job.type = settings.type;
    // The type is settled before any input is read, because the symbology looked up next supplies
    // the limit for reading. Dereferencing that lookup relies on checkType having accepted the
    // name.
    const EncodeOutcome typeCheck = checkType(job.type);
    if (typeCheck.status != Success)
        return fail(typeCheck.status, QStringLiteral("encode: %1").arg(typeCheck.message));
    const Symbology symbology = *symbologyByName(job.type);

    const QStringList &texts = parsed.positional;
    QString error;
    // The branches are ordered so that exactly one source of content is used: --bytes excludes
    // TEXT, and without it there must be exactly one TEXT.
    if (!settings.bytesFile.isEmpty()) {
        if (!texts.isEmpty())
            return fail(UsageError, QStringLiteral("encode: give either TEXT or --bytes, not both"));
        const std::optional<QByteArray> bytes = readAtMost(settings.bytesFile, symbology.maximumInput, &error);
        if (!bytes)
            return fail(UsageError, QStringLiteral("encode: %1 (a %2 symbol)").arg(error, QLatin1String(symbology.name)));
        // An empty file is refused here, while an empty TEXT is passed on to encodeSymbol.
        if (bytes->isEmpty())
            return fail(UsageError, QStringLiteral("encode: empty data in %1").arg(sourceName(settings.bytesFile)));
        job.bytes = *bytes;
        // Tells the encoder to take job.bytes and not job.text, which stays empty on this branch.
        job.isBytes = true;
    } else if (texts.size() != 1) {
        return fail(UsageError, texts.isEmpty() ? QStringLiteral("encode: no TEXT given")
                                                : QStringLiteral("encode: give exactly one TEXT"));
    } else if (texts.first() == QLatin1String("-") && !parsed.isLiteral(0)) {
        // A '-' reads standard input only when it is not literal. After '--' isLiteral(0) holds,
        // and the dash goes on to the later branches as ordinary content.
        const std::optional<QString> text = readStandardInputText(symbology.maximumInput, &error);
        if (!text)
            return fail(UsageError, QStringLiteral("encode: %1").arg(error));
        job.text = *text;
    } else if (holdsForeignBytes(texts.first())) {
        return fail(UsageError, QStringLiteral("encode: TEXT is not UTF-8 text (--bytes encodes bytes as they are)"));
    } else {
        job.text = texts.first();
    }

    // The default name is built from the symbology's own name in the table, not from the text
    // typed after --type.
    job.output = !settings.output.isEmpty() ? settings.output
                                            : QLatin1String(symbology.name) + QLatin1String(".png");
    // The needs depend on the output name, so this has to follow the choice of job.output, and it
    // has to precede the encoding that uses the application.
    startApplication(needsFor(settings.drawing, {job.output}));
    const EncodeOutcome outcome = encodeSymbol(job, settings.drawing);
    // Warning and note are printed before the status is looked at, so they appear even when the
    // encoding fails, ahead of the error message.
    if (!outcome.warning.isEmpty())
        warn(QStringLiteral("encode"), outcome.warning);
    if (!outcome.note.isEmpty())
        warn(QStringLiteral("encode"), outcome.note);
    if (outcome.status != Success)
        return fail(outcome.status, QStringLiteral("encode: %1").arg(outcome.message));
    return Success;
}

} // namespace

int encodeCommand(const QStringList &arguments)
{
    // The same table serves the parser, which needs only the descriptions, and applyOptions, which
    // runs the setters.
    const std::vector<Option<EncodeSettings>> &table = encodeOptions();
    const std::vector<OptionInfo> infos = optionInfos(table);
    int status = Success;
    // No result means the command ends here, with the exit status the parser left in status.
    const std::optional<ParsedArguments> parsed = parseCommandArguments(encodeInfo, infos, arguments, &status);
    if (!parsed)
        return status;

    EncodeSettings settings;
    QString error = applyOptions(table, *parsed, settings);
    // Conflicts on the command line are reported before the mode is chosen, so a batch with both
    // --size and --scale fails before its file is opened.
    if (error.isEmpty())
        error = checkCombination(settings.drawing);
    if (!error.isEmpty())
        return fail(UsageError, QStringLiteral("encode: %1").arg(error));
    // --batch decides the mode by itself; encodeBatch then refuses the options that belong only to
    // a single symbol.
    if (!settings.batchFile.isEmpty())
        return encodeBatch(settings, *parsed);
    return encodeOne(settings, *parsed);
}

} // namespace ZebrantTool
