import QtQuick
import QtTest
import velmar.zebrant
import ZebrantTest

// The human-readable text the element draws under the bars when asked.
TestCase {
    id: testCase
    name: "BarcodeText"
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

    function atImplicitSize(properties) {
        var item = createTemporaryObject(barcodeComponent, testCase, properties)
        item.width = Qt.binding(function() { return item.implicitWidth })
        item.height = Qt.binding(function() { return item.implicitHeight })
        return item
    }

    function test_textBelowTheBars_data() {
        return [
            { tag: "EAN13", type: Barcode.EAN13, content: "400638133393", decoded: "4006381333931" },
            { tag: "UPCA", type: Barcode.UPCA, content: "03600029145", decoded: "036000291452" },
            { tag: "EAN8", type: Barcode.EAN8, content: "9638507", decoded: "96385074" },
            { tag: "Code128", type: Barcode.Code128, content: "Zebrant-128", decoded: "Zebrant-128" },
            { tag: "Code39", type: Barcode.Code39, content: "ZEBRANT-39", decoded: "ZEBRANT-39" },
        ]
    }

    // The implicit size grows by the text band only; the bars keep their
    // height above it, the text is drawn below them, and the symbol decodes.
    function test_textBelowTheBars(data) {
        requireGenerator(data.type)
        var properties = { barcodeType: data.type, content: data.content,
                           quietZones: Barcode.StandardQuietZones }
        var plain = atImplicitSize(properties)
        properties.textPlacement = Barcode.TextBelow
        var texted = atImplicitSize(properties)
        compare(texted.implicitWidth, plain.implicitWidth)
        verify(texted.implicitHeight > plain.implicitHeight, texted.implicitHeight + " " + plain.implicitHeight)

        var picture = grab(texted)
        compare(ZebrantTest.decode(picture, data.type), data.decoded)
        // The grab may be in device pixels: the bars' share of its height.
        var pictureHeight = ZebrantTest.imageSize(picture).height
        var barRows = Math.floor(pictureHeight * plain.implicitHeight / texted.implicitHeight)
        verify(ZebrantTest.rowsDifferFrom(picture, barRows), barRows + " of " + pictureHeight)
        verify(!ZebrantTest.rowsDifferFrom(grab(plain), 0))
    }

    // Off by default; turning it on and off again gives the same picture.
    function test_offChangesNothing() {
        var properties = { barcodeType: Barcode.EAN13, content: "400638133393" }
        var plain = atImplicitSize(properties)
        compare(plain.textPlacement, Barcode.NoText)
        var toggled = atImplicitSize(properties)
        var before = toggled.implicitHeight
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"textPlacementChanged\" }", testCase)
        spy.target = toggled
        toggled.textPlacement = Barcode.TextBelow
        verify(toggled.implicitHeight > before)
        toggled.textPlacement = Barcode.TextBelow
        compare(spy.count, 1)
        toggled.textPlacement = Barcode.NoText
        compare(spy.count, 2)
        compare(toggled.implicitHeight, before)
        verify(ZebrantTest.sameImage(grab(toggled), grab(plain)))
    }

    // A matrix symbol carries no text: nothing changes.
    function test_matrixSymbolsPassOver() {
        var plain = atImplicitSize({ barcodeType: Barcode.QRCode, content: "Zebrant" })
        var texted = atImplicitSize({ barcodeType: Barcode.QRCode, content: "Zebrant", textPlacement: Barcode.TextBelow })
        compare(texted.implicitWidth, plain.implicitWidth)
        compare(texted.implicitHeight, plain.implicitHeight)
        verify(ZebrantTest.sameImage(grab(texted), grab(plain)))
    }

    // In an item too low for the text the bars are drawn alone.
    function test_tooLowForTheText() {
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.Code128, content: "Zebrant-128",
                                           textPlacement: Barcode.TextBelow, width: 300, height: 8 })
        var picture = grab(item)
        verify(!ZebrantTest.rowsDifferFrom(picture, 0))
        compare(ZebrantTest.decode(picture, Barcode.Code128), "Zebrant-128")
    }
}
