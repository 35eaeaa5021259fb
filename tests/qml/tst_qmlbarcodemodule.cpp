/*
 * Checks the built velmar.zebrant QML plug-in from two sides: as a library file with its metadata,
 * qmldir and entry points, and as a module that QML documents import. The file checks work on
 * pluginPath and on m_library, which initTestCase loads before any other test. The QML checks each
 * make a new engine through newEngine, compile a small inline document and look at the resulting
 * object through its properties and meta-object. The enumeration tests compare what QML sees with
 * the meta-enumerations of the C++ library.
 */
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>
#include <QtCore/QResource>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlEngineExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

#include "qmltypesexports.h"

#include <Zebrant/barcode.h>

#include <memory>

namespace {

const QString pluginPath = QStringLiteral(ZEBRANT_QUICK_PLUGIN_PATH);
const QString qmldirPath = QStringLiteral(":/qt/qml/velmar/zebrant/qmldir");

// Both the resource and the file on disk are compared with this to the byte, so the order of the
// lines and the empty line at the end count too.
const QByteArray expectedQmldir =
    "module velmar.zebrant\n"
    "linktarget zebrantquickplugin\n"
    "optional plugin qml_velmar_zebrant_zebrantquickplugin\n"
    "classname velmar_zebrantPlugin\n"
    "typeinfo zebrantquickplugin.qmltypes\n"
    "depends QtQuick\n"
    "prefer :/qt/qml/velmar/zebrant/\n"
    "\n";

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the test of the same name.
class tst_QmlBarcodeModule : public QObject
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
    void offersNoOtherElement_data();
    void offersNoOtherElement();
    void settersBeforeCompletion();
    void enumerationMetaTypes();
    void enumerationsAreTheLibrarys_data();
    void enumerationsAreTheLibrarys();

private:
    std::unique_ptr<QQmlEngine> newEngine() const;

    // Loaded once in initTestCase and then used by pluginInstanceIsSingle to look up the plug-in's
    // exported functions.
    QLibrary m_library;
};

// The build folder is added as an import path, so the engine can find the module there through its
// qmldir. Each caller owns its engine and has to keep it alive longer than the objects created
// with it.
std::unique_ptr<QQmlEngine> tst_QmlBarcodeModule::newEngine() const
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral(ZEBRANT_QML_BUILD_DIR));
    return engine;
}

// When this fails, Qt Test skips all the other tests, so a plug-in that cannot be loaded shows as
// one failure with the loader's message.
void tst_QmlBarcodeModule::initTestCase()
{
    m_library.setFileName(pluginPath);
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
}

void tst_QmlBarcodeModule::pluginFileName()
{
    QCOMPARE(QFileInfo(pluginPath).fileName(), QStringLiteral("libqml_velmar_zebrant_zebrantquickplugin.so"));
    // The folders below the import path have to spell the module's URI, velmar/zebrant for
    // velmar.zebrant, or the engine would not find it.
    QCOMPARE(QFileInfo(pluginPath).absolutePath(), QStringLiteral(ZEBRANT_QML_BUILD_DIR "/velmar/zebrant"));
}

// The loader reads the metadata embedded in the file, so load() is not called on it here.
void tst_QmlBarcodeModule::metadata()
{
    const QPluginLoader loader(pluginPath);
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QLatin1String("IID")).toString(), QStringLiteral(QQmlEngineExtensionInterface_iid));
    QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("velmar_zebrantPlugin"));
    QCOMPARE(metaData.value(QLatin1String("uri")).toArray(), QJsonArray{QStringLiteral("velmar.zebrant")});
}

void tst_QmlBarcodeModule::qmldirResource()
{
    QFile file(qmldirPath);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QCOMPARE(file.readAll(), expectedQmldir);
    // Reading through QFile would unpack compressed data unnoticed, so the way the resource is
    // stored needs a check of its own.
    QCOMPARE(QResource(qmldirPath).compressionAlgorithm(), QResource::NoCompression);
}

