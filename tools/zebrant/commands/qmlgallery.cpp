#include "commands/qmlgallery.h"

#include "output/imageoutput.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace ZebrantTool {

namespace {

// The tool finds the velmar.zebrant module beside itself: in the build
// tree and in the install tree it sits at a fixed path relative to the
// executable. Qt's own import path covers a module installed elsewhere.
void addModuleImportPaths(QQmlEngine &engine)
{
    const QDir executableDir(QCoreApplication::applicationDirPath());
    for (const char *relative : {ZEBRANT_TOOL_BUILD_QML_DIR, ZEBRANT_TOOL_INSTALL_QML_DIR}) {
        const QString dir = QDir::cleanPath(executableDir.filePath(QString::fromUtf8(relative)));
        if (QFileInfo::exists(dir + QLatin1String("/velmar/zebrant/qmldir")))
            engine.addImportPath(dir);
    }
}

QString engineErrors(const QList<QQmlError> &warnings)
{
    QStringList messages;
    for (const QQmlError &warning : warnings)
        messages.append(warning.toString());
    return messages.join(QLatin1String("; "));
}

// Runs the event loop until the window has drawn its first frame.
bool waitForFirstFrame(QQuickWindow *window)
{
    QEventLoop loop;
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    // A window that never draws would hang the demo; give up after a while.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    window->show();
    window->requestUpdate();
    loop.exec();
    return drawn;
}

} // namespace

QString renderQmlGallery(const QString &path)
{
    // Nothing is shown: the software renderer draws without a GPU or display.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QQmlApplicationEngine engine;
    addModuleImportPaths(engine);
    QList<QQmlError> warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                     [&warnings](const QList<QQmlError> &more) { warnings.append(more); });
    engine.load(QUrl(QStringLiteral("qrc:/zebrant/gallery/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return QStringLiteral("cannot load the QML gallery: %1").arg(engineErrors(warnings));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return QStringLiteral("the QML gallery is not a window");
    if (!waitForFirstFrame(window))
        return QStringLiteral("the QML gallery was never drawn");
    const QImage image = window->grabWindow();
    if (image.isNull())
        return QStringLiteral("cannot grab the QML gallery");
    return writeImage(image, path);
}

} // namespace ZebrantTool
