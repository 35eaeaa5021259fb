/*
 * Checks the built QML plug-in of the scanner module from the outside: its file, metadata, qmldir
 * and type description, then what QML documents can do with it. The library is loaded once before
 * the other tests and its handle is shared by them, while the QML tests each build a fresh engine
 * that finds the module through the build directory's import path. Small documents are compiled
 * from memory, and their objects are examined through Qt properties or cast to the C++ scanner
 * class. The last test goes furthest: it paints two symbols into a video frame, pushes that
 * through a sink and waits for the results to arrive in QML bindings.
 */
#include <Zebrant/barcode.h>
#include <Zebrant/format.h>
#include <Zebrant/videoscanner.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>
#include <QtCore/QResource>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlEngineExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

#include "qmltypesexports.h"

#include <memory>

using Zebrant::Format::BarcodeFormats;

namespace {

const QString pluginPath = QStringLiteral(ZEBRANT_SCANNER_QUICK_PLUGIN_PATH);
const QString qmldirPath = QStringLiteral(":/qt/qml/velmar/zebrant/scanner/qmldir");

// Compared byte for byte with both the resource and the copy on disk, so the order of the lines
// and the closing empty line count too. The plug-in name here is the library's file name without
// "lib" and ".so", and the class name has to match the plug-in's metadata.
const QByteArray expectedQmldir =
    "module velmar.zebrant.scanner\n"
    "linktarget zebrantscannerquickplugin\n"
    "optional plugin qml_velmar_zebrant_scanner_zebrantscannerquickplugin\n"
    "classname velmar_zebrant_scannerPlugin\n"
    "typeinfo zebrantscannerquickplugin.qmltypes\n"
    "depends QtQuick\n"
    "depends QtMultimedia\n"
    "prefer :/qt/qml/velmar/zebrant/scanner/\n"
    "\n";

// Renders at a whole multiple of the symbol's minimum size, so that modules keep an even width. A
// one-dimensional code takes a fixed height of 80 instead, as its height carries no data. The
// optional is dereferenced directly: the type has to be one for which create() yields a barcode.
QImage symbolImage(Zebrant::BarcodeType type, const QString &content, int scale)
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(type);
    barcode->setData(content);
    const QSizeF minimum = barcode->minimumSize();
    const bool linear = barcode->dimensions() == Zebrant::Barcode::OneDimension;
    return barcode->toImage(QSizeF(minimum.width() * scale, linear ? 80 : minimum.height() * scale));
}

// A QR Code on the left of the frame, a Code 128 on the right.
QVideoFrame twoCodesFrame()
{
    // On a little-endian machine ARGB32 pixels lie in memory as blue, green, red, alpha, the byte
    // order of the BGRA8888 frame below. That is what lets whole rows be copied without
    // conversion.
    QImage picture(QSize(800, 240), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPoint(40, 30), symbolImage(Zebrant::BarcodeType::QRCode, QStringLiteral("left"), 3));
    // Starts at x = 360, to the right of the x = 330 that resultsFromQml() uses to tell the two
    // symbols apart. Moving either symbol means checking that limit again.
    painter.drawImage(QPoint(360, 80), symbolImage(Zebrant::BarcodeType::Code128, QStringLiteral("RIGHT"), 2));
    painter.end();
    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRA8888));
    // A frame that can't be mapped is returned as an invalid one, which the caller detects with
    // isValid().
    if (!frame.map(QVideoFrame::WriteOnly))
        return QVideoFrame();
    // Copied row by row because the frame may pad its lines: a picture row is 800 * 4 = 3200
    // bytes, while bytesPerLine() can be larger.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), size_t(picture.width()) * 4);
    // The mapping has to end before the frame is handed on, so that a reader can map it for
    // itself.
    frame.unmap();
    return frame;
}

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase(), and feeds each test
// from the slot of the same name ending in _data, if there is one.
class tst_QmlScannerModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pluginFileName();
    void metadata();
    void qmldirResource();
    void qmldirOnDisk();
    void typeDescriptionNamesEachElementOnce();
    void pluginInstanceIsSingle();
    void imports_data();
    void imports();
    void bothModules_data();
    void bothModules();
    void formatValues_data();
    void formatValues();
    void formatsFromQml_data();
    void formatsFromQml();
    void offersNothingElse_data();
    void offersNothingElse();
    void registeredMetaTypes();
    void eachElementIsItsOwnScanner();
    void resultsFromQml();

