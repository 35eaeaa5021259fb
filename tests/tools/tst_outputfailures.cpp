#include "toolrunner.h"
#include "zxingreader.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

#include <algorithm>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using ZebrantTest::runZebrant;
using ZebrantTest::ToolRun;

namespace {

// A file that can't be opened gives the same result as an empty one, so callers must check that
// contents they want to compare later are not empty.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QString decodedFile(const QString &path)
{
    return ZebrantTest::readSymbol(ZebrantTest::onWhiteMargin(QImage(path))).text;
}

// Runs the tool with standard output sent to a file, or closed when path is empty.
ToolRun runWithOutput(const QStringList &arguments, const QString &path)
{
    QProcess process;
    if (path.isEmpty()) {
        // The tool path becomes $0 and the rest "$@", which passes each argument on whole. The >&-
        // closes descriptor 1 before exec, so the tool starts without a standard output.
        process.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"),
                                                        QStringLiteral(ZEBRANT_TOOL_PATH)} + arguments);
    } else {
        // The tool writes straight to this file and nothing passes through QProcess, which is why
        // the result below carries an empty output.
        process.setStandardOutputFile(path);
        process.start(QStringLiteral(ZEBRANT_TOOL_PATH), arguments);
    }
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QByteArray(),
            process.readAllStandardError()};
}

ToolRun runWithInputFile(const QStringList &arguments, const QString &inputPath)
{
    QProcess process;
    process.setStandardInputFile(inputPath);
    process.start(QStringLiteral(ZEBRANT_TOOL_PATH), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A file system of 64 KiB, mounted for one test and filled up.
class FullDisk
{
public:
    // Mounting needs root, and even root may be denied it, for example in a container. Neither
    // case is an error here: the object stays unmounted, and the test must ask isMounted() before
    // using it.
    FullDisk()
    {
        if (geteuid() != 0 || !m_dir.isValid())
            return;
        // Mounted over the temporary folder, so path() and filePath() lead onto the small file
        // system from here on.
        m_mounted = mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0;
    }
    // This body runs before m_dir is destroyed, and that order matters: a folder can't be removed
    // while something is mounted on it.
    ~FullDisk()
    {
        if (m_mounted)
            umount(m_dir.path().toLocal8Bit().constData());
    }
    // A copy would unmount the same folder a second time.
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Writes until no byte more fits.
    void fill() const
    {
        // Unbuffered, so each write reaches the file system at once and its result tells whether
        // there was room. With a buffer, writes would seem to succeed after the disk was full.
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(1024, 'x');
        while (filler.write(block) > 0) {
        }
        // A refused block only shows that fewer than 1024 bytes are free. Single bytes use up that
        // remainder, so that not even a small file fits afterwards.
        const QByteArray byte(1, 'x');
        while (filler.write(byte) > 0) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

// The tool never reports success after losing data, and never takes more
// input than it can use.
class tst_OutputFailures : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void standardOutputFailures_data();
    void standardOutputFailures();
    void devicesAreWrittenInPlace_data();
    void devicesAreWrittenInPlace();
    void batchOutputsThroughLinks_data();
    void batchOutputsThroughLinks();
    void batchOutputNameWithNul();
    void boundedInput_data();
    void boundedInput();
    void largestInputStillEncodes();
    void vectorSizes_data();
    void vectorSizes();
    void changedContent_data();
    void changedContent();
};

// A single encode that can't write ends with status 2; the same failure in a batch belongs to one
// row and ends with status 1.
void tst_OutputFailures::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<int>("status");

    QTest::newRow("png") << "keep.png" << false << 2;
    QTest::newRow("svg") << "keep.svg" << false << 2;
    QTest::newRow("pdf") << "keep.pdf" << false << 2;
    QTest::newRow("batch entry") << "keep.png" << true << 1;
}

void tst_OutputFailures::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, file);
    QFETCH(bool, batch);
    QFETCH(int, status);

    const FullDisk disk;
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs needs root");
    const QString path = disk.filePath(file);
    // The old file has to be made while there is still room, before the disk is filled.
    QCOMPARE(runZebrant({"encode", "-t", "qr", "-o", path, "OLD"}).status, 0);
    const QByteArray old = fileContents(path);
    // Without this check, two failed reads would both be empty and pass as an unchanged file
    // further down.
    QVERIFY(!old.isEmpty());
    disk.fill();

    // Large enough that it cannot fit in what is left.
    const QString content(1500, u'A');
    // The batch file lies outside the small disk, where there would be no room left for it.
    const QString batchFile = QDir::temp().filePath(QStringLiteral("zebrant-full-disk-batch.txt"));
    ToolRun run;
    if (batch) {
        QVERIFY(writeFile(batchFile, "qr\t" + content.toLatin1() + "\t" + path.toLocal8Bit() + "\n"));
        run = runZebrant({"encode", "--scale", "8", "--batch", batchFile});
        QFile::remove(batchFile);
    } else {
        run = runZebrant({"encode", "-t", "qr", "--scale", "8", "-o", path, content});
    }
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains("cannot write " + path.toLocal8Bit() + ": No space left on device"), run.err.constData());
    // Byte for byte the old symbol: the new one must not have truncated or partly overwritten it.
    QCOMPARE(fileContents(path), old);
    // Hidden files are listed too, so a temporary file left over from the failed write would show
    // up beside the two expected names.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", file}));
}

