import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velmar.zebrant

// One Barcode per symbology, all showing the text of the field, in the
// chosen colours, each large enough to scan from the screen, with its size
// and, under linear symbols, the human-readable text. Cards keep their
// places while the text changes.
// A click selects a card; the footer saves the selected symbol.
ApplicationWindow {
    id: window
    width: 1280
    height: 1000
    visible: true
    title: qsTr("Zebrant gallery")
    color: "#f4f4f4"

    // Writes files: the gallery's main() sets it; without it (the document
    // drawn by zebrant demo) the footer cannot save.
    property QtObject saver: null
    property alias selectedType: shared.selectedType
    property string saveStatus: ""

    readonly property color barColour: colourChoices[foregroundChoice.currentIndex].value
    readonly property color spaceColour: colourChoices[backgroundChoice.currentIndex].value

    function symbologyName(type) {
        for (var i = 0; i < symbologies.length; ++i) {
            if (symbologies[i].type === type)
                return symbologies[i].name
        }
        return qsTr("type %1").arg(type)
    }

    // Saves the selected symbol to path (.png, .svg or .pdf) and returns the
    // empty string on success, else why not. The Save button calls it.
    function saveSelected(path) {
        if (!saver) {
            saveStatus = qsTr("saving is not available here")
            return saveStatus
        }
        var failure = saver.save(selectedType, contentField.text, barColour, spaceColour, path)
        saveStatus = failure.length > 0 ? failure : qsTr("saved %1 to %2").arg(symbologyName(selectedType)).arg(path)
        return failure
    }

    // Each card keeps its size whatever the content, so that no card moves
    // while the text is typed: `view` is the width shown of its symbol (the
    // symbol of the initial text fits), a wider one scrolls sideways within
    // its card.
    readonly property var symbologies: [
        { name: "QR Code", type: Barcode.QRCode, view: 200 },
        { name: "Data Matrix", type: Barcode.DataMatrix, view: 200 },
        { name: "Aztec", type: Barcode.Aztec, view: 200 },
        { name: "PDF417", type: Barcode.PDF417, view: 330 },
        { name: "Code 39", type: Barcode.Code39, view: 610 },
        { name: "Code 93", type: Barcode.Code93, view: 500 },
        { name: "Code 128", type: Barcode.Code128, view: 370 },
        { name: "EAN-13", type: Barcode.EAN13, view: 320 },
        { name: "EAN-8", type: Barcode.EAN8, view: 230 },
        { name: "UPC-E", type: Barcode.UPCE, view: 190 },
        { name: "UPC-A", type: Barcode.UPCA, view: 315 },
        { name: "ITF", type: Barcode.ITF, view: 385 },
        { name: "Codabar", type: Barcode.Codabar, view: 455 },
    ]

    // What every card shows, and which card is selected. A card is a
    // delegate and sees nothing of the window but what its model gives it:
    // the model hands each card this one object beside its symbology.
    component CardChoices: QtObject {
        property int selectedType
        property string content
        property color barColour
        property color spaceColour
    }
    CardChoices {
        id: shared
        selectedType: Barcode.QRCode
        content: contentField.text
        barColour: window.barColour
        spaceColour: window.spaceColour
    }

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

    footer: ToolBar {
        implicitHeight: footerRow.implicitHeight + 12

        RowLayout {
            id: footerRow
            anchors.fill: parent
            anchors.margins: 6
            spacing: 10

            Label { text: qsTr("Save %1 as").arg(window.symbologyName(window.selectedType)) }
            TextField {
                id: savePathField
                objectName: "savePathField"
                Layout.preferredWidth: 360
                placeholderText: qsTr("file name ending in .png, .svg or .pdf")
                text: "symbol.png"
                selectByMouse: true
                onAccepted: window.saveSelected(text)
            }
            Button {
                objectName: "saveButton"
                text: qsTr("Save")
                enabled: window.saver !== null && savePathField.text.length > 0
                onClicked: window.saveSelected(savePathField.text)
            }
            Label {
                objectName: "saveStatus"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: window.saveStatus
                color: "#505050"
            }
        }
    }

    ScrollView {
        id: scroller
        objectName: "cardScroller"
        anchors.fill: parent
        contentWidth: cardFlow.width
        contentHeight: cardFlow.height

        Flow {
            id: cardFlow
            width: window.width
            padding: 12
            spacing: 12

            Repeater {
                id: cards
                model: window.symbologies.map(symbology => Object.assign({ choices: shared }, symbology))

                delegate: Rectangle {
                    id: cell
                    required property var modelData
                    readonly property CardChoices choices: modelData.choices
                    readonly property bool selected: choices.selectedType === modelData.type
                    // By type, not by what the element drew: a card keeps its
                    // layout while the content cannot be encoded.
                    readonly property bool linear: [Barcode.QRCode, Barcode.DataMatrix, Barcode.Aztec,
                                                    Barcode.PDF417].indexOf(modelData.type) < 0
                    // Whole pixels per module: 3 for bars (0.8 mm on a 96 dpi
                    // screen), and for matrix symbols as many as make them
                    // about 200 pixels across, 3 at the least.
                    readonly property int modulePixels: {
                        if (linear || barcode.minimumWidth === 0)
                            return 3
                        return Math.max(3, Math.floor(200 / Math.max(barcode.minimumWidth, barcode.minimumHeight)))
                    }
                    readonly property real symbolWidth: barcode.minimumWidth * modulePixels
                    // Matrix symbols within 200 pixels; bars 80 high with their text below.
                    readonly property real viewHeight: linear ? 80 + humanReadable.implicitHeight + 2 : 200
                    objectName: "card" + modelData.type
                    width: modelData.view + 24
                    height: column.implicitHeight + 24
                    // Off-white, so that a symbol's own quiet zone stands out.
                    color: "#fbfbfb"
                    border.color: selected ? "#2a62c9" : "#d0d0d0"
                    border.width: selected ? 3 : 1
                    radius: 4

                    MouseArea {
                        anchors.fill: parent
                        onClicked: cell.choices.selectedType = cell.modelData.type
                    }

                    ColumnLayout {
                        id: column
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 4

                        Label {
                            text: cell.modelData.name
                            font.bold: true
                            color: "#202020"
                        }
                        // The symbol, and under bars their text, in a view of
                        // fixed size: one too wide for it scrolls sideways.
                        Flickable {
                            id: symbolView
                            objectName: "symbolView" + cell.modelData.type
                            Layout.preferredWidth: cell.modelData.view
                            // Room for the scroll bar, shown or not.
                            Layout.preferredHeight: cell.viewHeight + 10
                            readonly property bool wide: cell.symbolWidth > width
                            clip: true
                            // Clicks on a symbol that fits select the card.
                            interactive: wide
                            contentWidth: Math.max(width, cell.symbolWidth)
                            contentHeight: symbol.height
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            ScrollBar.horizontal: ScrollBar {
                                policy: symbolView.wide ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                            }

                            Column {
                                id: symbol
                                x: barcode.visible ? Math.max(0, (symbolView.width - cell.symbolWidth) / 2) : 0
                                spacing: 2
                                Barcode {
                                    id: barcode
                                    objectName: "barcode" + cell.modelData.type
                                    // A card that cannot encode shows its reason only.
                                    visible: errorString.length === 0
                                    width: Math.max(cell.symbolWidth, 1)
                                    height: cell.linear ? 80 : Math.max(barcode.minimumHeight * cell.modulePixels, 1)
                                    barcodeType: cell.modelData.type
                                    content: cell.choices.content
                                    foregroundColor: cell.choices.barColour
                                    backgroundColor: cell.choices.spaceColour
                                }
                                // Not pure black: the screenshot test finds symbols
                                // as areas of pure black and white.
                                Label {
                                    id: humanReadable
                                    objectName: "humanReadable" + cell.modelData.type
                                    visible: cell.linear && text.length > 0 && barcode.visible
                                    width: Math.max(cell.symbolWidth, 1)
                                    horizontalAlignment: Text.AlignHCenter
                                    text: barcode.humanReadableText
                                    font.family: "monospace"
                                    font.pixelSize: 15
                                    color: "#202020"
                                }
                                // Where the symbol would be: why there is none.
                                Label {
                                    objectName: "reason" + cell.modelData.type
                                    visible: !barcode.visible
                                    width: symbolView.width
                                    wrapMode: Text.Wrap
                                    text: cell.choices.content.length === 0 ? qsTr("no content") : barcode.errorString
                                    color: "#a01010"
                                }
                            }
                        }
                        Label {
                            text: {
                                if (cell.choices.content.length === 0)
                                    return qsTr("no content")
                                // The element's own reason, such as a wrong check digit.
                                if (barcode.errorString.length > 0)
                                    return barcode.errorString
                                var pixels = qsTr("%1 × %2 px").arg(barcode.width).arg(barcode.height)
                                if (barcode.dimensions === Barcode.OneDimension)
                                    return qsTr("%1, %2 modules wide").arg(pixels).arg(barcode.minimumWidth)
                                return qsTr("%1, %2 × %3 modules").arg(pixels)
                                    .arg(barcode.minimumWidth).arg(barcode.minimumHeight)
                            }
                            objectName: "status" + cell.modelData.type
                            Layout.preferredWidth: cell.modelData.view
                            // One line, whatever the text, so that the card keeps
                            // its height; the reason for no symbol is shown in its place.
                            opacity: barcode.visible ? 1 : 0
                            elide: Text.ElideRight
                            color: barcode.errorString.length > 0 ? "#a01010" : "#505050"
                        }
                    }
                }
            }
        }
    }
}