private:
    // The caller owns the engine. It must outlive the objects created in it, which is why the
    // tests declare the engine first: locals are destroyed in reverse order.
    std::unique_ptr<QQmlEngine> newEngine() const;
    std::unique_ptr<QObject> create(QQmlEngine *engine, const QByteArray &document) const;

    // Kept as a member so that pluginInstanceIsSingle() can resolve symbols from the library that
    // initTestCase() loaded.
    QLibrary m_library;
};

std::unique_ptr<QQmlEngine> tst_QmlScannerModule::newEngine() const
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
    return engine;
}

// Returns null if the document doesn't compile or can't be instantiated, and prints the
// component's errors, since a caller's QVERIFY would only report a null pointer. The caller owns
// the object.
std::unique_ptr<QObject> tst_QmlScannerModule::create(QQmlEngine *engine, const QByteArray &document) const
{
    QQmlComponent component(engine);
    // Data set this way is compiled at once, so create() can follow directly. The documents refer
    // to no files relative to themselves and need no base URL.
    component.setData(document, QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning("%s", qPrintable(component.errorString()));
    return object;
}

void tst_QmlScannerModule::initTestCase()
{
    m_library.setFileName(pluginPath);
    // A failure in initTestCase() makes Qt Test skip the remaining tests, so none of them runs
    // without the library.
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
}

void tst_QmlScannerModule::pluginFileName()
{
    QCOMPARE(QFileInfo(pluginPath).fileName(),
             QStringLiteral("libqml_velmar_zebrant_scanner_zebrantscannerquickplugin.so"));
    // The engine turns the dots of a module's URI into directories below an import path:
    // velmar.zebrant.scanner is looked up in velmar/zebrant/scanner.
    QCOMPARE(QFileInfo(pluginPath).absolutePath(), QStringLiteral(ZEBRANT_QML_BUILD_DIR "/velmar/zebrant/scanner"));
}

// Reads the JSON embedded in the library, without asking for the plug-in's instance.
void tst_QmlScannerModule::metadata()
{
    const QPluginLoader loader(pluginPath);
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QLatin1String("IID")).toString(), QStringLiteral(QQmlEngineExtensionInterface_iid));
    QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("velmar_zebrant_scannerPlugin"));
    QCOMPARE(metaData.value(QLatin1String("uri")).toArray(), QJsonArray{QStringLiteral("velmar.zebrant.scanner")});
}

void tst_QmlScannerModule::qmldirResource()
{
    QFile file(qmldirPath);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QCOMPARE(file.readAll(), expectedQmldir);
    // Reading through QFile unpacks a compressed resource unnoticed, so the comparison above can't
    // tell whether it is stored plain. This asks the resource itself.
    QCOMPARE(QResource(qmldirPath).compressionAlgorithm(), QResource::NoCompression);
}

