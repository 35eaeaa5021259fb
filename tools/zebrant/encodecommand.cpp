#include "commands.h"
#include "imageoutput.h"
#include "symbologies.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <cstdio>

namespace ZebrantTool {

namespace {

constexpr const char encodeHelp[] =
    "usage: zebrant encode --type NAME [options] TEXT\n"
    "       zebrant encode --type NAME [options] --bytes FILE\n"
    "\n"
    "Writes the barcode of TEXT (or of the raw bytes of FILE) as an image.\n"
    "\n"
    "options:\n"
    "  --type NAME         qr, datamatrix, aztec, code39, code93, code128, pdf417, ean13\n"
    "  --size WxH          image size in pixels (default: the preferred size)\n"
    "  --scale N           N pixels per module instead of a size\n"
    "  --foreground COLOR  colour of the bars (#RRGGBB, #AARRGGBB, or a colour name)\n"
    "  --background COLOR  colour of the spaces and the quiet zone\n"
    "  --bytes FILE        encode the bytes of FILE ('-' for standard input)\n"
    "  -o FILE             output file, format from its extension (default: NAME.png;\n"
    "                      '-' writes PNG to standard output)\n"
    "\n"
    "exit status: 0 written, 1 data the symbology cannot encode or a size smaller\n"
    "than the symbol, 2 bad arguments or unreadable input.\n";

std::optional<QSizeF> parseSize(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const int width = match.captured(1).toInt(&okWidth);
    const int height = match.captured(2).toInt(&okHeight);
    if (!okWidth || !okHeight || width < 1 || height < 1)
        return std::nullopt;
    return QSizeF(width, height);
}

std::optional<QColor> parseColor(const QString &text)
{
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QByteArray> readBytes(const QString &path, QString *error)
{
    QFile file;
    const bool opened = path == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// --scale N gives every module N pixels; one-dimensional symbols also get a
// height that grows with the scale so the bars stay easy to read.
QSizeF scaledSize(const Zebrant::Barcode &barcode, int scale)
{
    const QSizeF modules = barcode.minimumSize();
    if (barcode.dimensions() == Zebrant::Barcode::OneDimension)
        return QSizeF(modules.width() * scale, std::max(50, 25 * scale));
    return modules * scale;
}

} // namespace

int encodeCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption typeOption(QStringLiteral("type"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QString(), QStringLiteral("N"));
    const QCommandLineOption foregroundOption(QStringLiteral("foreground"), QString(), QStringLiteral("COLOR"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"), QString(), QStringLiteral("COLOR"));
    const QCommandLineOption bytesOption(QStringLiteral("bytes"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption outputOption(QStringLiteral("o"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({typeOption, sizeOption, scaleOption, foregroundOption, backgroundOption,
                       bytesOption, outputOption, helpOption});
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    if (!parser.parse(QStringList{QStringLiteral("zebrant encode")} + arguments))
        return fail(UsageError, QStringLiteral("encode: %1").arg(parser.errorText()));
    if (parser.isSet(helpOption)) {
        std::fputs(encodeHelp, stdout);
        return Success;
    }

    if (!parser.isSet(typeOption))
        return fail(UsageError, QStringLiteral("encode: --type is required"));
    const std::optional<Symbology> symbology = symbologyByName(parser.value(typeOption));
    if (!symbology)
        return fail(UsageError, QStringLiteral("encode: unknown type '%1'").arg(parser.value(typeOption)));
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(symbology->type);
    if (!barcode)
        return fail(UsageError, QStringLiteral("encode: type '%1' is not available in this build")
                                        .arg(QLatin1String(symbology->name)));

    const QStringList texts = parser.positionalArguments();
    if (parser.isSet(bytesOption)) {
        if (!texts.isEmpty())
            return fail(UsageError, QStringLiteral("encode: give either TEXT or --bytes, not both"));
        QString error;
        const std::optional<QByteArray> bytes = readBytes(parser.value(bytesOption), &error);
        if (!bytes)
            return fail(UsageError, QStringLiteral("encode: %1").arg(error));
        if (bytes->isEmpty())
            return fail(UsageError, QStringLiteral("encode: empty data in %1").arg(parser.value(bytesOption)));
        barcode->setData(*bytes);
    } else {
        if (texts.size() != 1)
            return fail(UsageError, texts.isEmpty() ? QStringLiteral("encode: no TEXT given")
                                                    : QStringLiteral("encode: give exactly one TEXT"));
        if (texts.first().isEmpty())
            return fail(UsageError, QStringLiteral("encode: empty data"));
        barcode->setData(texts.first());
    }

    for (const auto &[option, setter] :
         {std::pair{&foregroundOption, &Zebrant::Barcode::setForegroundColor},
          std::pair{&backgroundOption, &Zebrant::Barcode::setBackgroundColor}}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<QColor> color = parseColor(parser.value(*option));
        if (!color)
            return fail(UsageError, QStringLiteral("encode: cannot parse colour '%1'").arg(parser.value(*option)));
        ((*barcode).*setter)(*color);
    }

    if (parser.isSet(sizeOption) && parser.isSet(scaleOption))
        return fail(UsageError, QStringLiteral("encode: give either --size or --scale, not both"));
    std::optional<QSizeF> requested;
    if (parser.isSet(sizeOption)) {
        requested = parseSize(parser.value(sizeOption));
        if (!requested)
            return fail(UsageError, QStringLiteral("encode: cannot parse size '%1' (expected WxH)")
                                            .arg(parser.value(sizeOption)));
    }
    int scale = 0;
    if (parser.isSet(scaleOption)) {
        bool ok = false;
        scale = parser.value(scaleOption).toInt(&ok);
        if (!ok || scale < 1 || scale > 1000)
            return fail(UsageError, QStringLiteral("encode: cannot parse scale '%1' (expected 1 to 1000)")
                                            .arg(parser.value(scaleOption)));
    }

    const QSizeF minimum = barcode->minimumSize();
    if (minimum.isEmpty())
        return fail(DataError, QStringLiteral("encode: the data cannot be encoded as %1")
                                       .arg(QLatin1String(symbology->name)));
    const QSizeF size = requested ? *requested
                                  : scale ? scaledSize(*barcode, scale) : barcode->preferredSize(1.0);
    const QImage image = barcode->toImage(size);
    if (image.isNull())
        return fail(DataError, QStringLiteral("encode: size %1x%2 is smaller than the symbol (%3x%4)")
                                       .arg(size.width()).arg(size.height())
                                       .arg(minimum.width()).arg(minimum.height()));

    const QString output = parser.isSet(outputOption) ? parser.value(outputOption)
                                                      : QLatin1String(symbology->name) + QLatin1String(".png");
    const QString error = writeImage(image, output);
    if (!error.isEmpty())
        return fail(UsageError, QStringLiteral("encode: %1").arg(error));
    return Success;
}

} // namespace ZebrantTool
