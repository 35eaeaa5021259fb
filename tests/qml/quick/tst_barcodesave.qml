import QtQuick
import QtTest
import velmar.zebrant
import ZebrantTest

// Saving the element's symbol to files, at its size on the screen or at a
// module width in millimetres for print; every saved file reads back.
TestCase {
    id: testCase
    name: "BarcodeSave"
    width: 400
    height: 400
    when: windowShown

    Component {
        id: barcodeComponent
        Barcode {}
    }

    function barcodeOf(properties) {
        var item = createTemporaryObject(barcodeComponent, testCase, properties)
        item.width = Qt.binding(function() { return item.implicitWidth })
        item.height = Qt.binding(function() { return item.implicitHeight })
        return item
    }

    function test_savedFileReadsBack_data() {
        return [
            { tag: "QR Code as PNG", type: Barcode.QRCode, content: "saved QR", suffix: "png" },
            { tag: "QR Code as SVG", type: Barcode.QRCode, content: "saved QR", suffix: "svg" },
            { tag: "QR Code as PDF", type: Barcode.QRCode, content: "saved QR", suffix: "pdf" },
            { tag: "Data Matrix as PNG", type: Barcode.DataMatrix, content: "saved DM", suffix: "png" },
            { tag: "Code 128 as SVG", type: Barcode.Code128, content: "SAVED-128", suffix: "svg" },
            { tag: "Code 128 as PDF", type: Barcode.Code128, content: "SAVED-128", suffix: "pdf" },
        ]
    }

    function test_savedFileReadsBack(data) {
        if (!ZebrantTest.canRead(data.suffix))
            skip("no reader of " + data.suffix + " files here")
        var item = barcodeOf({ barcodeType: data.type, content: data.content })
        var path = ZebrantTest.scratchPath("screen-" + data.tag.replace(/ /g, "-") + "." + data.suffix)
        verify(item.saveToFile(path))
        compare(ZebrantTest.decodeFile(path, data.type), data.content)
    }

    function test_printPageIsTheSymbolsSize_data() {
        return [
            { tag: "SVG", suffix: "svg" },
            { tag: "PDF", suffix: "pdf" },
        ]
    }

    // A QR Code of 21 modules and a quiet zone of 4 on each side is 29
    // modules: at 0.5 mm, 14.5 mm square.
    function test_printPageIsTheSymbolsSize(data) {
        if (!ZebrantTest.canRead(data.suffix))
            skip("no reader of " + data.suffix + " files here")
        var item = barcodeOf({ barcodeType: Barcode.QRCode, content: "label", moduleMillimetres: 0.5 })
        var modules = ZebrantTest.moduleSize(Barcode.QRCode, "label")
        var path = ZebrantTest.scratchPath("print." + data.suffix)
        verify(item.saveToFile("file://" + path))
        var page = ZebrantTest.pageMillimetres(path)
        fuzzyCompare(page.width, modules.width * 0.5, 0.001)
        fuzzyCompare(page.height, modules.height * 0.5, 0.001)
        compare(ZebrantTest.decodeFile(path, Barcode.QRCode), "label")
    }

    function test_moduleSnappedToPrinterDots_data() {
        return [
            { tag: "203 dpi", dpi: 203, dots: 3 },
            { tag: "300 dpi", dpi: 300, dots: 4 },
        ]
    }

    // 0.33 mm is 2.64 dots at 203 dpi and 3.90 at 300: the picture takes 3
    // and 4 dots a module, and the bars their height in millimetres.
    function test_moduleSnappedToPrinterDots(data) {
        var item = barcodeOf({ barcodeType: Barcode.Code128, content: "DOTS-1",
                               moduleMillimetres: 0.33, barHeightMillimetres: 10 })
        var modules = ZebrantTest.moduleSize(Barcode.Code128, "DOTS-1").width
        var path = ZebrantTest.scratchPath("dots-" + data.dpi + ".png")
        verify(item.saveToFile(path, data.dpi))
        var size = ZebrantTest.pictureSize(path)
        compare(size.width, modules * data.dots)
        var barDots = Math.round(10 / (data.dots * 25.4 / data.dpi)) * data.dots
        verify(Math.abs(size.height - barDots) <= data.dots, size.height + " " + barDots)
        fuzzyCompare(ZebrantTest.pictureDotsPerInch(path), data.dpi, 0.5)
        compare(ZebrantTest.decodeFile(path, Barcode.Code128), "DOTS-1")

        var svg = ZebrantTest.scratchPath("dots-" + data.dpi + ".svg")
        verify(item.saveToFile(svg, data.dpi))
        fuzzyCompare(ZebrantTest.pageMillimetres(svg).width, modules * data.dots * 25.4 / data.dpi, 0.001)
    }

    function test_refusesWhatItCannotSave_data() {
        return [
            { tag: "no content", content: "", file: "empty.png" },
            { tag: "unknown format", content: "x", file: "symbol.unknown" },
            { tag: "remote file", content: "x", file: "https://example.org/symbol.png" },
        ]
    }

    function test_refusesWhatItCannotSave(data) {
        var item = barcodeOf({ barcodeType: Barcode.QRCode, content: data.content })
        var file = data.file.indexOf(":") > 0 ? data.file : ZebrantTest.scratchPath(data.file)
        ignoreWarning(new RegExp("cannot save to"))
        verify(!item.saveToFile(file))
    }

    function test_refusesAPictureTooLarge() {
        var item = barcodeOf({ barcodeType: Barcode.QRCode, content: "x", moduleMillimetres: 1000 })
        ignoreWarning(new RegExp("larger than can be saved"))
        ignoreWarning(new RegExp("cannot save to"))
        verify(!item.saveToFile(ZebrantTest.scratchPath("huge.png"), 300))
    }

    function test_millimetresRefuseNonsense() {
        var item = barcodeOf({ barcodeType: Barcode.Code128, content: "x" })
        item.moduleMillimetres = -1
        compare(item.moduleMillimetres, 0)
        item.moduleMillimetres = 0.25
        compare(item.moduleMillimetres, 0.25)
        item.barHeightMillimetres = NaN
        compare(item.barHeightMillimetres, 0)
    }
}
