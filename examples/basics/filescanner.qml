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
    }
    VideoScanner {
        id: scanner
        videoSink: output.videoSink
        onResultContentChanged: (scanResult) => {
            if (scanResult.hasContent)
                console.log(scanResult.formatName, scanResult.humanReadableText)
        }
    }
    // The result is in the frame's pixels; the output shows the frame in
    // its contentRect, scaled.
    Rectangle {
        readonly property rect box: Qt.rect(scanner.result.boundingRect.x, scanner.result.boundingRect.y,
                                             scanner.result.boundingRect.width, scanner.result.boundingRect.height)
        readonly property size frame: output.videoSink ? output.videoSink.videoSize : Qt.size(0, 0)
        readonly property real scale: frame.width > 0 ? output.contentRect.width / frame.width : 0
        visible: scanner.result.hasContent && scale > 0
        x: output.contentRect.x + box.x * scale
        y: output.contentRect.y + box.y * scale
        width: box.width * scale
        height: box.height * scale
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