void tst_OutputFailures::standardOutputFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");

    QTemporaryDir dir;
    // The rows are used after this function has returned, so the image goes to the system's
    // temporary folder and not to one that is removed on return.
    const QString image = QDir::temp().filePath(QStringLiteral("zebrant-stdout-qr.png"));
    QCOMPARE(runZebrant({"encode", "-t", "qr", "-o", image, "TO STDOUT"}).status, 0);

    const QList<std::pair<const char *, QStringList>> commands{
        {"encode -o -", {"encode", "-t", "qr", "-o", "-", "PIPE"}},
        {"decode", {"decode", image}},
        {"decode --json", {"decode", "--json", image}},
        {"types", {"types"}},
        {"formats", {"formats"}},
        {"mecard", {"mecard", "MECARD:N:Doe,John;;"}},
    };
    // Six commands, each with a full device and with a closed output, make twelve rows. The word
    // closed at the end of the arguments is a marker for the test, not something the tool gets.
    // The first argument is the command name that the error message repeats.
    for (const auto &[name, arguments] : commands) {
        QTest::addRow("%s > /dev/full", name) << arguments << arguments.first();
        QTest::addRow("%s >&-", name) << (arguments + QStringList{QStringLiteral("closed")}) << arguments.first();
    }
}

void tst_OutputFailures::standardOutputFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);

    const bool closed = arguments.last() == QLatin1String("closed");
    // The marker has to go before the tool runs, or it would be taken as one more argument.
    if (closed)
        arguments.removeLast();
    // Every write to /dev/full fails for lack of space. It is a Linux device, so only these rows
    // are skipped where it is missing; the closed ones need no device.
    if (!closed && !QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    const ToolRun run = runWithOutput(arguments, closed ? QString() : QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 2);
    // The full line for one row reads zebrant: decode: cannot write to standard output: No space
    // left on device. Comparing all of standard error also rules out a second message.
    const QString expected = QStringLiteral("zebrant: %1: cannot write to standard output: %2\n")
                                     .arg(command, closed ? QStringLiteral("Bad file descriptor")
                                                          : QStringLiteral("No space left on device"));
    QCOMPARE(QString::fromLocal8Bit(run.err), expected);
}

void tst_OutputFailures::devicesAreWrittenInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("a named pipe") << "fifo" << false;
    QTest::newRow("a link to a named pipe") << "fifo" << true;
    QTest::newRow("a null device") << "null" << false;
    QTest::newRow("a link to a null device, as /dev/stdout is") << "null" << true;
}

