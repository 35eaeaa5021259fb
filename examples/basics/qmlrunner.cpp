// Runs one of the QML examples with the Zebrant modules on its import path.
// Usage: qmlrunner [--check] FILE.qml [VIDEO]
//   VIDEO becomes the document's source property (filescanner.qml);
//   --check loads the document, reports its errors and quits.
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Qt 6.4's GStreamer back end (Debian 12) crashes on ordinary video
    // files and cameras; take FFmpeg's unless the user chose.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);

    QStringList arguments = app.arguments().mid(1);
    const bool check = arguments.removeAll(QStringLiteral("--check")) > 0;
    if (arguments.isEmpty() || arguments.size() > 2) {
        std::fprintf(stderr, "usage: qmlrunner [--check] FILE.qml [VIDEO]\n");
        return 2;
    }

    QQmlApplicationEngine engine;
    // Where find_package(Zebrant) says the modules are (or the build tree's
    // qml folder); with Qt's own prefix they are on the default path anyway.
    engine.addImportPath(QStringLiteral(ZEBRANT_QML_IMPORT_DIR));
    if (arguments.size() == 2)
        engine.setInitialProperties({{QStringLiteral("source"), QUrl::fromLocalFile(QFileInfo(arguments.at(1)).absoluteFilePath())}});
    engine.load(QUrl::fromLocalFile(arguments.at(0)));
    if (engine.rootObjects().isEmpty())
        return 1;
    if (check)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
