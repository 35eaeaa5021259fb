import QtQuick
import velmar.zebrant.scanner 1.0

// Uses the element's properties and signals and the formats, so that the
// linter checks them against the module's type description. The video sink
// stays out: Qt Multimedia 6.4 describes no QVideoSink type to the linter.
Item {
    VideoScanner {
        id: scanner
        formats: Format.QRCode | Format.EAN13
        onResultChanged: (scanResult) => console.log(scanResult)
        onResultContentChanged: (scanResult) => console.log(scanResult)
        onFormatsChanged: console.log(formats === Format.NoFormat)
        holdTime: 800
        active: true
        onActiveChanged: console.log(active, holdTime)
    }
    property int allFormats: Format.NoFormat
    property int lastFormat: Format.UPCE
    property var chosenFormats: scanner.formats
}