// A finished file renamed over /dev/null would replace the device itself.
void tst_OutputFailures::devicesAreWrittenInPlace()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);

    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("node"));
    const QByteArray nodeName = QFile::encodeName(node);
    if (kind == QLatin1String("fifo")) {
        // Any user may make a named pipe, but a device node takes privileges. Major 1, minor 3 is
        // the null device on Linux, made here under a private name so that the real one is never
        // at risk.
        QCOMPARE(mkfifo(nodeName.constData(), 0600), 0);
    } else if (geteuid() != 0 || mknod(nodeName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        QSKIP("making a device node needs root");
    }
    QString output = node;
    if (throughLink) {
        output = dir.filePath(QStringLiteral("link.png"));
        QVERIFY(QFile::link(node, output));
    }

    QProcess reader;  // what a script at the other end of the pipe gets
    if (kind == QLatin1String("fifo")) {
        // The reader has to start first: opening a pipe for writing blocks until someone opens it
        // for reading.
        reader.start(QStringLiteral("cat"), {node});
        QVERIFY(reader.waitForStarted());
    }
    const ToolRun run = runZebrant({"encode", "-t", "qr", "-o", output, "IN PLACE"});
    QVERIFY2(run.status == 0, run.err.constData());
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat status {};
    QCOMPARE(stat(nodeName.constData(), &status), 0);
    // Had a finished file been renamed over the node, its type would now be a regular file.
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(status.st_mode) : S_ISCHR(status.st_mode));
    // Pipes and devices are listed only with the System flag. The node, plus the link where there
    // is one, must be all there is, so no temporary file may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), throughLink ? 2 : 1);
    if (kind == QLatin1String("fifo")) {
        // cat ends when the last writer closes the pipe, so by then its output is complete.
        QVERIFY(reader.waitForFinished(60000));
        QImage image;
        // Without a link the output is called node, with no suffix to choose a format by, and PNG
        // is still what must arrive.
        QVERIFY(image.loadFromData(reader.readAllStandardOutput(), "PNG"));
        QCOMPARE(ZebrantTest::readSymbol(image).text, QStringLiteral("IN PLACE"));
    }
}

// In each row the second output is spelt differently but leads to real/a.png. For example,
// real/../link/./a.png reduces to link/a.png, and link points to real. Comparing names as text
// would miss all three.
void tst_OutputFailures::batchOutputsThroughLinks_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QString>("refused");

    QTest::newRow("a linked folder") << QByteArray("code39\tFIRST\treal/a.png\ncode39\tSECOND\tlink/a.png\n")
                                     << "batch.txt:2: link/a.png is also written by line 1";
    QTest::newRow("a linked file") << QByteArray("code39\tFIRST\treal/a.png\ncode39\tSECOND\talias.png\n")
                                   << "batch.txt:2: alias.png is also written by line 1";
    QTest::newRow("dot segments") << QByteArray("code39\tFIRST\treal/a.png\ncode39\tSECOND\treal/../link/./a.png\n")
                                  << "batch.txt:2: real/../link/./a.png is also written by line 1";
}

void tst_OutputFailures::batchOutputsThroughLinks()
{
    QFETCH(QByteArray, batch);
    QFETCH(QString, refused);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    // The target exists before the run, so alias.png is a link to a real file and not a dangling
    // one.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("real/a.png")), "old"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real/a.png")), dir.filePath(QStringLiteral("alias.png"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("batch.txt")), batch));

    const ToolRun run = runZebrant({"encode", "--batch", "batch.txt"}, QByteArray(), dir.path());
    QCOMPARE(run.status, 1);
    const QStringList lines = QString::fromLocal8Bit(run.err).split(u'\n', Qt::SkipEmptyParts);
    // Only the first line is compared, so further lines may follow it. value(0) gives an empty
    // string when there is no line at all, which fails the test without a crash.
    QCOMPARE(lines.value(0), QLatin1String("zebrant: encode: ") + refused);
    // FIRST shows two things: row 1 did replace the old contents, and row 2 did not overwrite it.
    QCOMPARE(decodedFile(dir.filePath(QStringLiteral("real/a.png"))), QStringLiteral("FIRST"));
}

void tst_OutputFailures::batchOutputNameWithNul()
{
    QTemporaryDir dir;
    // The length is given because the constructor would otherwise stop at the NUL. The 19 bytes
    // are 6 for code39, a tab, A, a tab, 4 for name, the NUL, 4 for .png and the line end.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("batch.txt")), QByteArray("code39\tA\tname\0.png\n", 19)));
    const ToolRun run = runZebrant({"encode", "--batch", "batch.txt"}, QByteArray(), dir.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("zebrant: encode: batch.txt:1: the output name holds a NUL character\n"),
             run.err.constData());
    // A name cut at the NUL would have left a file called name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("batch.txt")});
}

