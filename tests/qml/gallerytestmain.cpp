/*
 * Runs the gallery's QML tests with the built modules on the import path and the C++ helper
 * registered as a singleton.
 */
#include "gallerytesthelper.h"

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
        // Must come before the first window exists, as the graphics API cannot be changed
        // afterwards.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
        qmlRegisterSingletonType<GalleryTestHelper>("GalleryTest", 1, 0, "GalleryTest",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                        // The engine owns the instance and deletes it.
                                                        return new GalleryTestHelper;
                                                    });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qmlgallerysave, Setup)

#include "gallerytestmain.moc"