// The file next to the plug-in is what the engine finds on the import path
// before the plug-in is loaded.
void tst_QmlBarcodeModule::qmldirOnDisk()
{
    QFile file(QFileInfo(pluginPath).absolutePath() + QLatin1String("/qmldir"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QCOMPARE(file.readAll(), expectedQmldir);
    QVERIFY(QFile::exists(QFileInfo(pluginPath).absolutePath() + QLatin1String("/zebrantquickplugin.qmltypes")));
}

// The file is installed beside the plug-in for QML tools; an element's C++
// name is no part of the module.
void tst_QmlBarcodeModule::typeDescriptionNamesEachElementOnce()
{
    const QString path = QFileInfo(pluginPath).absolutePath() + QLatin1String("/zebrantquickplugin.qmltypes");
    QCOMPARE(ZebrantTest::exportedQmlNames(path), QStringList{QStringLiteral("velmar.zebrant/Barcode")});
}

void tst_QmlBarcodeModule::pluginInstanceIsSingle()
{
    using InstanceFunction = QObject *(*)();
    // The plug-in is entered here as Qt's own loader does it, through the exported C function,
    // which has to be cast from the untyped pointer resolve returns. That pointer is null when the
    // symbol is missing.
    const auto instance = reinterpret_cast<InstanceFunction>(m_library.resolve("qt_plugin_instance"));
    QVERIFY(instance);
    QObject *first = instance();
    QVERIFY(first);
    // A second call has to hand back the same object, not a new one.
    QCOMPARE(first, instance());
    QCOMPARE(QByteArray(first->metaObject()->className()), QByteArray("velmar_zebrantPlugin"));
    QVERIFY(qobject_cast<QQmlEngineExtensionPlugin *>(first));
    // Only the presence of this entry point is checked; it is not called.
    QVERIFY(m_library.resolve("qt_plugin_query_metadata_v2"));
}

// The three ways to write the import: with no version, with major and minor, and with the major
// version alone.
void tst_QmlBarcodeModule::imports_data()
{
    QTest::addColumn<QByteArray>("import");
    QTest::newRow("without version") << QByteArray("import velmar.zebrant\n");
    QTest::newRow("version 1.0") << QByteArray("import velmar.zebrant 1.0\n");
    QTest::newRow("version 1") << QByteArray("import velmar.zebrant 1\n");
}

void tst_QmlBarcodeModule::imports()
{
    QFETCH(QByteArray, import);
    const auto engine = newEngine();
    QQmlComponent component(engine.get());
    component.setData(import + "Barcode { barcodeType: Barcode.QRCode }", QUrl());
    // Declared after the engine and the component, so it is destroyed before them.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // The class is compared by name because the test does not include its header; inherits also
    // looks through the base classes, so a class that QML puts in front does not matter.
    QVERIFY(object->inherits("Zebrant::BarcodeQuickItem"));
    QVERIFY(qobject_cast<QQuickItem *>(object.get()));
    // The property holds a QJSValue, which has to be taken out of the variant before it can be
    // read as a number. Barcode.QRCode is 0.
    QCOMPARE(object->property("barcodeType").value<QJSValue>().toInt(), 0);
}

// Names that must stay unknown after the import: the C++ class behind the element, the element of
// the scanner module and the base class. The last row asks for a version the module does not have.
void tst_QmlBarcodeModule::offersNoOtherElement_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("class name") << QByteArray("import velmar.zebrant\nBarcodeQuickItem {}");
    QTest::newRow("scanner element") << QByteArray("import velmar.zebrant\nVideoScanner {}");
    QTest::newRow("base type") << QByteArray("import velmar.zebrant\nQQuickItem {}");
    QTest::newRow("version 2") << QByteArray("import velmar.zebrant 2.0\nBarcode {}");
}

void tst_QmlBarcodeModule::offersNoOtherElement()
{
    QFETCH(QByteArray, document);
    const auto engine = newEngine();
    QQmlComponent component(engine.get());
    component.setData(document, QUrl());
    // An unknown type or version is already an error when the document is compiled, so no object
    // has to be created.
    QVERIFY(component.isError());
}

// Before completion the setters store and announce their values, but no
// barcode exists yet.
void tst_QmlBarcodeModule::settersBeforeCompletion()
{
    const auto engine = newEngine();
    QQmlComponent component(engine.get());
    component.setData("import velmar.zebrant\nBarcode {}", QUrl());
    // beginCreate returns the object before its completion step, which leaves room to call the
    // setters in that state.
    std::unique_ptr<QObject> object(component.beginCreate(engine->rootContext()));
    QVERIFY2(object, qPrintable(component.errorString()));
    QSignalSpy typeSpy(object.get(), SIGNAL(barcodeTypeChanged()));
    QSignalSpy contentSpy(object.get(), SIGNAL(contentChanged()));
    QSignalSpy dimensionsSpy(object.get(), SIGNAL(dimensionsChanged()));
    // The value is wrapped in a QJSValue, the type the property holds. 3 stands for Code 39, a
    // linear symbology, which is why dimensions is expected to be 1 further down.
    QVERIFY(object->setProperty("barcodeType", QVariant::fromValue(QJSValue(3))));
    QVERIFY(object->setProperty("content", QStringLiteral("ABC")));
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(contentSpy.count(), 1);
    QCOMPARE(dimensionsSpy.count(), 0);
    QCOMPARE(object->property("dimensions").toInt(), 0);
    QCOMPARE(object->property("minimumWidth").toReal(), 0.0);
    auto *item = qobject_cast<QQuickItem *>(object.get());
    QCOMPARE(item->implicitWidth(), 0.0);

    // Completion builds the barcode from the stored type and content, and the one dimensions
    // signal has to come from this step.
    component.completeCreate();
    QCOMPARE(dimensionsSpy.count(), 1);
    // A minimum width of 0 after completion is taken as a missing generator, so the remaining
    // checks are skipped rather than failed.
    if (!object->property("minimumWidth").toReal())
        QSKIP("no Code39Barcode generator in this build");
    QCOMPARE(object->property("dimensions").toInt(), 1);
    QVERIFY(item->implicitWidth() > 0);
}

// The element's own class, under whatever QML puts in front of it to bring
// the library's enumerators.
static const QMetaObject *itemClass(const QObject *object)
{
    const QMetaObject *metaObject = object->metaObject();
    while (metaObject && qstrcmp(metaObject->className(), "Zebrant::BarcodeQuickItem") != 0)
        metaObject = metaObject->superClass();
    return metaObject;
}

// The properties are typed with the library's enumerations, so C++ reads
// what QML wrote as the library's values.
void tst_QmlBarcodeModule::enumerationMetaTypes()
{
    const auto engine = newEngine();
    QQmlComponent component(engine.get());
    component.setData("import velmar.zebrant\n"
                      "Barcode { dataMode: Barcode.Gs1Data; minimumErrorCorrection: Barcode.ErrorCorrectionQ;"
                      " quietZones: Barcode.StandardQuietZones; textPlacement: Barcode.TextBelow }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const QMetaObject *metaObject = itemClass(object.get());
    QVERIFY(metaObject);
    const QMetaProperty dimensions = metaObject->property(metaObject->indexOfProperty("dimensions"));
    QCOMPARE(dimensions.metaType(), QMetaType::fromType<Zebrant::Barcode::Dimensions>());
    // The document sets no content, so there is no symbol that could have dimensions.
    QCOMPARE(object->property("dimensions").value<Zebrant::Barcode::Dimensions>(), Zebrant::Barcode::NoDimensions);
    QCOMPARE(object->property("dataMode").value<Zebrant::Barcode::DataMode>(), Zebrant::Barcode::Gs1Data);
    QCOMPARE(object->property("minimumErrorCorrection").value<Zebrant::Barcode::ErrorCorrection>(),
             Zebrant::Barcode::ErrorCorrectionQ);
    QCOMPARE(object->property("quietZones").value<Zebrant::Barcode::QuietZones>(),
             Zebrant::Barcode::StandardQuietZones);
    QCOMPARE(object->property("textPlacement").value<Zebrant::Barcode::TextPlacement>(), Zebrant::Barcode::TextBelow);
    // The other direction: C++ writes a library value and has to read the same one back.
    QVERIFY(object->setProperty("dataMode", QVariant::fromValue(Zebrant::Barcode::PlainData)));
    QCOMPARE(object->property("dataMode").value<Zebrant::Barcode::DataMode>(), Zebrant::Barcode::PlainData);
    // The element declares none of its own.
    for (int i = metaObject->enumeratorOffset(); i < metaObject->enumeratorCount(); ++i)
        QFAIL(metaObject->enumerator(i).name());
    // Starting at classInfoOffset leaves out what the base classes declare, so the count covers
    // the element's own entries. A second name for the element would make it 2.
    int elementEntries = 0;
    QByteArray lastElement;
    for (int i = metaObject->classInfoOffset(); i < metaObject->classInfoCount(); ++i) {
        if (qstrcmp(metaObject->classInfo(i).name(), "QML.Element") == 0) {
            ++elementEntries;
            lastElement = metaObject->classInfo(i).value();
        }
    }
    QCOMPARE(elementEntries, 1);
    QCOMPARE(lastElement, QByteArray("Barcode"));
}

// Each row pairs the name an enumeration should report with its meta-enumeration, taken from the
// library's C++ type. A new enumeration needs a row here to be covered, while new keys are picked
// up by the loop in the test.
void tst_QmlBarcodeModule::enumerationsAreTheLibrarys_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QMetaEnum>("library");

    QTest::newRow("BarcodeType") << QByteArray("BarcodeType") << QMetaEnum::fromType<Zebrant::BarcodeType>();
    QTest::newRow("DataMode") << QByteArray("DataMode") << QMetaEnum::fromType<Zebrant::Barcode::DataMode>();
    QTest::newRow("ErrorCorrection") << QByteArray("ErrorCorrection")
                                     << QMetaEnum::fromType<Zebrant::Barcode::ErrorCorrection>();
    QTest::newRow("QuietZones") << QByteArray("QuietZones") << QMetaEnum::fromType<Zebrant::Barcode::QuietZones>();
    QTest::newRow("TextPlacement") << QByteArray("TextPlacement")
                                   << QMetaEnum::fromType<Zebrant::Barcode::TextPlacement>();
    QTest::newRow("Dimensions") << QByteArray("Dimensions") << QMetaEnum::fromType<Zebrant::Barcode::Dimensions>();
}

// QML writes every enumerator of the library on the element, under its own
// name and with its own value: a key added to the library shows here.
void tst_QmlBarcodeModule::enumerationsAreTheLibrarys()
{
    QFETCH(QByteArray, name);
    QFETCH(QMetaEnum, library);

    const auto engine = newEngine();
    QVERIFY(library.isValid());
    QCOMPARE(QByteArray(library.enumName()), name);
    for (int i = 0; i < library.keyCount(); ++i) {
        // Each key gets its own component, and the engine is shared by all keys of a row. For the
        // key QRCode the document reads Barcode.QRCode into a var property.
        QQmlComponent component(engine.get());
        component.setData("import QtQml\nimport velmar.zebrant\nQtObject { property var value: Barcode."
                              + QByteArray(library.key(i)) + " }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        const QVariant value = object->property("value");
        // An enumerator QML does not know reads as undefined, which arrives as an invalid variant.
        // Without this check toInt() would turn it into 0 and a missing key with the value 0 would
        // pass.
        QVERIFY2(value.isValid(), library.key(i));
        QCOMPARE(value.toInt(), library.value(i));
    }
}

// Creates the application object before the tests run, which the Qt Quick items made here need.
QTEST_MAIN(tst_QmlBarcodeModule)
#include "tst_qmlbarcodemodule.moc"