// The limit follows from what the input is for: each symbology has its own, down to 13 bytes for
// EAN-13, and a batch file may take 64 MiB, which is 67108864 bytes. Each message names the source
// and the limit passed.
void tst_OutputFailures::boundedInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("--bytes /dev/zero for QR")
            << QStringList{"encode", "-t", "qr", "--bytes", "/dev/zero", "-o", "out.png"}
            << "encode: /dev/zero holds more than 7089 bytes, the most that can be used (a qr symbol)";
    QTest::newRow("--bytes /dev/zero for Code 128")
            << QStringList{"encode", "-t", "code128", "--bytes", "/dev/zero", "-o", "out.png"}
            << "encode: /dev/zero holds more than 122016 bytes, the most that can be used (a code128 symbol)";
    QTest::newRow("--bytes - from /dev/zero")
            << QStringList{"encode", "-t", "ean13", "--bytes", "-", "-o", "out.png"}
            << "encode: standard input holds more than 13 bytes, the most that can be used (a ean13 symbol)";
    QTest::newRow("TEXT from /dev/zero") << QStringList{"encode", "-t", "datamatrix", "-o", "out.png", "-"}
                                         << "encode: standard input holds more than 3118 bytes";
    QTest::newRow("--batch /dev/zero") << QStringList{"encode", "--batch", "/dev/zero"}
                                       << "encode: /dev/zero holds more than 67108864 bytes";
    // Qt's image allocation limit (128 MiB in Qt 6.4, 256 MiB in 6.8) and
    // 1 MiB for the headers, or, where that is less, the streams' share of
    // the decode budget (half of 1 GiB, of 512 MiB in a 32-bit process).
    const qint64 imageBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024 + 1024 * 1024;
    // With a Qt limit of 256 MiB the image bound is 257 MiB, or 269484032 bytes. A 64-bit process
    // has 512 MiB for streams, so the image bound applies; a 32-bit one has 256 MiB, so the stream
    // share does.
    const qint64 streamBytes = qint64(sizeof(void *) >= 8 ? 1024 : 512) * 1024 * 1024 / 2;
    // The expected number is worked out at run time because the Qt limit differs between versions.
    QTest::newRow("decode - from /dev/zero")
            << QStringList{"decode", "-"}
            << QStringLiteral("-: standard input holds more than %1 bytes").arg(std::min(imageBytes, streamBytes));
}

void tst_OutputFailures::boundedInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Every row gets the endless device as standard input, though only those with a lone - read
    // it; the others open the path from their arguments.
    process.setStandardInputFile(QStringLiteral("/dev/zero"));
    process.start(QStringLiteral(ZEBRANT_TOOL_PATH), arguments);
    // Ending at all is half of the test: a tool that read to the end of its input would never
    // finish.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(err.startsWith(QLatin1String("zebrant: ") + message), qPrintable(err));
    // The input is refused before anything is written, so out.png must not exist, not even empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Both sides of a limit: the largest QR Code holds 7089 digits.
void tst_OutputFailures::largestInputStillEncodes()
{
    QTemporaryDir dir;
    const QString digits = dir.filePath(QStringLiteral("digits.txt"));
    QVERIFY(writeFile(digits, QByteArray(7089, '7')));
    const ToolRun fits = runZebrant({"encode", "-t", "qr", "--bytes", digits, "-o", "fits.png"}, QByteArray(), dir.path());
    QVERIFY2(fits.status == 0, fits.err.constData());
    QCOMPARE(ZebrantTest::readSymbol(QImage(dir.filePath(QStringLiteral("fits.png")))).text, QString(7089, u'7'));

    // One byte past the limit is refused while the file is read, with status 2 and a count in
    // bytes.
    QVERIFY(writeFile(digits, QByteArray(7090, '7')));
    const ToolRun over = runZebrant({"encode", "-t", "qr", "--bytes", digits, "-o", "over.png"}, QByteArray(), dir.path());
    QCOMPARE(over.status, 2);
    QVERIFY2(over.err.contains("holds more than 7089 bytes"), over.err.constData());

    // Text given on the command line is already in memory, so here the symbol's capacity is what
    // is checked: status 1, and a count in characters.
    const ToolRun text = runZebrant({"encode", "-t", "ean13", "-o", "over.png", "12345678901234"}, QByteArray(), dir.path());
    QCOMPARE(text.status, 1);
    QVERIFY2(text.err.contains("14 characters do not fit the largest ean13 symbol (13 at most)"), text.err.constData());
}

