// The camera's picture with the latest code found in it.
// Run: qmlrunner camerascanner.qml
import QtQuick
import QtQuick.Controls
import QtMultimedia
import velmar.zebrant.scanner

ApplicationWindow {
    width: 640
    height: 480
    visible: true
    title: "Camera scanner"

    MediaDevices { id: devices }
    CaptureSession {
        camera: Camera { cameraDevice: devices.defaultVideoInput; active: devices.videoInputs.length > 0 }
        videoOutput: output
    }
    VideoOutput {
        id: output
        anchors.fill: parent
    }
    VideoScanner {
        id: scanner
        videoSink: output.videoSink
        formats: Format.QRCode | Format.EAN13 // Format.NoFormat: every format
        onResultContentChanged: (scanResult) => {
            if (scanResult.hasContent)
                console.log(scanResult.humanReadableText)
        }
    }
    Label {
        anchors.bottom: parent.bottom
        width: parent.width
        padding: 8
        background: Rectangle { color: "#c0ffffff" }
        text: devices.videoInputs.length === 0 ? "No camera found"
            : scanner.result.hasContent ? scanner.result.humanReadableText : "Show me a QR Code or an EAN-13"
    }
}
