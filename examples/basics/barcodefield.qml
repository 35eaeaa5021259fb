// A Barcode that follows a text field: type, and the symbol changes.
// Run: qmlrunner barcodefield.qml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velmar.zebrant

ApplicationWindow {
    width: 480
    height: 420
    visible: true
    title: "Barcode"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12

        TextField {
            id: field
            Layout.fillWidth: true
            text: "https://example.org"
        }
        ComboBox {
            id: type
            textRole: "text"
            valueRole: "value"
            model: [
                { text: "QR Code", value: Barcode.QRCode },
                { text: "Data Matrix", value: Barcode.DataMatrix },
                { text: "Code 128", value: Barcode.Code128 },
            ]
        }
        Barcode {
            id: barcode
            Layout.fillWidth: true
            Layout.fillHeight: true
            barcodeType: type.currentValue
            content: field.text
        }
        Label {
            // Why nothing is drawn, when nothing is.
            text: barcode.errorString
            color: "darkred"
        }
    }
}