void tst_OutputFailures::vectorSizes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("a page larger than PDF allows") << QStringList{"--size", "1000000000x1000000000mm"} << "p.pdf" << 1
                                                   << "larger than PDF allows";
    // 200 inches of 25.4 mm are 5080 mm. The rows around this one test just beyond that limit, and
    // the limit on one side only.
    QTest::newRow("the largest PDF page") << QStringList{"--size", "5080x5080mm"} << "p.pdf" << 0 << QString();
    QTest::newRow("just beyond it") << QStringList{"--size", "5081x5081mm"} << "p.pdf" << 1 << "larger than PDF allows";
    // The page is said as it is, not rounded to the limit it passes.
    QTest::newRow("half a millimetre beyond it") << QStringList{"--size", "5080.5x20mm"} << "p.pdf" << 1
                                                 << "a PDF page of 5080.5 mm is larger than PDF allows (5080 mm, "
                                                    "200 inches, at most)";
    QTest::newRow("the largest PDF page, one side") << QStringList{"--size", "5080x20mm"} << "p.pdf" << 0 << QString();
    QTest::newRow("vanishing modules in SVG") << QStringList{"--module-size", "1e-300"} << "t.svg" << 1
                                              << "would vanish";
    // Just under the smallest module of 0.01 mm, which the row after this one accepts.
    QTest::newRow("vanishing modules in PDF") << QStringList{"--module-size", "0.009"} << "t.pdf" << 1
                                              << "would vanish";
    QTest::newRow("the smallest module") << QStringList{"--module-size", "0.01"} << "t.svg" << 0 << QString();
    // A page too small for modules that can be seen is a size too small.
    QTest::newRow("a tiny size in millimetres") << QStringList{"--size", "0.1x0.1mm"} << "t.svg" << 1
                                                << "size 0.1x0.1mm is smaller than the symbol (0.29x0.29mm)";
    // A 32-bit float holds every whole number only up to 16777216, so at 20 million neighbouring
    // positions start to fall together.
    QTest::newRow("an SVG beyond float precision") << QStringList{"--size", "20000000x20000000mm"} << "t.svg" << 1
                                                   << "larger than renderers can place exactly";
}

void tst_OutputFailures::vectorSizes()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const ToolRun run = runZebrant(QStringList{"encode", "-t", "qr", "-o", file, "SIZE"} + options, QByteArray(),
                                   dir.path());
    QCOMPARE(run.status, status);
    // An accepted size only has to produce a file with something in it; the drawing itself is not
    // examined here.
    if (status == 0) {
        QVERIFY(QFileInfo(dir.filePath(file)).size() > 0);
        return;
    }
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
    QVERIFY(!QFile::exists(dir.filePath(file)));
}

