#include "overlaytesthelper.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickWindow>
#include <QtQuickTest/quicktest.h>

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup()
    {
        // The GStreamer back end lacks an H.264 decoder on the test machines.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // The offscreen platform has no OpenGL. The video output draws
        // nothing with the software renderer, but its sink still receives
        // every frame, and the sink is what the scanner watches.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
        engine->rootContext()->setContextProperty(QStringLiteral("videoFixture"),
            QUrl::fromLocalFile(QStringLiteral(ZEBRANT_TEST_DATA_DIR "/video/code128.mp4")));
        qmlRegisterSingletonType<OverlayTestHelper>("ZebrantTest", 1, 0, "OverlayTest",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                        return new OverlayTestHelper;
                                                    });
        // Files the tests save and scan again.
        engine->rootContext()->setContextProperty(QStringLiteral("scratchFolder"), m_scratch.path());
    }

private:
    QTemporaryDir m_scratch;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qmlvideoscanner, Setup)

#include "scannerquicktestmain.moc"
