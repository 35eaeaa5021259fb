// The codes in a video file, outlined as it plays; quits when it ends.
// Run: qmlrunner filescanner.qml VIDEO
import QtQuick
import QtQuick.Controls
import QtMultimedia
import velmar.zebrant.scanner

ApplicationWindow {
    id: window
    width: 640
    height: 480
    visible: true
    title: "File scanner"

    // qmlrunner sets it from its command line.
    property url source

    MediaPlayer {
        id: player
        source: window.source
        videoOutput: output
        Component.onCompleted: play()
        onErrorOccurred: (error, errorString) => {
            console.warn(errorString)
            Qt.exit(1)
        }
        onPlaybackStateChanged: {
            if (playbackState === MediaPlayer.StoppedState)
                Qt.quit()
        }
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
    // How the output shows the frame: scaled and cut by its fill mode,
    // turned, mirrored. It maps the frame's pixels onto the output.
    VideoOverlay {
        id: overlay
        videoOutput: output
    }
    VideoScanner {
        id: scanner
        videoSink: output.videoSink
        onResultContentChanged: (scanResult) => {
            if (scanResult.hasContent)
                console.log(scanResult.formatName, scanResult.humanReadableText)
        }
    }
    // The result is in the frame's pixels; reading the overlay's transform
    // makes the binding follow the output's changes.
    Rectangle {
        readonly property rect box: overlay.transform, overlay.mapRect(scanner.result.boundingRect)
        visible: scanner.result.hasContent && overlay.frameSize.width > 0
        x: output.x + box.x
        y: output.y + box.y
        width: box.width
        height: box.height
        color: "transparent"
        border.color: "lime"
        border.width: 3
    }
    Label {
        anchors.bottom: parent.bottom
        width: parent.width
        padding: 8
        background: Rectangle { color: "#c0ffffff" }
        text: scanner.result.hasContent ? scanner.result.humanReadableText : "nothing found yet"
    }
}
