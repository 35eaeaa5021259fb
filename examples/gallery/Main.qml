import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velmar.zebrant

// One Barcode per symbology, all showing the text of the field, in the
// chosen colours, each with its size underneath.
ApplicationWindow {
    id: window
    width: 1280
    height: 900
    visible: true
    title: qsTr("Zebrant gallery")
    color: "#f4f4f4"

    readonly property var symbologies: [
        { name: "QR Code", type: Barcode.QRCode },
        { name: "Data Matrix", type: Barcode.DataMatrix },
        { name: "Aztec", type: Barcode.Aztec },
        { name: "PDF417", type: Barcode.PDF417 },
        { name: "Code 39", type: Barcode.Code39 },
        { name: "Code 93", type: Barcode.Code93 },
        { name: "Code 128", type: Barcode.Code128 },
        { name: "EAN-13", type: Barcode.EAN13 },
    ]

    readonly property var colourChoices: [
        { name: qsTr("Black"), value: "#000000" },
        { name: qsTr("White"), value: "#ffffff" },
        { name: qsTr("Navy"), value: "#102a6b" },
        { name: qsTr("Dark green"), value: "#0b5d1e" },
        { name: qsTr("Maroon"), value: "#7a1020" },
        { name: qsTr("Light yellow"), value: "#fff8d0" },
        { name: qsTr("Light blue"), value: "#dcecff" },
    ]

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 10

            Label { text: qsTr("Content") }
            TextField {
                id: contentField
                objectName: "contentField"
                Layout.fillWidth: true
                text: "400638133393"
                selectByMouse: true
            }
            Label { text: qsTr("Bars") }
            ComboBox {
                id: foregroundChoice
                objectName: "foregroundChoice"
                model: window.colourChoices
                textRole: "name"
                currentIndex: 0
            }
            Label { text: qsTr("Spaces") }
            ComboBox {
                id: backgroundChoice
                objectName: "backgroundChoice"
                model: window.colourChoices
                textRole: "name"
                currentIndex: 1
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        Flow {
            width: parent.width
            padding: 16
            spacing: 16

            Repeater {
                model: window.symbologies

                delegate: Rectangle {
                    id: cell
                    required property var modelData
                    width: Math.max(barcode.implicitWidth, 240) + 32
                    height: column.implicitHeight + 32
                    // Off-white, so that a symbol's own quiet zone stands out.
                    color: "#fbfbfb"
                    border.color: "#d0d0d0"
                    radius: 4

                    ColumnLayout {
                        id: column
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 8

                        Label {
                            text: cell.modelData.name
                            font.bold: true
                            color: "#202020"
                        }
                        Barcode {
                            id: barcode
                            objectName: "barcode" + cell.modelData.type
                            Layout.preferredWidth: implicitWidth
                            Layout.preferredHeight: Math.max(implicitHeight, 1)
                            barcodeType: cell.modelData.type
                            content: contentField.text
                            foregroundColor: window.colourChoices[foregroundChoice.currentIndex].value
                            backgroundColor: window.colourChoices[backgroundChoice.currentIndex].value
                        }
                        Label {
                            text: {
                                if (contentField.text.length === 0)
                                    return qsTr("no content")
                                // The element's own reason, such as a wrong check digit.
                                if (barcode.errorString.length > 0)
                                    return barcode.errorString
                                var pixels = qsTr("%1 × %2 px").arg(barcode.implicitWidth).arg(barcode.implicitHeight)
                                if (barcode.dimensions === Barcode.OneDimension)
                                    return qsTr("%1, %2 modules wide").arg(pixels).arg(barcode.minimumWidth)
                                return qsTr("%1, %2 × %3 modules").arg(pixels)
                                    .arg(barcode.minimumWidth).arg(barcode.minimumHeight)
                            }
                            objectName: "status" + cell.modelData.type
                            Layout.maximumWidth: Math.max(barcode.implicitWidth, 240)
                            wrapMode: Text.Wrap
                            color: barcode.errorString.length > 0 ? "#a01010" : "#505050"
                        }
                    }
                }
            }
        }
    }
}
