// How much ImageScanner::scan finds in real pictures, beside the raw linked
// reader on the same pixels.
//
//   corpus_report [--jobs N] [--strategies] SAMPLES_DIR
//
// SAMPLES_DIR holds one folder per symbology, named for its prefix (aztec-1,
// ean13-2, falsepositives-1, ...), each picture beside a .txt or .bin file of
// what it holds. Every picture is read at 0, 90, 180 and 270 degrees, by scan()
// restricted to the folder's format and by ZXing::ReadBarcode with the same
// hints; a folder of false positives is read for every format, and anything
// found there is a misread. The table is printed as Markdown.
//
// The reader links an assertion-enabled zxing-cpp that aborts the process on
// some pictures, so each folder is read by a child process of this program
// (--folder); a picture that kills its child is counted as aborted and the
// folder is read on without it.
//
// --strategies also reads, with each strategy of scanner/still/readstrategies.h on
// its own, every picture in which the plain read found nothing, and prints
// what each strategy finds there and what it costs.

#include "reader/barcodereader.h"
#include "still/readstrategies.h"
#include "scanresult_p.h"

#include <Zebrant/imagescanner.h>

#include <ZXing/ReadBarcode.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

using namespace Zebrant;

namespace {

// The position in this array is the slot in Tally::found, and the table headings spell out
// 0/90/180/270 in the same order, so a change here has to be made there as well.
constexpr int rotations[] = {0, 90, 180, 270};
constexpr int rotationCount = int(std::size(rotations));

enum class Verdict { Found, Misread, None };

// The words cross from child to parent on the output line and are turned back by verdictFromName,
// so the two functions change together, and a word must hold no space because the parent splits
// lines on spaces.
const char *verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Found:
        return "found";
    case Verdict::Misread:
        return "misread";
    case Verdict::None:
        break;
    }
    return "none";
}

// A word that is neither of the two counts as None.
Verdict verdictFromName(const QString &name)
{
    if (name == QLatin1String("found"))
        return Verdict::Found;
    if (name == QLatin1String("misread"))
        return Verdict::Misread;
    return Verdict::None;
}

// A folder belongs to the first entry whose prefix starts its name; "ean13-2" gives EAN13.
struct FolderKind
{
    const char *prefix;
    Format::BarcodeFormat format;
};

// Longer prefixes first, so that rssexpanded is not taken for rss14 and the like.
constexpr FolderKind folderKinds[] = {
    {"rssexpandedstacked", Format::DataBarExpanded},
    {"rssexpanded", Format::DataBarExpanded},
    {"rss14", Format::DataBar},
    {"aztec", Format::Aztec},
    {"codabar", Format::Codabar},
    {"code128", Format::Code128},
    {"code39", Format::Code39},
    {"code93", Format::Code93},
    {"datamatrix", Format::DataMatrix},
    {"ean13", Format::EAN13},
    {"ean8", Format::EAN8},
    {"itf", Format::ITF},
    {"maxicode", Format::MaxiCode},
    {"pdf417", Format::PDF417},
    {"qrcode", Format::QRCode},
    {"upca", Format::UPCA},
    {"upce", Format::UPCE},
};

bool isFalsePositiveFolder(const QString &folder)
{
    return folder.startsWith(QLatin1String("falsepositives"));
}

// NoFormat, which asks for every format, for false positives; nullopt for an unknown folder.
std::optional<Format::BarcodeFormats> folderFormats(const QString &folder)
{
    if (isFalsePositiveFolder(folder))
        return Format::BarcodeFormats(Format::NoFormat);
    for (const FolderKind &kind : folderKinds) {
        if (folder.startsWith(QLatin1String(kind.prefix)))
            return Format::BarcodeFormats(kind.format);
    }
    return std::nullopt;
}

// UPC-E's eight digits as the UPC-A number they stand for.
QByteArray expandedUpcE(const QByteArray &digits)
{
    // Drops the number system digit in front and the check digit behind. The last of the six
    // digits left tells where the zeros were taken out, so the caller must have checked that there
    // are eight digits.
    const QByteArray d = digits.mid(1, 6);
    const char last = d[5];
    QByteArray body;
    if (last <= '2')
        body = d.left(2) + last + "0000" + d.mid(2, 3);
    else if (last == '3')
        body = d.left(3) + "00000" + d.mid(3, 2);
    else if (last == '4')
        body = d.left(4) + "00000" + d.mid(4, 1);
    else
        body = d.left(5) + "0000" + last;
    // Each branch builds ten digits, which makes twelve with the two outer ones. For 04252614 the
    // middle is 425261 and its last digit 1, so the body is 42 + 1 + 0000 + 526 and the result
    // 042100005264. For 01234565 the last digit is 6, the body 12345 + 0000 + 6 and the result
    // 012345000065.
    return digits.left(1) + body + digits.right(1);
}

