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
//
//   slanted_photos write FOLDER [SEED]
//   slanted_photos count FOLDER [--misses] [NAME=FINDINGS...]
//
// write makes a batch as files: 200 photos (photo-000.png ...) holding 220
// codes, every tenth photo two, of eight kinds in turn (the six above, Aztec
// and Data Matrix), each with a content of its own, and expected.tsv beside
// them (photo, kind, angle, content). The default seed is the held-out one;
// 4711 is the batch the passes were tuned on. count reads the batch with
// scanAll and the raw reader and adds a column for each other program's
// findings (a file of "photo<TAB>content" lines), per kind and per angle;
// --misses lists what scanAll missed. bench/photo-comparison.sh runs both
// with zbarimg and `zebrant decode --all`.

#include "reader/zxingadapter.h"

#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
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
QImage label(ZXing::BarcodeFormat format, const std::wstring &content, int module)
{
    const ZXing::BitMatrix modules = ZXing::MultiFormatWriter(format).setMargin(0).encode(content, 0, 0);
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

// A busy ground: shaded, with boxes and lines of print.
QImage busyGround(QRandomGenerator &random)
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
    return ground;
}

// The label turned with an alpha channel, so that the corners the turn uncovers show the ground.
QImage turnedLabel(const QImage &label, double angle)
{
    return label.convertToFormat(QImage::Format_ARGB32).transformed(QTransform().rotate(angle),
                                                                    Qt::SmoothTransformation);
}

// Where a turned label of that size lies on the ground, clear of the places
// already taken where the ground leaves room for it.
QRect placeOnGround(QSize size, QRandomGenerator &random, const QList<QRect> &taken)
{
    QRect place;
    for (int attempt = 0; attempt < 50; ++attempt) {
        place = QRect(QPoint(random.bounded(qMax(1, 1920 - size.width())), random.bounded(qMax(1, 1080 - size.height()))),
                      size);
        if (std::none_of(taken.begin(), taken.end(), [&](const QRect &other) { return other.intersects(place); }))
            break;
    }
    return place;
}

