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
    ImageScanner {
        id: stills
        formats: Format.DataMatrix
        onFinished: (request, results, errorString) => console.log(request, results.length, errorString)
        onBusyChanged: console.log(busy)
        Component.onCompleted: {
            stills.scan("file:///tmp/photo.jpg", (results, errorString) => console.log(results, errorString))
            stills.cancel()
        }
    }
    VideoOverlay {
        id: overlay
        onTransformChanged: console.log(transform, frameSize, frameRotation, frameMirrored)
        onFrameChanged: console.log(overlay.mapPoint(Qt.point(1, 2)), overlay.mapRect(Qt.rect(0, 0, 1, 1)))
        onVideoOutputChanged: console.log(videoOutput)
    }
    property int allFormats: Format.NoFormat
    property int lastFormat: Format.UPCE
    property var chosenFormats: scanner.formats
}
