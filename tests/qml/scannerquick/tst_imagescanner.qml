import QtQuick
import QtTest
import velmar.zebrant
import velmar.zebrant.scanner

// Still pictures scanned from QML: a file, a grabbed item, an image; the
// answer by signal and by callback; the reason when there is nothing to read.
TestCase {
    id: testCase
    name: "ImageScanner"
    width: 400
    height: 400
    when: windowShown

    Component {
        id: scannerComponent
        ImageScanner {}
    }

    Component {
        id: barcodeComponent
        Barcode {
            width: implicitWidth
            height: implicitHeight
        }
    }

    Component {
        id: cardComponent
        Rectangle {
            property alias symbol: cardSymbol
            width: 200
            height: 200
            color: "white"
            Barcode {
                id: cardSymbol
                anchors.centerIn: parent
                width: 120
                height: 120
            }
        }
    }

    SignalSpy {
        id: finishedSpy
        signalName: "finished"
    }

    function newScanner(properties) {
        var scanner = createTemporaryObject(scannerComponent, testCase, properties || {})
        finishedSpy.clear()
        finishedSpy.target = scanner
        return scanner
    }

    function savedSymbol(type, content, name) {
        var symbol = createTemporaryObject(barcodeComponent, testCase, { barcodeType: type, content: content })
        var path = scratchFolder + "/" + name
        verify(symbol.saveToFile(path))
        return path
    }

    // The grab result lives only while its callback runs.
    function scanGrab(item, scanner, asImage) {
        waitForRendering(item)
        var ratio = 0
        verify(item.grabToImage(function(result) {
            ratio = result.image.devicePixelRatio || 1
            scanner.scan(asImage ? result.image : result)
        }))
        tryVerify(function() { return ratio > 0 })
        return ratio
    }

    function test_fileIsScanned_data() {
        return [
            { tag: "path", url: false },
            { tag: "file URL", url: true },
        ]
    }

    function test_fileIsScanned(data) {
        var path = savedSymbol(Barcode.QRCode, "still picture", "still-" + data.tag.replace(/ /g, "-") + ".png")
        var scanner = newScanner()
        var answer = null
        var request = scanner.scan(data.url ? "file://" + path : path,
                                   function(results, errorString) { answer = { results: results, errorString: errorString } })
        verify(request > 0)
        compare(scanner.busy, true)
        tryVerify(function() { return answer !== null }, 20000)
        compare(answer.errorString, "")
        compare(answer.results.length, 1)
        compare(answer.results[0].text, "still picture")
        compare(answer.results[0].format, Format.QRCode)
        compare(finishedSpy.count, 1)
        compare(finishedSpy.signalArguments[0][0], request)
        compare(scanner.busy, false)
    }

    function test_grabbedItemIsScanned_data() {
        return [
            { tag: "grab result", image: false },
            { tag: "its image", image: true },
        ]
    }

    function test_grabbedItemIsScanned(data) {
        var card = createTemporaryObject(cardComponent, testCase)
        card.symbol.barcodeType = Barcode.DataMatrix
        card.symbol.content = "grabbed"
        var scanner = newScanner({ formats: Format.DataMatrix })
        var ratio = scanGrab(card, scanner, data.image)
        finishedSpy.wait(20000)
        var results = finishedSpy.signalArguments[0][1]
        compare(finishedSpy.signalArguments[0][2], "")
        compare(results.length, 1)
        compare(results[0].text, "grabbed")
        // In the grabbed picture's pixels, where the symbol is on the card.
        var box = results[0].boundingRect
        verify(box.x >= 40 * ratio - 2 && box.x + box.width <= 160 * ratio + 2, JSON.stringify(box))
    }

    function test_formatsRestrictTheScan() {
        var path = savedSymbol(Barcode.QRCode, "not wanted", "restricted.png")
        var scanner = newScanner({ formats: Format.EAN13 })
        scanner.scan(path)
        finishedSpy.wait(20000)
        compare(finishedSpy.signalArguments[0][1].length, 0)
        compare(finishedSpy.signalArguments[0][2], "")
    }

    function test_givesTheReason_data() {
        return [
            { tag: "missing file", source: scratchFolder + "/missing.png" },
            { tag: "not a picture source", source: 42 },
            { tag: "empty URL", source: "" },
        ]
    }

    function test_givesTheReason(data) {
        var scanner = newScanner()
        var reason = null
        scanner.scan(data.source, function(results, errorString) {
            compare(results.length, 0)
            reason = errorString
        })
        tryVerify(function() { return reason !== null }, 20000)
        verify(reason.length > 0, reason)
        compare(finishedSpy.count, 1)
        compare(scanner.busy, false)
    }

    function test_cancelledScanSaysSo() {
        var path = savedSymbol(Barcode.QRCode, "cancelled", "cancelled.png")
        var scanner = newScanner()
        scanner.scan(path)
        scanner.cancel()
        finishedSpy.wait(20000)
        // Either the scan ended before the cancellation reached it, or it
        // was cancelled and says so.
        var results = finishedSpy.signalArguments[0][1]
        var reason = finishedSpy.signalArguments[0][2]
        verify(results.length === 1 || reason.length > 0)
        // Scans begun afterwards run as usual.
        scanner.scan(path)
        tryCompare(finishedSpy, "count", 2, 20000)
        compare(finishedSpy.signalArguments[1][1].length, 1)
    }
}
