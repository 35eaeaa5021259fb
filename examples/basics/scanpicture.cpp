// Prints the codes found in picture files, one line each: format and text.
// Usage: scanpicture FILE...
#include <Zebrant/imagescanner.h>
#include <Zebrant/scanresult.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: scanpicture FILE...\n");
        return 2;
    }
    const QMetaEnum formats = QMetaEnum::fromType<Zebrant::Format::BarcodeFormat>();
    int found = 0;
    for (const QString &file : files) {
        // Any image format, turned upright by its EXIF orientation, a large
        // photo read scaled; nothing found is an empty list, never an
        // exception, and a file that cannot be read says why.
        QString reason;
        const QList<Zebrant::ScanResult> results = Zebrant::ImageScanner::scanFile(
                file, Zebrant::Format::NoFormat, Zebrant::ImageScanner::Thorough, Zebrant::ScanCancellation(), &reason);
        if (!reason.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(reason));
            continue;
        }
        if (results.isEmpty())
            std::printf("%s: none\n", qPrintable(file));
        for (const Zebrant::ScanResult &result : results) {
            ++found;
            // GS1 data as "(01)09501101530003(10)AB12", bytes escaped.
            const QByteArray content = result.humanReadableText().toUtf8();
            std::printf("%s: %s %s\n", qPrintable(file), formats.valueToKey(result.format()), content.constData());
        }
    }
    return found > 0 ? 0 : 1;
}