// Empty text is refused explicitly, since all_of holds for an empty range.
bool isDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// Both sides in one form, as the corpus describes its expected contents.
QByteArray normalised(QByteArray content, Format::BarcodeFormats formats)
{
    if (formats & (Format::UPCA | Format::UPCE)) {
        // Expansion comes before the padding below, because its twelve digits then get the leading
        // zero too: 04252614 becomes 042100005264 and then 0042100005264, the thirteen-digit
        // EAN-13 form.
        if ((formats & Format::UPCE) && content.size() == 8 && isDigits(content))
            content = expandedUpcE(content);
        if (content.size() == 12 && isDigits(content))
            content.prepend('0');
    }
    // A bare 14-digit item number gets the GS1 identifier 01 in front; content that already
    // carries it has 16 digits and stays as it is.
    if ((formats & Format::DataBar) && content.size() == 14 && isDigits(content))
        content.prepend("01");
    // Brackets around identifiers and the GS separator (0x1d) are notation that one side may have
    // and the other not, so "(01)123" and "01123" compare equal.
    if (formats & Format::DataBarExpanded) {
        content.replace('(', QByteArray());
        content.replace(')', QByteArray());
        content.replace('\x1d', QByteArray());
    }
    // Start and stop characters go only as a pair: "A1234B" becomes "1234", while "A1234" is kept
    // whole. The size check keeps front() and back() off empty content and the length passed to
    // mid() from going negative.
    if ((formats & Format::Codabar) && content.size() >= 2) {
        static const QByteArray startStop = "ABCDTN*E";
        if (startStop.contains(content.front()) && startStop.contains(content.back()))
            content = content.mid(1, content.size() - 2);
    }
    return content;
}

// Text is taken as UTF-8 and anything else as its raw bytes, so that the result can be compared
// byte for byte with the content file.
QByteArray contentBytes(const ScanResult &result)
{
    return result.hasText() ? result.text().toUtf8() : result.binaryData();
}

struct Expectation
{
    bool falsePositive = false;
    // Stays empty for a folder of false positives, where judgeContent decides before it looks at
    // the content.
    QByteArray content; // normalised
    Format::BarcodeFormats formats;
};

Verdict judgeContent(const ScanResult &result, const Expectation &expected)
{
    // Comes before the false positive test: finding nothing is None there as well, and in such a
    // folder it is the wanted outcome.
    if (!result.hasContent())
        return Verdict::None;
    if (expected.falsePositive)
        return Verdict::Misread;
    const QByteArray content = normalised(contentBytes(result), expected.formats);
    if (content == expected.content)
        return Verdict::Found;
    // The reader's defaults ignore EAN and UPC add-on symbols, which the expected text includes.
    const qsizetype addOn = expected.content.size() - content.size();
    // The size difference must be exactly that of a two or five digit add-on, and what was read
    // must be the start of what was expected. With 15 digits expected and 13 read, the difference
    // is 2 and the read counts as found if those 13 match. Content longer than expected gives a
    // negative difference and is a misread.
    const bool withAddOn = (expected.formats & (Format::EAN8 | Format::EAN13 | Format::UPCA | Format::UPCE))
        && (addOn == 2 || addOn == 5) && expected.content.startsWith(content);
    return withAddOn ? Verdict::Found : Verdict::Misread;
}

// Set in main before the first read. What it turns on goes to standard error, so it does not mix
// with the result lines that a parent parses.
bool verbose = false;

Verdict judge(const ScanResult &result, const Expectation &expected)
{
    const Verdict verdict = judgeContent(result, expected);
    if (verbose && verdict == Verdict::Misread) {
        // Percent encoding keeps control and non-ASCII bytes from upsetting the terminal, with
        // spaces left readable; both sides are cut to 60 bytes before encoding.
        std::fprintf(stderr, "  misread %s, expected %s\n",
                     normalised(contentBytes(result), expected.formats).left(60).toPercentEncoding(" ").constData(),
                     expected.content.left(60).toPercentEncoding(" ").constData());
    }
    return verdict;
}