// The file next to the plug-in is what the engine finds on the import path
// before the plug-in is loaded.
void tst_QmlScannerModule::qmldirOnDisk()
{
    const QString dir = QFileInfo(pluginPath).absolutePath();
    QFile file(dir + QLatin1String("/qmldir"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QCOMPARE(file.readAll(), expectedQmldir);
    // The typeinfo line of the qmldir gives this name relative to its own directory.
    QVERIFY(QFile::exists(dir + QLatin1String("/zebrantscannerquickplugin.qmltypes")));
}

// The file is installed beside the plug-in for QML tools; an element's C++
// name is no part of the module.
void tst_QmlScannerModule::typeDescriptionNamesEachElementOnce()
{
    const QString path = QFileInfo(pluginPath).absolutePath() + QLatin1String("/zebrantscannerquickplugin.qmltypes");
    // Comparing whole lists also fixes the number of entries: a name exported twice, or an
    // additional one, fails the test.
    QCOMPARE(ZebrantTest::exportedQmlNames(path),
             (QStringList{QStringLiteral("velmar.zebrant.scanner/Format"),
                          QStringLiteral("velmar.zebrant.scanner/ImageScanner"),
                          QStringLiteral("velmar.zebrant.scanner/VideoOverlay"),
                          QStringLiteral("velmar.zebrant.scanner/VideoScanner"),
                          QStringLiteral("velmar.zebrant.scanner/scanResult")}));
}

void tst_QmlScannerModule::pluginInstanceIsSingle()
{
    using InstanceFunction = QObject *(*)();
    // Looked up by its C name, so the compiler can't check the signature: the alias above has to
    // match the function that Qt's plug-in macro exports.
    const auto instance = reinterpret_cast<InstanceFunction>(m_library.resolve("qt_plugin_instance"));
    QVERIFY(instance);
    QObject *first = instance();
    QVERIFY(first);
    // A second call has to give the same object, not a new instance.
    QCOMPARE(first, instance());
    QCOMPARE(QByteArray(first->metaObject()->className()), QByteArray("velmar_zebrant_scannerPlugin"));
    QVERIFY(qobject_cast<QQmlEngineExtensionPlugin *>(first));
    QVERIFY(m_library.resolve("qt_plugin_query_metadata_v2"));
}

void tst_QmlScannerModule::imports_data()
{
    QTest::addColumn<QByteArray>("import");
    QTest::newRow("without version") << QByteArray("import velmar.zebrant.scanner\n");
    QTest::newRow("version 1.0") << QByteArray("import velmar.zebrant.scanner 1.0\n");
    QTest::newRow("version 1") << QByteArray("import velmar.zebrant.scanner 1\n");
}

// Every form of the import provides both the element and the namespace.
void tst_QmlScannerModule::imports()
{
    QFETCH(QByteArray, import);
    const auto engine = newEngine();
    const auto object = create(engine.get(), import + "VideoScanner { formats: Format.QRCode }");
    QVERIFY(object);
    // The document declares no properties of its own, so the object keeps the meta-object of the
    // C++ class and its name can be compared directly.
    QCOMPARE(QByteArray(object->metaObject()->className()), QByteArray("Zebrant::VideoScanner"));
    const auto *scanner = qobject_cast<Zebrant::VideoScanner *>(object.get());
    QVERIFY(scanner);
    QCOMPARE(scanner->formats(), BarcodeFormats(Zebrant::Format::QRCode));
}

void tst_QmlScannerModule::bothModules_data()
{
    QTest::addColumn<QByteArray>("imports");
    QTest::newRow("neither versioned")
        << QByteArray("import velmar.zebrant\nimport velmar.zebrant.scanner\n");
    QTest::newRow("both versioned")
        << QByteArray("import velmar.zebrant 1.0\nimport velmar.zebrant.scanner 1.0\n");
    QTest::newRow("scanner versioned")
        << QByteArray("import velmar.zebrant\nimport velmar.zebrant.scanner 1.0\n");
    QTest::newRow("barcode versioned")
        << QByteArray("import velmar.zebrant 1.0\nimport velmar.zebrant.scanner\n");
}

// The two modules share the velmar.zebrant prefix; importing one must not
// hide the other.
void tst_QmlScannerModule::bothModules()
{
    QFETCH(QByteArray, imports);
    const auto engine = newEngine();
    const auto object = create(engine.get(),
        "import QtQuick\n" + imports
            + "Item {\n"
              "    property Item barcode: Barcode { barcodeType: Barcode.Code128; content: \"42\" }\n"
              "    property QtObject scanner: VideoScanner { formats: Format.Code128 }\n"
              "}");
    QVERIFY(object);
    const auto *barcode = object->property("barcode").value<QQuickItem *>();
    QVERIFY(barcode);
    // Checked by class name, which works without a declaration of the item's class here.
    QVERIFY(barcode->inherits("Zebrant::BarcodeQuickItem"));
    const auto *scanner = qobject_cast<Zebrant::VideoScanner *>(object->property("scanner").value<QObject *>());
    QVERIFY(scanner);
    QCOMPARE(scanner->formats(), BarcodeFormats(Zebrant::Format::Code128));
}

// The numbers are what a QML document sees, so they are written out rather than taken from the C++
// enum. Flags combine by bits: QR Code is 8192 and EAN-13 is 512, which together make 8704.
void tst_QmlScannerModule::formatValues_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<int>("value");
    QTest::newRow("QR Code") << QByteArray("Format.QRCode") << 8192;
    QTest::newRow("QR Code or EAN-13") << QByteArray("Format.QRCode | Format.EAN13") << 8704;
    QTest::newRow("no format") << QByteArray("Format.NoFormat") << 0;
    QTest::newRow("first") << QByteArray("Format.Aztec") << 0x0001;
    QTest::newRow("last") << QByteArray("Format.UPCE") << 0x8000;
}

void tst_QmlScannerModule::formatValues()
{
    QFETCH(QByteArray, expression);
    QFETCH(int, value);
    const auto engine = newEngine();
    const auto object = create(engine.get(),
        "import velmar.zebrant.scanner\nVideoScanner { property int value: " + expression + " }");
    QVERIFY(object);
    QCOMPARE(object->property("value").toInt(), value);
}

void tst_QmlScannerModule::formatsFromQml_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<BarcodeFormats>("formats");
    QTest::newRow("two formats") << QByteArray("Format.QRCode | Format.EAN13")
                                 << (Zebrant::Format::QRCode | Zebrant::Format::EAN13);
    QTest::newRow("one format") << QByteArray("Format.Code128") << BarcodeFormats(Zebrant::Format::Code128);
    QTest::newRow("all formats") << QByteArray("Format.NoFormat") << BarcodeFormats();
    // A bare number is accepted as flags too: 8704 = 8192 + 512, the same set as in the first row.
    QTest::newRow("plain number") << QByteArray("8704") << (Zebrant::Format::QRCode | Zebrant::Format::EAN13);
}

