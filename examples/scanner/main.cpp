#include <Zebrant/videoscanner.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <memory>

namespace {

// How long a screenshot run waits for a code before it saves what it has.
constexpr int screenshotPatienceMs = 20000;
// How long it waits after the first code, for the others in view to be listed.
constexpr int settleMs = 500;

// Debian 12's Qt 6.4 starts its GStreamer media back end unless told
// otherwise, and that back end crashes inside GStreamer on ordinary H.264
// files; the FFmpeg back end plays them and drives cameras as well. A back end
// the user chose is kept, and so is Qt's default where the FFmpeg plug-in is
// not installed. Must run before the application object loads the plug-in.
void preferFfmpegMediaBackend()
{
    if (qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        return;
    const QStringList pluginNames{QStringLiteral("*ffmpegmediaplugin*")};
    for (const QString &path : QCoreApplication::libraryPaths()) {
        const QDir multimedia(path + QStringLiteral("/multimedia"));
        if (!multimedia.entryList(pluginNames, QDir::Files).isEmpty()) {
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
            return;
        }
    }
}

// Every code that comes into view goes to standard output, one line each, so
// that the application can feed a pipe.
void printCodesNewInView(const QList<Zebrant::ScanResult> &results, QList<QVariant> &inView)
{
    QList<QVariant> contents;
    for (const Zebrant::ScanResult &result : results) {
        if (!result.hasContent() || contents.contains(result.content()))
            continue;
        contents << result.content();
        if (inView.contains(result.content()))
            continue;
        const QByteArray line = result.humanReadableText().toUtf8();
        std::printf("%s\n", line.constData());
    }
    std::fflush(stdout);
    inView = contents;
}

void saveAndQuit(QQuickWindow *window, const QString &path)
{
    const QImage screenshot = window->grabWindow();
    const bool saved = !screenshot.isNull() && screenshot.save(path);
    if (!saved)
        std::fprintf(stderr, "scanner: cannot write %s\n", qPrintable(path));
    QCoreApplication::exit(saved ? 0 : 1);
}

// Saves the window half a second after the first code has been read, so that
// the frames read meanwhile list every code in view, or when the patience runs
// out without one, then quits.
void saveScreenshotAfterFirstCode(QQuickWindow *window, Zebrant::VideoScanner *scanner, const QString &path)
{
    auto scheduled = std::make_shared<bool>(false);
    auto saveAfterNextFrame = [window, path, scheduled] {
        if (*scheduled)
            return;
        *scheduled = true;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, path, connection] {
            QObject::disconnect(*connection);
            // Queued, so that the grab does not run inside the render pass.
            QTimer::singleShot(0, window, [window, path] { saveAndQuit(window, path); });
        });
        window->update();
    };
    QObject::connect(scanner, &Zebrant::VideoScanner::resultContentChanged, window,
                     [window, saveAfterNextFrame](const Zebrant::ScanResult &result) {
                         if (result.hasContent())
                             QTimer::singleShot(settleMs, window, saveAfterNextFrame);
                     });
    QTimer::singleShot(screenshotPatienceMs, window, saveAfterNextFrame);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool screenshotOnly = [&] {
        for (int i = 1; i < argc; ++i) {
            if (qstrcmp(argv[i], "--screenshot") == 0)
                return true;
        }
        return false;
    }();
    // A screenshot needs no display: draw offscreen unless told otherwise.
    if (screenshotOnly && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    preferFfmpegMediaBackend();

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zebrant scanner"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads barcodes from the camera, or from a video file, and prints each new one."));
    parser.addHelpOption();
    const QCommandLineOption fileOption(QStringLiteral("file"),
        QStringLiteral("Play the video file VIDEO once instead of showing the camera, then quit."),
        QStringLiteral("VIDEO"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to FILE half a second after the first code is shown (or after %1 seconds) and quit.")
            .arg(screenshotPatienceMs / 1000),
        QStringLiteral("FILE"));
    parser.addOption(fileOption);
    parser.addOption(screenshotOption);
    parser.process(app);

    QUrl videoFile;
    if (parser.isSet(fileOption)) {
        const QFileInfo file(parser.value(fileOption));
        if (!file.isFile()) {
            std::fprintf(stderr, "scanner: no such video file: %s\n", qPrintable(file.filePath()));
            return 2;
        }
        videoFile = QUrl::fromLocalFile(file.absoluteFilePath());
    }

    QQmlApplicationEngine engine;
    // Run from the build tree, the module sits beside the example's build
    // folder; an installed module is on Qt's own import path.
    engine.addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
    engine.setInitialProperties({{QStringLiteral("videoFile"), videoFile},
                                 {QStringLiteral("quitWhenVideoEnds"), !parser.isSet(screenshotOption)}});
    engine.load(QUrl(QStringLiteral("qrc:/scanner/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    auto *scanner = window ? window->findChild<Zebrant::VideoScanner *>() : nullptr;
    if (!scanner)
        return 1;
    QList<QVariant> inView;
    QObject::connect(scanner, &Zebrant::VideoScanner::resultsChanged, &app,
                     [scanner, &inView] { printCodesNewInView(scanner->results(), inView); });
    if (parser.isSet(screenshotOption))
        saveScreenshotAfterFirstCode(window, scanner, parser.value(screenshotOption));
    return app.exec();
}
