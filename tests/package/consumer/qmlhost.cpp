// Loads both installed QML modules, found through the import path the CMake
// package gives (Zebrant_QML_IMPORT_DIR) when the first argument is
// --package, or else through QML_IMPORT_PATH.
#include <QtCore/QByteArray>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <memory>

namespace {

// The minimum width is only known once the plug-in has drawn the symbol
// through libZebrant, so it proves that library was found as well.
const QByteArray hostQml = R"(
import QtQuick
import velmar.zebrant
import velmar.zebrant.scanner

Item {
    Barcode { id: barcode; barcodeType: Barcode.QRCode; content: "installed" }
    VideoScanner { id: scanner; formats: Format.QRCode }
    readonly property bool loaded: barcode.minimumWidth > 0 && scanner.formats === Format.QRCode
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QQmlEngine engine;
#ifdef ZEBRANT_QML_IMPORT_DIR
    if (argc > 1 && QByteArray(argv[1]) == "--package")
        engine.addImportPath(QStringLiteral(ZEBRANT_QML_IMPORT_DIR));
#endif
    QQmlComponent component(&engine);
    component.setData(hostQml, QUrl(QStringLiteral("qrc:/host.qml")));
    const std::unique_ptr<QObject> root(component.create());
    if (!root) {
        err << component.errorString() << Qt::endl;
        return 1;
    }
    if (!root->property("loaded").toBool()) {
        err << "the installed modules loaded but did not work" << Qt::endl;
        return 1;
    }
    return 0;
}