// What QML assigns to formats is what the scanner restricts itself to; a
// later assignment from QML is announced.
void tst_QmlScannerModule::formatsFromQml()
{
    QFETCH(QByteArray, expression);
    QFETCH(BarcodeFormats, formats);
    const auto engine = newEngine();
    const auto object = create(engine.get(),
        "import velmar.zebrant.scanner\n"
        "VideoScanner {\n"
        "    property bool chosen: false\n"
        "    formats: chosen ? " + expression + " : Format.DataMatrix\n"
        "}");
    QVERIFY(object);
    auto *scanner = qobject_cast<Zebrant::VideoScanner *>(object.get());
    QVERIFY(scanner);
    QCOMPARE(scanner->formats(), BarcodeFormats(Zebrant::Format::DataMatrix));
    // Attached after creation, so the initial DataMatrix assignment isn't counted and exactly one
    // signal is expected.
    QSignalSpy formatsSpy(scanner, &Zebrant::VideoScanner::formatsChanged);
    // Changing the property re-evaluates the binding before setProperty() returns, so the formats
    // can be compared without running the event loop.
    QVERIFY(object->setProperty("chosen", true));
    QCOMPARE(scanner->formats(), formats);
    QCOMPARE(formatsSpy.count(), 1);
}

// Some rows use names that the module doesn't offer as elements, among them one from the
// neighbouring barcode module. The last two ask for versions it doesn't provide, with an element
// that does exist.
void tst_QmlScannerModule::offersNothingElse_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("Format as element") << QByteArray("import velmar.zebrant.scanner\nFormat {}");
    QTest::newRow("versioned Format as element") << QByteArray("import velmar.zebrant.scanner 1.0\nFormat {}");
    QTest::newRow("scan result") << QByteArray("import velmar.zebrant.scanner\nScanResult {}");
    QTest::newRow("element declaration") << QByteArray("import velmar.zebrant.scanner\nVideoScannerForeign {}");
    QTest::newRow("class name") << QByteArray("import velmar.zebrant.scanner\nZebrant.VideoScanner {}");
    QTest::newRow("barcode element") << QByteArray("import velmar.zebrant.scanner\nBarcode {}");
    QTest::newRow("version 2") << QByteArray("import velmar.zebrant.scanner 2.0\nVideoScanner {}");
    QTest::newRow("version 1.1") << QByteArray("import velmar.zebrant.scanner 1.1\nVideoScanner {}");
}

void tst_QmlScannerModule::offersNothingElse()
{
    QFETCH(QByteArray, document);
    const auto engine = newEngine();
    // The component is used directly instead of through create(), because the test needs its error
    // state and not only a null object.
    QQmlComponent component(engine.get());
    component.setData(document, QUrl());
    std::unique_ptr<QObject> object;
    // An error may appear when the document is compiled or only when it is instantiated. Creation
    // is tried only after a clean compilation, and the check below covers both cases.
    if (!component.isError())
        object.reset(component.create());
    QVERIFY(component.isError());
    QVERIFY(!object);
}

// The import registers the namespace as a type of its own and the element
// with its pointer and list types.
void tst_QmlScannerModule::registeredMetaTypes()
{
    const auto engine = newEngine();
    // The import has to come first, as fromName() finds only types already registered. The object
    // itself is dropped at once; the registrations remain.
    QVERIFY(create(engine.get(), "import velmar.zebrant.scanner\nVideoScanner {}"));
    const QMetaType format = QMetaType::fromName("Zebrant::Format");
    QVERIFY(format.isValid());
    QCOMPARE(format.metaObject(), &Zebrant::Format::staticMetaObject);
    QVERIFY(QMetaType::fromName("Zebrant::VideoScanner*").isValid());
    QVERIFY(QMetaType::fromName("QQmlListProperty<Zebrant::VideoScanner>").isValid());
}

