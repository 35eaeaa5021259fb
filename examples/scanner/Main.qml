import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import velmar.zebrant.scanner

// The camera preview, or a video file, with every code the scanner reads in
// it outlined, the last one's content shown underneath and every code in view
// listed.
ApplicationWindow {
    id: window
    width: 960
    height: 640
    visible: true
    title: qsTr("Zebrant scanner")
    color: "#f4f4f4"

    // Set by the application for --file; empty means the camera.
    property url videoFile
    readonly property bool playsFile: String(videoFile) !== ""
    // The camera, once the loader has made one.
    readonly property Camera camera: cameraLoader.item as Camera
    // Set by the application for --file without --screenshot: the run ends
    // with the video.
    property bool quitWhenVideoEnds: false

    // The content last read; it stays when the code leaves the picture.
    property var lastResult: null

    // What the panel says before anything was read, and the header says too.
    readonly property string sourceState: playsFile ? ""
        : !camera ? qsTr("No camera found: to scan a video file instead, run scanner --file VIDEO")
        : camera.errorString !== "" ? qsTr("Camera error: %1").arg(camera.errorString)
        : ""

    readonly property var formatChoices: [
        { name: qsTr("All formats"), value: Format.NoFormat },
        { name: qsTr("QR Code"), value: Format.QRCode },
        { name: qsTr("Code 128"), value: Format.Code128 },
        { name: qsTr("EAN-13 and UPC-A"), value: Format.EAN13 | Format.UPCA },
        { name: qsTr("2-D codes"), value: Format.Aztec | Format.DataMatrix | Format.PDF417 | Format.QRCode },
    ]

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 10

            Label {
                Layout.fillWidth: true
                text: window.playsFile ? qsTr("Video: %1").arg(String(window.videoFile).split("/").pop())
                    : window.sourceState !== "" ? window.sourceState
                    : qsTr("Camera: %1").arg(window.camera.cameraDevice.description)
                elide: Text.ElideMiddle
            }
            Label { text: qsTr("Look for") }
            ComboBox {
                id: formatBox
                objectName: "formatBox"
                model: window.formatChoices
                textRole: "name"
                valueRole: "value"
                implicitContentWidthPolicy: ComboBox.WidestText
            }
        }
    }

    CaptureSession {
        camera: window.playsFile ? null : window.camera
        videoOutput: window.playsFile ? null : videoOutput
    }

    MediaDevices {
        id: devices
    }

    // Only created without a video file, so that a file run never opens a device.
    Loader {
        id: cameraLoader
        active: !window.playsFile && devices.videoInputs.length > 0
        sourceComponent: Camera {
            active: true
        }
        // Bound from here: a component reaches no objects outside it.
        onLoaded: window.camera.cameraDevice = Qt.binding(() => devices.defaultVideoInput)
    }

    MediaPlayer {
        id: player
        source: window.videoFile
        videoOutput: window.playsFile ? videoOutput : null
        Component.onCompleted: if (window.playsFile) play()
        onPlaybackStateChanged: {
            if (playbackState === MediaPlayer.StoppedState && window.quitWhenVideoEnds)
                Qt.quit()
        }
    }

    VideoScanner {
        id: scanner
        objectName: "scanner"
        videoSink: videoOutput.videoSink
        formats: formatBox.currentValue ?? Format.NoFormat
        onResultContentChanged: (scanResult) => {
            if (scanResult.hasContent)
                window.lastResult = scanResult
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "#202020"

            VideoOutput {
                id: videoOutput
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectFit

                // Results are in the frame's own pixels; the overlay knows
                // how the output shows the frame: its fill mode, the part
                // of the frame it shows, its turn and mirroring.
                VideoOverlay {
                    id: overlay
                    videoOutput: videoOutput
                }

                Repeater {
                    // Each code's corners on the picture: mapped here, where
                    // the overlay is in reach; reading its transform makes
                    // the binding follow the output's changes.
                    model: overlay.frameSize.width > 0
                           ? (overlay.transform, window.outlinesOnPicture(scanner.results))
                           : []
                    delegate: Rectangle {
                        objectName: "outline"
                        required property var modelData
                        // The whole symbol's corners, from its top left
                        // clockwise (for a linear code, up and down its bars).
                        readonly property var corners: modelData
                        readonly property bool hasCorners: corners.length === 4
                        readonly property point topLeft: hasCorners ? corners[0] : Qt.point(0, 0)
                        readonly property point topRight: hasCorners ? corners[1] : Qt.point(0, 0)
                        readonly property point bottomLeft: hasCorners ? corners[3] : Qt.point(0, 0)
                        readonly property real minimumSide: 16
                        visible: hasCorners
                        // An upright rectangle the size of the symbol, turned
                        // about its centre as the symbol is.
                        width: Math.max(Math.hypot(topRight.x - topLeft.x, topRight.y - topLeft.y), minimumSide)
                        height: Math.max(Math.hypot(bottomLeft.x - topLeft.x, bottomLeft.y - topLeft.y), minimumSide)
                        x: (hasCorners ? corners.reduce((sum, p) => sum + p.x, 0) / 4 : 0) - width / 2
                        y: (hasCorners ? corners.reduce((sum, p) => sum + p.y, 0) / 4 : 0) - height / 2
                        rotation: Math.atan2(topRight.y - topLeft.y, topRight.x - topLeft.x) * 180 / Math.PI
                        color: "transparent"
                        border.color: "#30e030"
                        border.width: 3
                        radius: 2
                    }
                }
            }
        }

        Frame {
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                Label {
                    objectName: "contentLabel"
                    Layout.fillWidth: true
                    font.pixelSize: 22
                    wrapMode: Text.Wrap
                    text: !window.lastResult ? (window.playsFile ? qsTr("Looking for a barcode in the video")
                                                : window.sourceState !== "" ? window.sourceState
                                                : qsTr("Point the camera at a barcode"))
                        : window.describe(window.lastResult)
                }
                Label {
                    Layout.fillWidth: true
                    opacity: 0.7
                    visible: window.lastResult !== null
                    text: window.lastResult ? qsTr("%1, %2").arg(window.lastResult.formatName)
                                                            .arg(scanner.result.hasContent ? qsTr("in view")
                                                                                           : qsTr("out of view"))
                                            : ""
                }
                Label {
                    objectName: "inViewLabel"
                    Layout.fillWidth: true
                    visible: scanner.results.length > 0
                    text: qsTr("%n code(s) in view", "", scanner.results.length)
                }
                Repeater {
                    model: scanner.results
                    delegate: Label {
                        required property var modelData
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: qsTr("%1: %2").arg(modelData.formatName).arg(window.describe(modelData))
                    }
                }
            }
        }
    }

    // The outline of each result, mapped from the frame onto the picture.
    function outlinesOnPicture(results) {
        const outlines = []
        for (let i = 0; i < results.length; ++i)
            outlines.push(overlay.mapPolygon(results[i].outline))
        return outlines
    }

    function describe(scanResult) {
        // Text as it is, GS1 data as "(01)09501101530003(10)AB12", bytes escaped.
        return scanResult.humanReadableText
    }
}
