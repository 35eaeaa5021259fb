// The codes in a picture file, read off the GUI thread; the first one drawn
// again and saved as a label of exact size.
// Run: qmlrunner stillscanner.qml PICTURE
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velmar.zebrant
import velmar.zebrant.scanner

ApplicationWindow {
    id: window
    width: 800
    height: 520
    visible: true
    title: "Still scanner"

    // qmlrunner sets it from its command line; a FileDialog's selectedFile
    // or a grabToImage() result's image are scanned the same way.
    property url source
    property var results: []
    property string reason: ""

    ImageScanner {
        id: stills
        formats: Format.NoFormat
    }

    Component.onCompleted: stills.scan(source, (found, errorString) => {
        window.results = found
        window.reason = errorString
    })

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Image {
            id: picture
            Layout.fillWidth: true
            Layout.fillHeight: true
            source: window.source
            fillMode: Image.PreserveAspectFit
            autoTransform: true
            // Results are in the upright picture's own pixels.
            readonly property real scale: sourceSize.width > 0 ? paintedWidth / sourceSize.width : 0
            Repeater {
                model: window.results
                delegate: Rectangle {
                    required property var modelData
                    x: (picture.width - picture.paintedWidth) / 2 + modelData.boundingRect.x * picture.scale
                    y: (picture.height - picture.paintedHeight) / 2 + modelData.boundingRect.y * picture.scale
                    width: modelData.boundingRect.width * picture.scale
                    height: modelData.boundingRect.height * picture.scale
                    color: "transparent"
                    border.color: "lime"
                    border.width: 3
                }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 280
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: stills.busy ? "Reading..."
                    : window.reason !== "" ? window.reason
                    : window.results.length === 0 ? "No code in the picture"
                    : window.results.map(r => r.formatName + ": " + r.text).join("\n")
            }
            // A label of 0.33 mm modules, made whole dots of a 203 dpi printer.
            Barcode {
                id: label
                barcodeType: Barcode.Code128
                content: window.results.length > 0 && window.results[0].hasText ? window.results[0].text : ""
                moduleMillimetres: 0.33
                barHeightMillimetres: 12
                textPlacement: Barcode.TextBelow
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
            }
            Button {
                text: "Save label.pdf"
                enabled: label.content !== "" && label.errorString === ""
                onClicked: label.saveToFile("label.pdf", 203)
            }
        }
    }
}