// The picture in a format both readers take as it is, so both read the same pixels.
QImage readablePicture(const QImage &image)
{
    // viewOf describes the pixels by inPlaceLayout of the image's format, so a picture has to pass
    // through here before it gets there.
    return imageReadPath(image.format()) == ImageReadPath::Converted ? image.convertToFormat(QImage::Format_Grayscale8)
                                                                     : image;
}

// The view borrows the pixels of the image, which must therefore outlive the read. Rows are
// stepped by bytesPerLine and not by width, as QImage may pad them.
ZXing::ImageView viewOf(const QImage &image)
{
    return makeReaderView(image.constBits(), image.width(), image.height(), inPlaceLayout(image.format()),
                          image.bytesPerLine());
}

// Whatever is not a content file is taken for a picture; a file that cannot be decoded is reported
// as unreadable by readFolder. Sorting by name gives each child the same order.
QStringList pictureFiles(const QDir &folder)
{
    QStringList pictures;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        if (!name.endsWith(QLatin1String(".txt")) && !name.endsWith(QLatin1String(".bin")))
            pictures << name;
    }
    return pictures;
}

std::optional<QByteArray> expectedContent(const QDir &folder, const QString &picture)
{
    // Cuts at the last dot only, so "a.b.png" looks for "a.b.txt" and then "a.b.bin"; the first
    // that opens wins.
    const QString base = picture.left(picture.lastIndexOf(QLatin1Char('.')));
    for (const char *suffix : {".txt", ".bin"}) {
        QFile file(folder.filePath(base + QLatin1String(suffix)));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

double millisecondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One folder, in this process: a line per picture and rotation on standard
// output, flushed before the next read so that a parent knows where an abort fell.
int readFolder(const QString &path, const QStringList &skipped, bool withStrategies)
{
    const QDir folder(path);
    const std::optional<Format::BarcodeFormats> formats = folderFormats(folder.dirName());
    if (!formats) {
        std::fprintf(stderr, "%s: not a folder of a known symbology\n", qPrintable(path));
        return 2;
    }
    const ReaderOptions hints = makeDecodeHints(*formats);
    ReaderOptions strategyHints = hints;
    // One symbol is enough, because only the first result of a strategy is judged.
    strategyHints.setMaxNumberOfSymbols(1);
    for (const QString &picture : pictureFiles(folder)) {
        if (skipped.contains(picture))
            continue;
        Expectation expected;
        expected.falsePositive = isFalsePositiveFolder(folder.dirName());
        expected.formats = *formats;
        if (!expected.falsePositive) {
            const std::optional<QByteArray> content = expectedContent(folder, picture);
            if (!content) {
                // Printed without a start line, so the parent lists the picture under its problems
                // and does not add it to the picture count.
                std::printf("uncompared %s has no content file\n", qPrintable(picture));
                continue;
            }
            expected.content = normalised(*content, *formats);
        }
        QImageReader reader(folder.filePath(picture));
        const QImage loaded = reader.read();
        if (loaded.isNull()) {
            std::printf("unreadable %s %s\n", qPrintable(picture), qPrintable(reader.errorString()));
            continue;
        }
        for (int rotation : rotations) {
            // Each rotation is made from the loaded picture and not from the previous rotation.
            // The conversion happens outside the timed part, so neither reader is charged for it.
            const QImage image = readablePicture(loaded.transformed(QTransform().rotate(rotation)));
            std::printf("start %s %d\n", qPrintable(picture), rotation);
            // Output to a pipe is held in a buffer that an abort would throw away. This flush also
            // sends the result line of the read before.
            std::fflush(stdout);
            if (verbose)
                std::fprintf(stderr, "%s/%s %d\n", qPrintable(folder.dirName()), qPrintable(picture), rotation);
            QElapsedTimer timer;
            timer.start();
            const ScanResult scanned = ImageScanner::scan(image, *formats);
            const double scanMs = millisecondsSince(timer);
            timer.start();
            const ReaderResult raw = ZXing::ReadBarcode(viewOf(image), hints);
            const double rawMs = millisecondsSince(timer);
            // The raw result is wrapped in a ScanResult so that both readers are judged by the
            // same rules; the identity transform will do, as the verdict does not look at
            // positions.
            const Verdict rawVerdict = judge(ScanResultPrivate::fromZXingResult(raw, QTransform()), expected);
            std::printf("read %s %d %s %.3f %s %.3f\n", qPrintable(picture), rotation,
                        verdictName(judge(scanned, expected)), scanMs, verdictName(rawVerdict), rawMs);
            if (!withStrategies)
                continue;
            // Relies on the plain read being the first entry of readStrategies(). Any result from
            // it ends the matter here, even a misread.
            const ReadStrategy &plain = readStrategies().front();
            if (!readWithStrategy(plain, viewOf(image), strategyHints).empty())
                continue;
            for (const ReadStrategy &strategy : readStrategies()) {
                // A start line of its own for each strategy lets the parent tell which one was
                // running when the child died.
                std::printf("start %s %d %s\n", qPrintable(picture), rotation, strategy.name);
                std::fflush(stdout);
                timer.start();
                const ReaderResults found = readWithStrategy(strategy, viewOf(image), strategyHints);
                const double ms = millisecondsSince(timer);
                const ScanResult first = found.empty() ? ScanResult()
                                                       : ScanResultPrivate::fromZXingResult(found.front(), {});
                std::printf("strategy %s %d %s %s %.3f\n", qPrintable(picture), rotation, strategy.name,
                            verdictName(judge(first, expected)), ms);
            }
        }
        // Sends the lines of the last rotation now, since the next start line follows only after
        // another picture has been loaded.
        std::fflush(stdout);
    }
    return 0;
}

// Hits are kept by rotation, misreads and empty reads as plain sums. Every read leaves its time
// here whatever the verdict.
struct Tally
{
    int found[rotationCount] = {};
    int misread = 0;
    int none = 0;
    QList<double> milliseconds;

    void add(int rotationIndex, Verdict verdict, double ms)
    {
        if (verdict == Verdict::Found)
            ++found[rotationIndex];
        else if (verdict == Verdict::Misread)
            ++misread;
        else
            ++none;
        milliseconds << ms;
    }
    // The times are joined and not averaged, so the total row shows a true median over all reads
    // and not a median of folder medians.
    void add(const Tally &other)
    {
        for (int i = 0; i < rotationCount; ++i)
            found[i] += other.found[i];
        misread += other.misread;
        none += other.none;
        milliseconds += other.milliseconds;
    }
    int foundTotal() const { return std::accumulate(std::begin(found), std::end(found), 0); }
};

struct FolderReport
{
    QString name;
    int pictures = 0;
    Tally scan;
    Tally raw;
    QStringList aborted; // "picture@rotation[/strategy]"
    QMap<QString, Tally> strategies;
    // Has an entry only for a strategy that found something, which keeps folders without a hit out
    // of the "found in" column.
    QMap<QString, int> strategyFoundInFolder;
    QStringList problems;
};

// 90 gives 1 and 270 gives 3. An angle that is not in rotations gives rotationCount, one past the
// end of Tally::found, so only angles printed by readFolder may come in.
int rotationIndex(int rotation)
{
    return int(std::find(std::begin(rotations), std::end(rotations), rotation) - std::begin(rotations));
}

// Runs the child on the folder until it gets through, leaving out each picture that aborts it.
FolderReport readFolderInChild(const QString &program, const QString &path, bool withStrategies)
{
    FolderReport report;
    report.name = QDir(path).dirName();
    QStringList skipped;
    QSet<QString> pictures;
    // Results add up in the report over all rounds. A round that ends in an abort adds the picture
    // in hand to the skipped ones, so each child has fewer pictures than the last and the loop
    // comes to an end.
    for (;;) {
        QProcess child;
        QStringList arguments = {QStringLiteral("--folder"), path};
        if (withStrategies)
            arguments << QStringLiteral("--strategies");
        for (const QString &picture : skipped)
            arguments << QStringLiteral("--skip") << picture;
        // Only standard output is captured for parsing; messages of the child, such as a failed
        // assertion, go straight to this program's standard error.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, arguments);
        // Waits without a time limit, as a folder may take long.
        child.waitForFinished(-1);
        // The read in progress: set by a start line, cleared by the result that answers it. If it
        // is still set after the last line, the child died in that read.
        QString lastStart;
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QStringList f = QString::fromUtf8(line).split(QLatin1Char(' '));
            if (f.value(0) == QLatin1String("start")) {
                // "start 1.png 90" becomes "1.png@90".
                lastStart = f.mid(1).join(QLatin1Char('@'));
            } else if (f.value(0) == QLatin1String("read") && f.size() == 7) {
                const int index = rotationIndex(f[2].toInt());
                pictures.insert(f[1]);
                report.scan.add(index, verdictFromName(f[3]), f[4].toDouble());
                report.raw.add(index, verdictFromName(f[5]), f[6].toDouble());
                lastStart.clear();
            } else if (f.value(0) == QLatin1String("strategy") && f.size() == 6) {
                const Verdict verdict = verdictFromName(f[4]);
                report.strategies[f[3]].add(rotationIndex(f[2].toInt()), verdict, f[5].toDouble());
                if (verdict == Verdict::Found)
                    ++report.strategyFoundInFolder[f[3]];
                lastStart.clear();
            } else if (f.value(0) == QLatin1String("unreadable") || f.value(0) == QLatin1String("uncompared")) {
                report.problems << f.mid(1).join(QLatin1Char(' '));
            }
        }
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            break;
        // With no picture to leave out, the next child would get the same arguments and could fail
        // the same way for ever, so the folder ends here with what it has.
        if (lastStart.isEmpty()) {
            report.problems << QStringLiteral("child failed with no picture in hand");
            break;
        }
        report.aborted << lastStart;
        // An abort in the first rotation leaves no read line, so the picture is added here;
        // otherwise it would be neither counted nor skipped. "1.png@90" gives "1.png".
        pictures.insert(lastStart.section(QLatin1Char('@'), 0, 0));
        // The pictures read so far are not read again; of the one that aborted,
        // the rotations read before the abort stand and the rest are left out.
        skipped = QStringList(pictures.cbegin(), pictures.cend());
    }
    report.pictures = int(pictures.size());
    return report;
}

// Takes a copy because it sorts. With an even number of values the median is the upper of the
// middle two: 1, 2, 3 and 9 give "3.0 / 9.0".
QString milliseconds(QList<double> values)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 / %2").arg(values[values.size() / 2], 0, 'f', 1).arg(values.last(), 0, 'f', 1);
}