void tst_OutputFailures::changedContent_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");  // given with --bytes when not empty
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("warning");   // the message, or empty for none
    QTest::addColumn<QString>("decoded");

    QTest::newRow("Code 39 as it is") << "code39" << QByteArray() << "HELLO" << 0 << QString() << "HELLO";
    QTest::newRow("Code 39 upper-cases")
            << "code39" << QByteArray() << "Hello" << 0
            << "warning: the code39 symbol holds \"HELLO\" (4 letters upper-cased)" << "HELLO";
    // The underscore and the tab are dropped, which is the count of 2 in the message, and A, B and
    // C close up.
    QTest::newRow("Code 39 drops what it cannot carry")
            << "code39" << QByteArray() << "A_B\tC" << 0
            << "warning: the code39 symbol holds \"ABC\" (2 characters Code 39 cannot carry dropped)" << "ABC";
    QTest::newRow("QR Code trims white space")
            << "qr" << QByteArray() << "  padded\n" << 0
            << "warning: the qr symbol holds \"padded\" (white space at the ends trimmed)" << "padded";
    QTest::newRow("Data Matrix trims white space")
            << "datamatrix" << QByteArray() << "\tDM " << 0
            << "warning: the datamatrix symbol holds \"DM\" (white space at the ends trimmed)" << "DM";
    // The euro sign is U+20AC, beyond the 256 characters of Latin-1. It is replaced rather than
    // dropped, so the text keeps its length.
    QTest::newRow("Code 128 outside Latin-1")
            << "code128" << QByteArray() << QStringLiteral("5 \u20ac") << 0
            << "warning: the code128 symbol holds \"5 ?\" (1 character outside Latin-1 became '?')" << "5 ?";
    QTest::newRow("Aztec outside Latin-1")
            << "aztec" << QByteArray() << QStringLiteral("\u03a9mega") << 0
            << "warning: the aztec symbol holds \"?mega\" (1 character outside Latin-1 became '?')" << "?mega";
    QTest::newRow("Code 93 drops bytes above ASCII")
            << "code93" << QByteArray("A\xe9Z") << QString() << 0
            << "warning: the code93 symbol holds \"AZ\" (1 byte above ASCII dropped)" << "AZ";
    // The message shows the tab as a backslash and a t so that it stays on one line, while the
    // symbol holds a real tab.
    QTest::newRow("the escaped content")
            << "code128" << QByteArray() << QStringLiteral("tab\there\u20ac") << 0
            << "warning: the code128 symbol holds \"tab\\there?\"" << "tab\there?";
    // The counterpart of the trimming rows above: input given with --bytes keeps its spaces, and
    // nothing is warned about.
    QTest::newRow("QR Code keeps bytes as they are") << "qr" << QByteArray(" bytes ") << QString() << 0 << QString()
                                                     << " bytes ";
    // When every character is dropped there is no symbol to make, so the warning turns into an
    // error with status 1 and no file.
    QTest::newRow("nothing left of the text")
            << "code39" << QByteArray() << QStringLiteral("\u00e9\u00e8") << 1
            << "encode: nothing of the input is left in a code39 symbol (2 characters Code 39 cannot carry dropped)"
            << QString();
    QTest::newRow("nothing left of the bytes")
            << "code93" << QByteArray("\xff\xfe") << QString() << 1
            << "encode: nothing of the input is left in a code93 symbol (2 bytes above ASCII dropped)" << QString();
    QTest::newRow("only white space") << "qr" << QByteArray() << "   " << 1
                                      << "encode: nothing of the input is left in a qr symbol" << QString();
}

void tst_OutputFailures::changedContent()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QString, warning);
    QFETCH(QString, decoded);

    QTemporaryDir dir;
    QStringList arguments{"encode", "-t", type, "-o", "out.png"};
    if (!bytes.isEmpty()) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("data.bin")), bytes));
        arguments << QStringLiteral("--bytes") << QStringLiteral("data.bin");
    } else {
        // The -- ends the options, so content that begins with a dash would still be taken as
        // text.
        arguments << QStringLiteral("--") << text;
    }
    const ToolRun run = runZebrant(arguments, QByteArray(), dir.path());
    QCOMPARE(run.status, status);
    const QString err = QString::fromLocal8Bit(run.err);
    // Content that is encoded unchanged must leave standard error empty; a needless warning fails
    // the test too.
    if (warning.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        // Two prefixes are accepted because the rows with errors already hold the word encode in
        // their message, while those with warnings do not.
        QVERIFY2(err.startsWith(QLatin1String("zebrant: encode: ") + warning)
                         || err.startsWith(QLatin1String("zebrant: ") + warning),
                 qPrintable(err));
        // Exactly one line: the change is reported once, and control characters in the content
        // must not break the message up.
        QCOMPARE(err.count(u'\n'), 1);
    }
    if (status != 0) {
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.png"))));
        return;
    }
    // The symbol must hold what the warning said it holds, so message and image are checked
    // against each other.
    QCOMPARE(decodedFile(dir.filePath(QStringLiteral("out.png"))), decoded);
}

QTEST_MAIN(tst_OutputFailures)
#include "tst_outputfailures.moc"
