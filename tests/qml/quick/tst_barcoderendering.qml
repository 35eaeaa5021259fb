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
            { tag: "UPCA", type: Barcode.UPCA, content: "03600029145", decoded: "036000291452" },
            { tag: "UPCE", type: Barcode.UPCE, content: "0425261", decoded: "04252614" },
            { tag: "EAN8", type: Barcode.EAN8, content: "9638507", decoded: "96385074" },
            { tag: "ITF", type: Barcode.ITF, content: "0123456789", decoded: "0123456789" },
            { tag: "Codabar", type: Barcode.Codabar, content: "A40156B", decoded: "40156" },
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

    function test_symbolOptionsDecode_data() {
        return [
            { tag: "GS1-128", properties: { barcodeType: Barcode.Code128, dataMode: Barcode.Gs1Data,
                                            content: "(01)09501101530003(10)AB" }, decoded: "010950110153000310AB" },
            { tag: "GS1 Data Matrix", properties: { barcodeType: Barcode.DataMatrix, dataMode: Barcode.Gs1Data,
                                                    content: "(10)AB(17)261231" }, decoded: "10AB\u001d17261231" },
            { tag: "ITF-14 with bearer bars", properties: { barcodeType: Barcode.ITF, bearerBars: true,
                                                            content: "1540014128876" }, decoded: "15400141288763" },
            { tag: "QR Code version 5 at level H", properties: { barcodeType: Barcode.QRCode, symbolVersion: 5,
                                                                 minimumErrorCorrection: Barcode.ErrorCorrectionH,
                                                                 content: "Zebrant" }, decoded: "Zebrant" },
            { tag: "Data Matrix 32x32", properties: { barcodeType: Barcode.DataMatrix, symbolSize: Qt.size(32, 32),
                                                      content: "Zebrant" }, decoded: "Zebrant" },
            { tag: "EAN-13 with standard quiet zones", properties: { barcodeType: Barcode.EAN13,
                                                                     quietZones: Barcode.StandardQuietZones,
                                                                     content: "400638133393" }, decoded: "4006381333931" },
            { tag: "UPC-E with standard quiet zones", properties: { barcodeType: Barcode.UPCE,
                                                                    quietZones: Barcode.StandardQuietZones,
                                                                    content: "0425261" }, decoded: "04252614" },
            { tag: "Aztec at 50 percent", properties: { barcodeType: Barcode.Aztec, errorCorrectionPercent: 50,
                                                        content: "Zebrant" }, decoded: "Zebrant" },
        ]
    }

    function test_symbolOptionsDecode(data) {
        requireGenerator(data.properties.barcodeType)
        var item = createTemporaryObject(barcodeComponent, testCase, data.properties)
        item.width = item.implicitWidth
        item.height = item.implicitHeight
        compare(ZebrantTest.decode(grab(item), data.properties.barcodeType), data.decoded)
    }

    function test_gs1DataThatFailsItsChecksDrawsNothing() {
        requireGenerator(Barcode.Code128)
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.Code128, dataMode: Barcode.Gs1Data,
                                           content: "(01)09501101530008", width: 300, height: 80 })
        verify(ZebrantTest.isBlank(grab(item)))
        item.dataMode = Barcode.PlainData
        verify(!ZebrantTest.isBlank(grab(item)))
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