QString foundPerRotation(const Tally &tally)
{
    QStringList parts;
    for (int count : tally.found)
        parts << QString::number(count);
    return parts.join(QLatin1Char(' '));
}

void printTable(QTextStream &out, const QList<FolderReport> &reports)
{
    out << "| folder | pictures | scan found 0/90/180/270 | scan misread | scan not found | raw found 0/90/180/270 "
           "| raw misread | raw not found | scan ms median / slowest | raw ms median / slowest |\n"
        << "|---|---:|---|---:|---:|---|---:|---:|---:|---:|\n";
    Tally scanTotal;
    Tally rawTotal;
    int pictures = 0;
    for (const FolderReport &r : reports) {
        out << "| " << r.name << " | " << r.pictures << " | " << foundPerRotation(r.scan) << " | " << r.scan.misread
            << " | " << r.scan.none << " | " << foundPerRotation(r.raw) << " | " << r.raw.misread << " | "
            << r.raw.none << " | " << milliseconds(r.scan.milliseconds) << " | " << milliseconds(r.raw.milliseconds)
            << " |\n";
        scanTotal.add(r.scan);
        rawTotal.add(r.raw);
        pictures += r.pictures;
    }
    out << "| **total** | " << pictures << " | " << foundPerRotation(scanTotal) << " (" << scanTotal.foundTotal()
        << ") | " << scanTotal.misread << " | " << scanTotal.none << " | " << foundPerRotation(rawTotal) << " ("
        << rawTotal.foundTotal() << ") | " << rawTotal.misread << " | " << rawTotal.none << " | "
        << milliseconds(scanTotal.milliseconds) << " | " << milliseconds(rawTotal.milliseconds) << " |\n";
    // The newline in front of each entry puts a blank line after the last row, which ends the
    // Markdown table.
    for (const FolderReport &r : reports) {
        for (const QString &where : r.aborted)
            out << "\naborted the reader: " << r.name << "/" << where;
        for (const QString &problem : r.problems)
            out << "\n" << r.name << ": " << problem;
    }
    out << "\n";
}

