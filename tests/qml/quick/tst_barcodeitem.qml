import QtQuick
import QtTest
import velmar.zebrant
import ZebrantTest

TestCase {
    id: testCase
    name: "BarcodeItem"
    width: 400
    height: 400
    when: windowShown

    Component {
        id: barcodeComponent
        Barcode {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function requireGenerator(type) {
        if (!ZebrantTest.isAvailable(type))
            skip("no " + ZebrantTest.generatorName(type) + " generator in this build")
    }

    function grab(item) {
        var picture = null
        verify(item.grabToImage(function(result) { picture = result.image }))
        tryVerify(function() { return picture !== null })
        return picture
    }

    // The preferred size rule of the library, per dimension and screen ratio.
    function expectedImplicitSize(type, modules) {
        var highRatio = ZebrantTest.devicePixelRatio() >= 2
        if (type === Barcode.PDF417)
            return Qt.size(modules.width * (highRatio ? 1 : 2), modules.height * (highRatio ? 1 : 2))
        if (type === Barcode.QRCode || type === Barcode.DataMatrix || type === Barcode.Aztec)
            return Qt.size(modules.width * (highRatio ? 2 : 4), modules.height * (highRatio ? 2 : 4))
        return Qt.size(modules.width * (highRatio ? 1 : 2), Math.max(modules.height, 50))
    }

    // The suite runs at a device pixel ratio of 1 and of 2; the preferred
    // size rule differs between them.
    function test_screenRatio() {
        compare(ZebrantTest.devicePixelRatio(), ZebrantTest.requestedPixelRatio())
    }

    function test_newItem() {
        var item = createTemporaryObject(barcodeComponent, testCase, { width: 50, height: 50 })
        verify(item)
        compare(item.barcodeType, undefined)
        compare(item.content, undefined)
        compare(item.dimensions, Barcode.NoDimensions)
        compare(item.minimumWidth, 0)
        compare(item.minimumHeight, 0)
        compare(item.foregroundColor, Qt.color("black"))
        compare(item.backgroundColor, Qt.color("white"))
        compare(item.implicitWidth, 0)
        compare(item.implicitHeight, 0)
        waitForRendering(item)
        verify(ZebrantTest.isBlank(grab(item)))
    }

    function test_enumerations() {
        compare(Barcode.QRCode, 0)
        compare(Barcode.DataMatrix, 1)
        compare(Barcode.Aztec, 2)
        compare(Barcode.Code39, 3)
        compare(Barcode.Code93, 4)
        compare(Barcode.Code128, 5)
        compare(Barcode.PDF417, 6)
        compare(Barcode.EAN13, 7)
        compare(Barcode.UPCA, 8)
        compare(Barcode.UPCE, 9)
        compare(Barcode.EAN8, 10)
        compare(Barcode.ITF, 11)
        compare(Barcode.Codabar, 12)
        compare(Barcode.PlainData, 0)
        compare(Barcode.Gs1Data, 1)
        compare(Barcode.AutomaticErrorCorrection, 0)
        compare(Barcode.ErrorCorrectionH, 4)
        compare(Barcode.NoDimensions, 0)
        compare(Barcode.OneDimension, 1)
        compare(Barcode.TwoDimensions, 2)
    }

    function test_symbology_data() {
        return [
            { tag: "QRCode", type: Barcode.QRCode, content: "Zebrant QR", dimensions: Barcode.TwoDimensions },
            { tag: "DataMatrix", type: Barcode.DataMatrix, content: "Zebrant DM", dimensions: Barcode.TwoDimensions },
            { tag: "Aztec", type: Barcode.Aztec, content: "Zebrant Aztec", dimensions: Barcode.TwoDimensions },
            { tag: "Code39", type: Barcode.Code39, content: "ZEBRANT-39", dimensions: Barcode.OneDimension },
            { tag: "Code93", type: Barcode.Code93, content: "Zebrant 93", dimensions: Barcode.OneDimension },
            { tag: "Code128", type: Barcode.Code128, content: "Zebrant-128", dimensions: Barcode.OneDimension },
            { tag: "PDF417", type: Barcode.PDF417, content: "Zebrant PDF417", dimensions: Barcode.TwoDimensions },
            { tag: "EAN13", type: Barcode.EAN13, content: "400638133393", dimensions: Barcode.OneDimension },
            { tag: "UPCA", type: Barcode.UPCA, content: "03600029145", dimensions: Barcode.OneDimension },
            { tag: "UPCE", type: Barcode.UPCE, content: "0425261", dimensions: Barcode.OneDimension },
            { tag: "EAN8", type: Barcode.EAN8, content: "9638507", dimensions: Barcode.OneDimension },
            { tag: "ITF", type: Barcode.ITF, content: "0123456789", dimensions: Barcode.OneDimension },
            { tag: "Codabar", type: Barcode.Codabar, content: "A40156B", dimensions: Barcode.OneDimension },
        ]
    }

    function test_symbology(data) {
        requireGenerator(data.type)
        var item = createTemporaryObject(barcodeComponent, testCase)
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item.barcodeType = data.type
        compare(item.dimensions, Barcode.NoDimensions)
        item.content = data.content
        compare(item.barcodeType, data.type)
        compare(item.dimensions, data.dimensions)
        compare(dimensionsSpy.count, 2)

        var modules = ZebrantTest.moduleSize(data.type, data.content)
        verify(modules.width > 0)
        compare(item.minimumWidth, modules.width)
        compare(item.minimumHeight, modules.height)
        var expected = expectedImplicitSize(data.type, modules)
        compare(item.implicitWidth, expected.width)
        compare(item.implicitHeight, expected.height)
    }

    // EAN-13 is 104 modules wide by default and 113 with the GS1 quiet zones.
    function test_quietZones_data() {
        return [
            { tag: "default", properties: {}, zones: Barcode.CompactQuietZones, modules: 104 },
            { tag: "compact", properties: { quietZones: Barcode.CompactQuietZones },
              zones: Barcode.CompactQuietZones, modules: 104 },
            { tag: "standard", properties: { quietZones: Barcode.StandardQuietZones },
              zones: Barcode.StandardQuietZones, modules: 113 },
        ]
    }

    function test_quietZones(data) {
        requireGenerator(Barcode.EAN13)
        var properties = { barcodeType: Barcode.EAN13, content: "400638133393" }
        for (var name in data.properties)
            properties[name] = data.properties[name]
        var item = createTemporaryObject(barcodeComponent, testCase, properties)
        compare(item.quietZones, data.zones)
        compare(item.minimumWidth, data.modules)
        compare(item.implicitWidth, expectedImplicitSize(Barcode.EAN13, Qt.size(data.modules, 1)).width)
        compare(item.implicitHeight, 50)
    }

    function test_quietZonesChangeRedraws() {
        requireGenerator(Barcode.EAN13)
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.EAN13, content: "400638133393" })
        var spy = spyOn(item, "quietZonesChanged")
        item.quietZones = Barcode.StandardQuietZones
        compare(spy.count, 1)
        compare(item.minimumWidth, 113)
        item.quietZones = Barcode.StandardQuietZones
        compare(spy.count, 1)
        item.quietZones = Barcode.CompactQuietZones
        compare(spy.count, 2)
        compare(item.minimumWidth, 104)
    }

    function test_sameTypeTwice() {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { content: "ABC" })
        var typeSpy = spyOn(item, "barcodeTypeChanged")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item.barcodeType = Barcode.Code39
        item.barcodeType = Barcode.Code39
        compare(typeSpy.count, 1)
        compare(dimensionsSpy.count, 1)
        compare(item.dimensions, Barcode.OneDimension)
    }

    function test_otherValidType_data() {
        return [
            { tag: "Code39 to QRCode", from: Barcode.Code39, to: Barcode.QRCode, dimensions: Barcode.TwoDimensions },
            { tag: "Code39 to Code128", from: Barcode.Code39, to: Barcode.Code128, dimensions: Barcode.OneDimension },
            { tag: "QRCode to Code39", from: Barcode.QRCode, to: Barcode.Code39, dimensions: Barcode.OneDimension },
        ]
    }

    function test_otherValidType(data) {
        requireGenerator(data.from)
        requireGenerator(data.to)
        var item = createTemporaryObject(barcodeComponent, testCase, { content: "123", barcodeType: data.from })
        var typeSpy = spyOn(item, "barcodeTypeChanged")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item.barcodeType = data.to
        compare(typeSpy.count, 1)
        compare(dimensionsSpy.count, 1)
        compare(item.barcodeType, data.to)
        compare(item.dimensions, data.dimensions)
        var modules = ZebrantTest.moduleSize(data.to, "123")
        compare(item.minimumWidth, modules.width)
        compare(item.minimumHeight, modules.height)
    }

    function test_clearType_data() {
        return [
            { tag: "undefined", value: undefined },
            { tag: "null", value: null },
            { tag: "string", value: "Code39" },
            { tag: "object", value: ({ type: 3 }) },
        ]
    }

    function test_clearType(data) {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { content: "ABC", barcodeType: Barcode.Code39 })
        compare(item.dimensions, Barcode.OneDimension)
        var typeSpy = spyOn(item, "barcodeTypeChanged")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item.barcodeType = data.value
        compare(typeSpy.count, 1)
        compare(dimensionsSpy.count, 1)
        compare(item.barcodeType, undefined)
        compare(item.dimensions, Barcode.NoDimensions)
        compare(item.minimumWidth, 0)
        compare(item.minimumHeight, 0)

        item.barcodeType = undefined
        item.barcodeType = data.value
        compare(typeSpy.count, 1)
        compare(dimensionsSpy.count, 1)
    }

    function test_unknownTypeNumber_data() {
        return [
            { tag: "42 with content", content: "ABC" },
            { tag: "42 with empty content", content: "" },
            { tag: "42 without content", content: undefined },
        ]
    }

    // A number that names no symbology reads back as given and leaves no
    // barcode; the dimensions change is announced even with content, since
    // the earlier barcode is gone.
    function test_unknownTypeNumber(data) {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: data.content })
        var typeSpy = spyOn(item, "barcodeTypeChanged")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item.barcodeType = 42
        compare(item.barcodeType, 42)
        compare(typeSpy.count, 1)
        compare(dimensionsSpy.count, 1)
        compare(item.dimensions, Barcode.NoDimensions)
        compare(item.minimumWidth, 0)
        compare(item.minimumHeight, 0)
        item.barcodeType = 42
        compare(typeSpy.count, 1)
    }

    function test_unknownTypeNumberClearsPicture() {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: "ABC" })
        item.width = item.implicitWidth
        item.height = item.implicitHeight
        waitForRendering(item)
        verify(!ZebrantTest.isBlank(grab(item)))
        item.barcodeType = 42
        waitForRendering(item)
        verify(ZebrantTest.isBlank(grab(item)))
    }

    function test_fractionalTypeNumber() {
        var item = createTemporaryObject(barcodeComponent, testCase)
        item.barcodeType = 2.9
        compare(item.barcodeType, Barcode.Aztec)
        var typeSpy = spyOn(item, "barcodeTypeChanged")
        item.barcodeType = 2.1
        compare(typeSpy.count, 0)
    }

    function test_emptyContent_data() {
        return [
            { tag: "empty text", value: "" },
            { tag: "empty bytes", value: new ArrayBuffer(0) },
            { tag: "number", value: 42 },
            { tag: "list", value: ["ABC"] },
            { tag: "undefined", value: undefined },
        ]
    }

    function test_emptyContent(data) {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: "ABC" })
        compare(item.dimensions, Barcode.OneDimension)
        var implicitWidth = item.implicitWidth
        var implicitHeight = item.implicitHeight
        verify(implicitWidth > 0)
        var contentSpy = spyOn(item, "contentChanged")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        var minimumWidthSpy = spyOn(item, "implicitWidthChanged")
        item.content = data.value
        compare(contentSpy.count, 1)
        compare(dimensionsSpy.count, 1)
        compare(item.dimensions, Barcode.NoDimensions)
        compare(item.minimumWidth, 0)
        compare(item.minimumHeight, 0)
        // The implicit size stays, but bindings on minimumWidth still learn
        // that it dropped to zero.
        compare(item.implicitWidth, implicitWidth)
        compare(item.implicitHeight, implicitHeight)
        compare(minimumWidthSpy.count, 1)
    }

    function test_byteContent() {
        requireGenerator(Barcode.Code39)
        var bytes = new Uint8Array([0x41, 0x42, 0x43]).buffer
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: bytes })
        compare(item.dimensions, Barcode.OneDimension)
        compare(item.minimumWidth, ZebrantTest.moduleSize(Barcode.Code39, "ABC").width)
    }

    function test_sameContentTwice() {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39 })
        var contentSpy = spyOn(item, "contentChanged")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item.content = "ABC"
        item.content = "ABC"
        compare(contentSpy.count, 1)
        compare(dimensionsSpy.count, 1)
    }

    function test_contentChangeKeepsType() {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: "A" })
        var shortWidth = item.minimumWidth
        var implicitSpy = spyOn(item, "implicitWidthChanged")
        item.content = "ABCDEF"
        verify(item.minimumWidth > shortWidth)
        compare(item.minimumWidth, ZebrantTest.moduleSize(Barcode.Code39, "ABCDEF").width)
        compare(item.implicitWidth, expectedImplicitSize(Barcode.Code39, ZebrantTest.moduleSize(Barcode.Code39, "ABCDEF")).width)
        compare(implicitSpy.count, 1)
    }

    function test_colourToCurrentValue_data() {
        return [
            { tag: "foreground", property: "foregroundColor", value: "black" },
            { tag: "background", property: "backgroundColor", value: "white" },
            { tag: "foreground by hex", property: "foregroundColor", value: "#000000" },
        ]
    }

    function test_colourToCurrentValue(data) {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: "ABC" })
        var colourSpy = spyOn(item, data.property + "Changed")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item[data.property] = data.value
        compare(colourSpy.count, 0)
        compare(dimensionsSpy.count, 0)
    }

    function test_colourChange_data() {
        return [
            { tag: "foreground", property: "foregroundColor", value: "darkblue" },
            { tag: "background", property: "backgroundColor", value: "yellow" },
        ]
    }

    function test_colourChange(data) {
        requireGenerator(Barcode.Code39)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.Code39, content: "ABC" })
        var colourSpy = spyOn(item, data.property + "Changed")
        var dimensionsSpy = spyOn(item, "dimensionsChanged")
        item[data.property] = data.value
        compare(colourSpy.count, 1)
        compare(dimensionsSpy.count, 1)
        compare(item[data.property], Qt.color(data.value))
        compare(item.dimensions, Barcode.OneDimension)
        item.width = item.implicitWidth
        item.height = item.implicitHeight
        waitForRendering(item)
        verify(ZebrantTest.containsColor(grab(item), Qt.color(data.value)))
    }

    function test_unencodableContent() {
        requireGenerator(Barcode.EAN13)
        var item = createTemporaryObject(barcodeComponent, testCase, { barcodeType: Barcode.EAN13, content: "not digits" })
        compare(item.dimensions, Barcode.OneDimension)
        compare(item.minimumWidth, 0)
        compare(item.minimumHeight, 0)
        compare(item.implicitWidth, 0)
        compare(item.implicitHeight, 50)
    }
}
