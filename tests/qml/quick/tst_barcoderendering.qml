import QtQuick
import QtTest
import velmar.zebrant
import ZebrantTest

TestCase {
    id: testCase
    name: "BarcodeRendering"
    width: 800
    height: 600
    when: windowShown

    Component {
        id: barcodeComponent
        Barcode {}
    }

    function requireGenerator(type) {
        if (!ZebrantTest.isAvailable(type))
            skip("no " + ZebrantTest.generatorName(type) + " generator in this build")
    }

    function grab(item) {
        waitForRendering(item)
        var picture = null
        verify(item.grabToImage(function(result) { picture = result.image }))
        tryVerify(function() { return picture !== null })
        return picture
    }

    function symbologies() {
        return [
            { tag: "QRCode", type: Barcode.QRCode, content: "https://zebrant.example/qml", decoded: "https://zebrant.example/qml" },
            { tag: "DataMatrix", type: Barcode.DataMatrix, content: "Zebrant Data Matrix", decoded: "Zebrant Data Matrix" },
            { tag: "Aztec", type: Barcode.Aztec, content: "Zebrant Aztec 123", decoded: "Zebrant Aztec 123" },
            { tag: "Code39", type: Barcode.Code39, content: "ZEBRANT-39", decoded: "ZEBRANT-39" },
            { tag: "Code93", type: Barcode.Code93, content: "Zebrant 93", decoded: "Zebrant 93" },
            { tag: "Code128", type: Barcode.Code128, content: "Zebrant-128", decoded: "Zebrant-128" },
            { tag: "PDF417", type: Barcode.PDF417, content: "Zebrant PDF417", decoded: "Zebrant PDF417" },
            { tag: "EAN13", type: Barcode.EAN13, content: "400638133393", decoded: "4006381333931" },
        ]
    }

    function test_implicitSizeDecodes_data() {
        return symbologies()
    }

    function test_implicitSizeDecodes(data) {
        requireGenerator(data.type)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: data.type, content: data.content })
        item.width = item.implicitWidth
        item.height = item.implicitHeight
        compare(ZebrantTest.decode(grab(item), data.type), data.decoded)
    }

    function test_largerItemDecodes_data() {
        return symbologies()
    }

    // The symbol is centred in an item larger than it, in whole pixels per module.
    function test_largerItemDecodes(data) {
        requireGenerator(data.type)
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: data.type, content: data.content, width: 517, height: 333 })
        var picture = grab(item)
        compare(ZebrantTest.decode(picture, data.type), data.decoded)
    }

    function test_colouredDecodes_data() {
        return symbologies()
    }

    function test_colouredDecodes(data) {
        requireGenerator(data.type)
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: data.type, content: data.content,
                                           foregroundColor: "darkblue", backgroundColor: "lightyellow" })
        item.width = item.implicitWidth
        item.height = item.implicitHeight
        var picture = grab(item)
        verify(ZebrantTest.containsColor(picture, Qt.color("lightyellow")))
        verify(ZebrantTest.containsColor(picture, Qt.color("darkblue")))
        verify(!ZebrantTest.containsColor(picture, Qt.color("black")))
        verify(!ZebrantTest.containsColor(picture, Qt.color("white")))
        compare(ZebrantTest.decode(picture, data.type), data.decoded)
    }

    function test_byteContentDecodes() {
        requireGenerator(Barcode.Code39)
        var bytes = new Uint8Array([0x5a, 0x2d, 0x33, 0x39]).buffer
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: bytes })
        item.width = item.implicitWidth
        item.height = item.implicitHeight
        compare(ZebrantTest.decode(grab(item), Barcode.Code39), "Z-39")
    }

    function test_oneDimensionFillsHeight_data() {
        return [
            { tag: "Code39 at 20", type: Barcode.Code39, height: 20 },
            { tag: "Code39 at 137", type: Barcode.Code39, height: 137 },
            { tag: "Code128 at 91", type: Barcode.Code128, height: 91 },
        ]
    }

    function test_oneDimensionFillsHeight(data) {
        requireGenerator(data.type)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: data.type, content: "ABC123" })
        item.width = item.implicitWidth
        item.height = data.height
        var picture = grab(item)
        compare(ZebrantTest.imageSize(picture), Qt.size(item.width, data.height))
        verify(ZebrantTest.rowsAlike(picture))
        verify(!ZebrantTest.isBlank(picture))
    }

    function test_narrowerThanSymbol_data() {
        return [
            { tag: "Code39", type: Barcode.Code39, content: "ZEBRANT" },
            { tag: "QRCode", type: Barcode.QRCode, content: "ZEBRANT" },
            { tag: "EAN13", type: Barcode.EAN13, content: "400638133393" },
        ]
    }

    // The symbol is drawn at one pixel per module from the item's left edge
    // and reaches beyond its right edge.
    function test_narrowerThanSymbol(data) {
        requireGenerator(data.type)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: data.type, content: data.content })
        item.width = Math.floor(item.minimumWidth / 2)
        item.height = item.dimensions === Barcode.OneDimension ? 30 : item.minimumHeight
        verify(ZebrantTest.showsModulesFromTopLeft(grab(item), data.type, data.content))
    }

    function test_unencodableDrawsNothing() {
        requireGenerator(Barcode.EAN13)
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.EAN13, content: "letters", width: 120, height: 60 })
        verify(ZebrantTest.isBlank(grab(item)))
    }
}