// Blurred by scaling down and up again, then noise.
QImage blurredWithNoise(const QImage &ground, QRandomGenerator &random)
{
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

QImage photo(const Kind &kind, QRandomGenerator &random, double angle)
{
    QImage ground = busyGround(random);
    const QImage code = turnedLabel(label(kind.format, kind.content, 3 + random.bounded(3)), angle);
    QPainter(&ground).drawImage(placeOnGround(code.size(), random, {}).topLeft(), code);
    return blurredWithNoise(ground, random);
}

// The batch: photos written as files, so that other readers read the very
// same pixels, and the contents expected in them in a file beside them.

struct BatchKind
{
    const char *name;
    ZXing::BarcodeFormat format;
    const char *pattern; // %1 is the code's serial number, four digits
    bool checkDigit;     // a GS1 check digit follows the pattern's digits
};

constexpr BatchKind batchKinds[] = {
    {"Code 128", ZXing::BarcodeFormat::Code128, "PARCEL-%1-77", false},
    {"EAN-13", ZXing::BarcodeFormat::EAN13, "40063813%1", true},
    {"Code 39", ZXing::BarcodeFormat::Code39, "SHELF B%1", false},
    {"ITF-14", ZXing::BarcodeFormat::ITF, "100123456%1", true},
    {"PDF417", ZXing::BarcodeFormat::PDF417, "Zebrant slanted photo %1", false},
    {"QR Code", ZXing::BarcodeFormat::QRCode, "https://zebrant.example/photo/%1", false},
    {"Aztec", ZXing::BarcodeFormat::Aztec, "Aztec ticket %1", false},
    {"Data Matrix", ZXing::BarcodeFormat::DataMatrix, "DM lot %1", false},
};

constexpr int batchPhotos = 200;
// Every tenth photo holds a second code: 220 codes in 200 photos.
constexpr int photosPerTwoCodes = 10;
constexpr quint32 heldOutSeed = 2718;
const QString expectedFileName = QStringLiteral("expected.tsv");

// The GS1 check digit: weights 3 and 1 from the rightmost digit.
QChar gs1CheckDigit(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(digits.size() - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

QString batchContent(const BatchKind &kind, int serial)
{
    const QString content = QString::fromLatin1(kind.pattern).arg(serial, 4, 10, QLatin1Char('0'));
    return kind.checkDigit ? content + gs1CheckDigit(content) : content;
}

struct PastedCode
{
    QString photo;
    QString kind;
    double angle;
    QString content;
};

int writeBatch(const QString &folder, quint32 seed)
{
    if (!QDir().mkpath(folder)) {
        qWarning("cannot make %s", qPrintable(folder));
        return 2;
    }
    QFile expected(QDir(folder).filePath(expectedFileName));
    if (!expected.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning("cannot write %s", qPrintable(expected.fileName()));
        return 2;
    }
    QTextStream lines(&expected);
    QRandomGenerator random(seed);
    int serial = 0;
    for (int p = 0; p < batchPhotos; ++p) {
        const QString name = QStringLiteral("photo-%1.png").arg(p, 3, 10, QLatin1Char('0'));
        QImage ground = busyGround(random);
        QList<QRect> taken;
        const int codes = p % photosPerTwoCodes == photosPerTwoCodes - 1 ? 2 : 1;
        for (int c = 0; c < codes; ++c, ++serial) {
            const BatchKind &kind = batchKinds[size_t(serial) % std::size(batchKinds)];
            const QString content = batchContent(kind, serial);
            const double angle = -25 + random.bounded(205.0);
            const QImage code = turnedLabel(label(kind.format, content.toStdWString(), 3 + random.bounded(3)), angle);
            taken.append(placeOnGround(code.size(), random, taken));
            QPainter(&ground).drawImage(taken.last().topLeft(), code);
            lines << name << '\t' << kind.name << '\t' << QString::number(angle, 'f', 1) << '\t' << content << '\n';
        }
        if (!blurredWithNoise(ground, random).save(QDir(folder).filePath(name))) {
            qWarning("cannot write %s", qPrintable(name));
            return 2;
        }
    }
    return 0;
}

QList<PastedCode> readExpected(const QString &folder)
{
    QList<PastedCode> codes;
    QFile file(QDir(folder).filePath(expectedFileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return codes;
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QStringList fields = lines.readLine().split(QLatin1Char('\t'));
        if (fields.size() == 4)
            codes.append({fields[0], fields[1], fields[2].toDouble(), fields[3]});
    }
    return codes;
}

// What one reader found: per photo file name, the contents.
using Findings = QHash<QString, QSet<QString>>;

// Another program's findings, one "photo<TAB>content" a line.
Findings readFindings(const QString &path)
{
    Findings findings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qWarning("cannot read %s", qPrintable(path));
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            findings[line.left(tab)].insert(line.mid(tab + 1));
    }
    return findings;
}

QSet<QString> scanTexts(const QImage &image)
{
    QSet<QString> texts;
    for (const Zebrant::ScanResult &result : Zebrant::ImageScanner::scanAll(image))
        texts.insert(result.text());
    return texts;
}

QSet<QString> rawTexts(const QImage &image)
{
    QSet<QString> texts;
    const ZXing::ImageView view = Zebrant::makeImageView(image.constBits(), image.width(), image.height(),
                                                         ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    for (const Zebrant::ReaderResult &result : ZXing::ReadBarcodes(view))
        texts.insert(QString::fromStdString(result.text()));
    return texts;
}

// Rows of found counts, one column per reader.
struct Tally
{
    QList<QString> rows;
    QHash<QString, int> codes;
    QHash<QString, QList<int>> found;

    void add(const QString &row, const QList<bool> &finds)
    {
        if (!codes.contains(row)) {
            rows.append(row);
            found[row] = QList<int>(finds.size(), 0);
        }
        ++codes[row];
        for (qsizetype r = 0; r < finds.size(); ++r)
            found[row][r] += finds[r];
    }

    void print(QTextStream &out, const QString &heading, const QStringList &readers) const
    {
        out << "| " << heading << " | codes | " << readers.join(QStringLiteral(" | ")) << " |\n|---|---:|";
        for (qsizetype r = 0; r < readers.size(); ++r)
            out << "---:|";
        out << '\n';
        QList<int> totals(readers.size(), 0);
        int all = 0;
        for (const QString &row : rows) {
            out << "| " << row << " | " << codes[row];
            for (qsizetype r = 0; r < readers.size(); ++r) {
                out << " | " << found[row][r];
                totals[r] += found[row][r];
            }
            all += codes[row];
            out << " |\n";
        }
        out << "| **total** | " << all;
        for (int total : totals)
            out << " | " << total;
        out << " |\n\n";
    }
};

QString angleRange(double angle)
{
    const int from = int(std::floor(angle / 30.0)) * 30;
    return QStringLiteral("%1 to %2").arg(from).arg(from + 30);
}

int countBatch(const QString &folder, const QStringList &others, bool listMisses)
{
    const QList<PastedCode> codes = readExpected(folder);
    if (codes.isEmpty()) {
        qWarning("no %s in %s", qPrintable(expectedFileName), qPrintable(folder));
        return 2;
    }
    QStringList readers{QStringLiteral("scanAll"), QStringLiteral("raw reader")};
    QList<Findings> findings(2);
    for (const QString &other : others) {
        const qsizetype equals = other.indexOf(QLatin1Char('='));
        readers.append(other.left(equals));
        findings.append(readFindings(other.mid(equals + 1)));
    }
    for (const PastedCode &code : codes) {
        if (findings[0].contains(code.photo))
            continue;
        const QImage image = QImage(QDir(folder).filePath(code.photo)).convertToFormat(QImage::Format_Grayscale8);
        findings[0][code.photo] = scanTexts(image);
        findings[1][code.photo] = rawTexts(image);
    }
    Tally byKind, byAngle;
    QTextStream out(stdout);
    for (const PastedCode &code : codes) {
        QList<bool> finds;
        for (const Findings &reader : findings)
            finds.append(reader.value(code.photo).contains(code.content));
        byKind.add(code.kind, finds);
        byAngle.add(angleRange(code.angle), finds);
        if (listMisses && !finds[0])
            qInfo("missed: %s %s at %.1f degrees", qPrintable(code.photo), qPrintable(code.kind), code.angle);
    }
    std::sort(byAngle.rows.begin(), byAngle.rows.end(),
              [](const QString &a, const QString &b) { return a.section(u' ', 0, 0).toInt() < b.section(u' ', 0, 0).toInt(); });
    byKind.print(out, QStringLiteral("code"), readers);
    byAngle.print(out, QStringLiteral("degrees"), readers);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("write"))
        return writeBatch(arguments[1], arguments.size() > 2 ? arguments[2].toUInt() : heldOutSeed);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("count")) {
        QStringList others = arguments.mid(2);
        const bool listMisses = others.removeAll(QStringLiteral("--misses")) > 0;
        return countBatch(arguments[1], others, listMisses);
    }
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
        scanTotal[k] += scanTexts(image).contains(content);
        rawTotal[k] += rawTexts(image).contains(content);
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
