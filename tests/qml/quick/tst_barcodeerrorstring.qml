import QtQuick
import QtTest
import velmar.zebrant

TestCase {
    id: testCase
    name: "BarcodeErrorString"
    width: 400
    height: 400

    Component {
        id: barcodeComponent
        Barcode {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_reason_data() {
        return [
            { tag: "EAN-13 too short", type: Barcode.EAN13, content: "12345678901",
              reason: "EAN-13 takes 12 or 13 digits, got 11" },
            { tag: "EAN-13 wrong check digit", type: Barcode.EAN13, content: "4006381333932",
              reason: "EAN-13 check digit 2 is wrong, expected 1" },
            { tag: "QR Code too long", type: Barcode.QRCode, content: "a".repeat(2954),
              reason: "2954 bytes do not fit the largest QR Code symbol at level L (2953 bytes at most)" },
            // Refused before any encoder runs: libqrencode and the PDF417 writer
            // took seconds and gigabytes to find out that such data does not fit.
            { tag: "QR Code ten million digits", type: Barcode.QRCode, content: "7".repeat(10000000),
              reason: "10000000 digits do not fit the largest QR Code symbol at level L (7089 digits at most)" },
            { tag: "PDF417 ten million digits", type: Barcode.PDF417, content: "1".repeat(10000000),
              reason: "10000000 characters do not fit the largest PDF417 symbol at error correction level 2 "
                      + "(30 × 30 codewords, 891 for data: at most 2610 digits, 1782 capital letters or 1065 bytes)" },
            { tag: "valid EAN-13", type: Barcode.EAN13, content: "4006381333931", reason: "" },
            { tag: "no content", type: Barcode.Code128, content: "", reason: "there is no content to encode" },
            { tag: "no type", type: undefined, content: "hello", reason: "no barcodeType is set" },
            { tag: "unknown type", type: 42, content: "hello", reason: "barcodeType 42 names no symbology" },
        ]
    }

    function test_reason(data) {
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: data.type, content: data.content })
        verify(item)
        compare(item.errorString, data.reason)
    }

    function test_changesAreAnnounced() {
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.EAN13, content: "4006381333931" })
        var spy = createTemporaryObject(spyComponent, testCase,
                                        { target: item, signalName: "errorStringChanged" })
        compare(item.errorString, "")
        item.content = "40063813339"
        compare(item.errorString, "EAN-13 takes 12 or 13 digits, got 11")
        compare(spy.count, 1)
        // Another failure with the same reason is not a change.
        item.content = "12345678901"
        compare(spy.count, 1)
        item.content = "400638133393"
        compare(item.errorString, "")
        compare(spy.count, 2)
        item.barcodeType = Barcode.QRCode
        compare(spy.count, 2)
    }

    // The text under the bars comes from the library and follows the symbol.
    function test_humanReadableText() {
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.EAN13, content: "400638133393" })
        var spy = createTemporaryObject(spyComponent, testCase,
                                        { target: item, signalName: "humanReadableTextChanged" })
        compare(item.humanReadableText, "4006381333931")
        item.content = "4006381333931"
        compare(spy.count, 0)
        item.content = "123"
        compare(item.humanReadableText, "")
        compare(spy.count, 1)
        item.barcodeType = Barcode.Code128
        compare(item.humanReadableText, "123")
        compare(spy.count, 2)
    }

    function test_readOnly() {
        var item = createTemporaryObject(barcodeComponent, testCase,
                                         { barcodeType: Barcode.QRCode, content: "hello" })
        var failed = false
        try {
            item.errorString = "set from QML"
        } catch (error) {
            failed = true
        }
        verify(failed)
        compare(item.errorString, "")
    }
}
