/*
 * Runs the barcode item's QML tests against the modules in the build directory, with the C++
 * helper available as a singleton.
 */
#include "barcodetesthelper.h"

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
        // The offscreen platform has no OpenGL; the software renderer draws
        // the same pixels for a painted item.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

public slots:
    // Qt Quick Test calls this slot by name before loading the test files, so their imports can
    // already be resolved.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
        qmlRegisterSingletonType<BarcodeTestHelper>("ZebrantTest", 1, 0, "ZebrantTest",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                        // Created on first use and owned by the engine.
                                                        return new BarcodeTestHelper;
                                                    });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qmlbarcodeitem, Setup)

#include "quicktestmain.moc"