void printStrategies(QTextStream &out, const QList<FolderReport> &reports)
{
    QMap<QString, Tally> totals;
    QMap<QString, QStringList> folders;
    for (const FolderReport &r : reports) {
        for (auto it = r.strategies.cbegin(); it != r.strategies.cend(); ++it)
            totals[it.key()].add(it.value());
        for (auto it = r.strategyFoundInFolder.cbegin(); it != r.strategyFoundInFolder.cend(); ++it)
            folders[it.key()] << QStringLiteral("%1 %2").arg(r.name).arg(it.value());
    }
    out << "\nEach strategy alone, on the pictures and rotations the plain read found nothing in:\n\n"
        << "| strategy | found 0/90/180/270 | misread | not found | ms median / slowest | found in |\n"
        << "|---|---|---:|---:|---:|---|\n";
    // Goes by readStrategies() and not by the map, so rows keep the order of the strategies, and
    // one without any read still gets a row of zeros with "-" for its times.
    for (const ReadStrategy &strategy : readStrategies()) {
        const QString name = QLatin1String(strategy.name);
        const Tally &t = totals[name];
        out << "| " << name << " | " << foundPerRotation(t) << " (" << t.foundTotal() << ") | " << t.misread << " | "
            << t.none << " | " << milliseconds(t.milliseconds) << " | " << folders[name].join(QLatin1String(", "))
            << " |\n";
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("What ImageScanner::scan finds in a folder of real pictures."));
    parser.addHelpOption();
    const QCommandLineOption jobs(QStringLiteral("jobs"), QStringLiteral("Folders read at once."),
                                  QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption strategies(QStringLiteral("strategies"),
                                        QStringLiteral("Also measure each read strategy on its own."));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Read one folder in this process."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("With --folder: tell every misread on standard error."));
    const QCommandLineOption skip(QStringLiteral("skip"), QStringLiteral("Leave out a picture of --folder."),
                                  QStringLiteral("PICTURE"));
    parser.addOptions({jobs, strategies, folder, skip, verboseOption});
    parser.addPositionalArgument(QStringLiteral("samples"), QStringLiteral("The folder of symbology folders."));
    parser.process(app);
    verbose = parser.isSet(verboseOption);

    // Child mode. It has to come before the check of the positional arguments, because
    // readFolderInChild passes no samples folder.
    if (parser.isSet(folder))
        return readFolder(parser.value(folder), parser.values(skip), parser.isSet(strategies));

    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir samples(parser.positionalArguments().front());
    QStringList folders;
    for (const QString &name : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Tests whether the folder is known, not which formats it has: false positives carry
        // NoFormat in a filled optional and so are kept, while other unknown folders are passed
        // over silently.
        if (folderFormats(name))
            folders << samples.filePath(name);
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "%s holds no symbology folders\n", qPrintable(samples.path()));
        return 1;
    }
    const QString program = QCoreApplication::applicationFilePath();
    const bool withStrategies = parser.isSet(strategies);
    QElapsedTimer timer;
    timer.start();
    // Sized before the workers start, so each writes to an element of its own and the table keeps
    // the order of folder names, whichever child finishes first.
    QList<FolderReport> reports(folders.size());
    std::atomic<qsizetype> next = 0;
    std::vector<std::thread> workers;
    // Text that is not a number gives 0 and is raised to 1; a number above the folder count is
    // lowered to it. Children running side by side compete for the processor, so the value also
    // bears on the times in the table.
    for (int i = 0; i < qBound(1, parser.value(jobs).toInt(), int(folders.size())); ++i) {
        workers.emplace_back([&] {
            // The atomic increment hands each index to one worker, and a worker stops when it
            // draws an index past the end.
            for (qsizetype f = next++; f < folders.size(); f = next++)
                reports[f] = readFolderInChild(program, folders[f], withStrategies);
        });
    }
    // The workers hold references to locals of main and fill reports, so all must be joined before
    // anything is printed.
    for (std::thread &worker : workers)
        worker.join();
    QTextStream out(stdout);
    printTable(out, reports);
    if (withStrategies)
        printStrategies(out, reports);
    out << "\n" << folders.size() << " folders read in " << timer.elapsed() / 1000 << " s\n";
    return 0;
}
