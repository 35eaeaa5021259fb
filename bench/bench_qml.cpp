// The QML Barcode element: from a change of its content to the painted
// image, for a QR Code of 100 characters in a 400 × 400 item, rendered by Qt
// Quick's software renderer into an offscreen window. The reference is the
// least the element has to do: the library's encode and toImage of the same
// content at the same size.

#include <Zebrant/barcode.h>

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPluginLoader>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>
#include <string>

namespace {

constexpr int side = 400;

// Two contents of 100 characters that differ, so that every change re-encodes.
QString content(int variant)
{
    QString text = QStringLiteral("https://zebrant.example/catalogue/item?id=%1&lot=").arg(100000 + variant);
    while (text.size() < 100)
        text += QLatin1Char(char('A' + (text.size() + variant) % 26));
    return text;
}

// The import path above the module's folder velmar/zebrant next to the plug-in.
void addModulePath(QQmlEngine &engine)
{
#ifdef ZEBRANT_QML_PLUGIN_DIR
    QDir dir(QStringLiteral(ZEBRANT_QML_PLUGIN_DIR));
    if (dir.exists(QStringLiteral("qmldir")) && dir.cdUp() && dir.cdUp())
        engine.addImportPath(dir.absolutePath());
#endif
#ifdef ZEBRANT_QML_PLUGIN_FILE
    // Loading the plug-in registers the module and its embedded qmldir.
    QPluginLoader loader(QStringLiteral(ZEBRANT_QML_PLUGIN_FILE));
    loader.load();
#endif
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void qmlBarcode(benchmark::State &state)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    addModulePath(engine);
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\n"
                                        "import velmar.zebrant\n"
                                        "Barcode { width: 400; height: 400; barcodeType: Barcode.QRCode }\n"),
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        state.SkipWithError(("the Barcode element does not load: " + component.errorString().toStdString()).c_str());
        return;
    }
    QQuickWindow window;
    window.resize(side, side);
    item->setParentItem(window.contentItem());
    window.show();

    int variant = 0;
    for (auto _ : state) {
        item->setProperty("content", content(variant++ % 2));
        QImage painted = window.grabWindow();
        benchmark::DoNotOptimize(painted.constBits());
    }
}

void libraryFloor(benchmark::State &state)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::QRCode);
    int variant = 0;
    for (auto _ : state) {
        barcode->setData(content(variant++ % 2));
        benchmark::DoNotOptimize(barcode->preferredSize(1.0));
        QImage image = barcode->toImage(QSizeF(side, side));
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("qml/barcode-qr-100-chars/zebrant", qmlBarcode)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("qml/barcode-qr-100-chars/library", libraryFloor)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