// Each element is a scanner of its own, with its own result and formats.
void tst_QmlScannerModule::eachElementIsItsOwnScanner()
{
    const auto engine = newEngine();
    const auto object = create(engine.get(),
        "import QtQuick\nimport velmar.zebrant.scanner\n"
        "Item {\n"
        "    property QtObject first: VideoScanner { formats: Format.QRCode }\n"
        "    property QtObject second: VideoScanner { formats: Format.EAN13 }\n"
        "}");
    QVERIFY(object);
    auto *first = qobject_cast<Zebrant::VideoScanner *>(object->property("first").value<QObject *>());
    auto *second = qobject_cast<Zebrant::VideoScanner *>(object->property("second").value<QObject *>());
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first != second);
    QCOMPARE(first->formats(), BarcodeFormats(Zebrant::Format::QRCode));
    QCOMPARE(second->formats(), BarcodeFormats(Zebrant::Format::EAN13));
    // A scanner that has been given no sink has nothing to read, so its result starts out empty.
    QVERIFY(!first->result().hasContent());
    QCOMPARE(first->videoSink(), nullptr);
}

// Every code in view reaches QML, each with its text, format and rectangle.
void tst_QmlScannerModule::resultsFromQml()
{
    const auto engine = newEngine();
    // The bindings turn the results into plain lists of strings, numbers and rectangles, which C++
    // can read as variants. They are evaluated again whenever the results change, so count also
    // serves as the signal that scanning has got somewhere.
    const auto object = create(engine.get(),
        "import QtQuick\nimport velmar.zebrant.scanner\n"
        "VideoScanner {\n"
        "    property int changes: 0\n"
        "    readonly property int count: results.length\n"
        "    readonly property var texts: results.map(found => found.text)\n"
        "    readonly property var formatsFound: results.map(found => found.format)\n"
        "    readonly property var rects: results.map(found => found.boundingRect)\n"
        "    readonly property bool holdsResult: results.some(found => found.text === result.text)\n"
        "    onResultsChanged: ++changes\n"
        "}");
    QVERIFY(object);
    auto *scanner = qobject_cast<Zebrant::VideoScanner *>(object.get());
    QVERIFY(scanner);
    QCOMPARE(object->property("count").toInt(), 0);

    QVideoSink sink;
    scanner->setVideoSink(&sink);
    const QVideoFrame frame = twoCodesFrame();
    QVERIFY(frame.isValid());
    // The frame after the one in which codes come into view is read for
    // every symbol: both are listed from the second frame on.
    sink.setVideoFrame(frame);
    // Results arrive while the event loop runs, so this polls and goes on as soon as the condition
    // holds; the 120 seconds are only an upper limit. The first frame may yield one code or both.
    QTRY_VERIFY_WITH_TIMEOUT(object->property("count").toInt() >= 1, 120000);
    sink.setVideoFrame(twoCodesFrame());
    QTRY_COMPARE_WITH_TIMEOUT(object->property("count").toInt(), 2, 120000);
    // Two frames were sent, so the list may change at most twice: from none to one to two, or
    // straight to two.
    QVERIFY(object->property("changes").toInt() <= 2);
    // The single result must be one of the listed ones, whichever of the two it is.
    QVERIFY(object->property("holdsResult").toBool());

    const QVariantList texts = object->property("texts").toList();
    const QVariantList formats = object->property("formatsFound").toList();
    const QVariantList rects = object->property("rects").toList();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(formats.size(), 2);
    QCOMPARE(rects.size(), 2);
    // The order of the results isn't fixed, so each entry is identified by its text, and its
    // format and position are then checked against that.
    for (int i = 0; i < 2; ++i) {
        const bool left = texts.at(i).toString() == QStringLiteral("left");
        QVERIFY(left || texts.at(i).toString() == QStringLiteral("RIGHT"));
        QCOMPARE(formats.at(i).toInt(), int(left ? Zebrant::Format::QRCode : Zebrant::Format::Code128));
        const QRectF rect = rects.at(i).toRectF();
        QVERIFY2(rect.width() > 0 && rect.height() > 0, qPrintable(texts.at(i).toString()));
        // True on both sides for the QR Code and false on both for the Code 128, so one comparison
        // checks that each lies in its own part of the frame.
        QCOMPARE(rect.center().x() < 330, left);
    }
    // Each text is already known to be one of the two expected, so their being different proves
    // that both were found.
    QVERIFY(texts.at(0) != texts.at(1));
}

// Supplies main() with an application object, which the engine and the event loop need. The moc
// output included after it defines the meta-object of a class declared in this source file, so it
// has to follow the class.
QTEST_MAIN(tst_QmlScannerModule)
#include "tst_qmlscannermodule.moc"
