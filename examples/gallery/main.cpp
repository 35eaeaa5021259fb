#include "symbolsaver.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>

namespace {

// Saves what the window shows once it has drawn its first frame, then quits.
void saveScreenshotAfterFirstFrame(QQuickWindow *window, const QString &path)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, path, connection] {
        QObject::disconnect(*connection);
        // Queued, so that the grab does not run inside the render pass.
        QTimer::singleShot(0, window, [window, path] {
            const QImage screenshot = window->grabWindow();
            const bool saved = !screenshot.isNull() && screenshot.save(path);
            if (!saved)
                std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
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

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zebrant gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Every Zebrant symbology as a QML Barcode element."));
    parser.addHelpOption();
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Draw the gallery once, save the window to FILE and quit."), QStringLiteral("FILE"));
    parser.addOption(screenshotOption);
    parser.process(app);

    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QQmlApplicationEngine engine;
    // Run from the build tree, the module sits beside the example's build
    // folder; an installed module is on Qt's own import path.
    engine.addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
    SymbolSaver saver;
    engine.setInitialProperties({{QStringLiteral("saver"), QVariant::fromValue(&saver)}});
    engine.load(QUrl(QStringLiteral("qrc:/gallery/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    if (parser.isSet(screenshotOption))
        saveScreenshotAfterFirstFrame(window, parser.value(screenshotOption));
    return app.exec();
}
