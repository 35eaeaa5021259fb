import QtQuick
import velmar.zebrant

// Uses every property and enumeration of the element, so that qmllint checks
// them against the module's type description.
Item {
    width: 200
    height: 200

    Barcode {
        id: barcode
        barcodeType: Barcode.QRCode
        content: "Zebrant"
        foregroundColor: "darkblue"
        backgroundColor: "white"
        width: Math.max(implicitWidth, minimumWidth)
        height: Math.max(implicitHeight, minimumHeight)
        visible: dimensions !== Barcode.NoDimensions
        onContentChanged: console.log(content)
        onBarcodeTypeChanged: console.log(barcodeType)
        onForegroundColorChanged: console.log(foregroundColor)
        onBackgroundColorChanged: console.log(backgroundColor)
        onDimensionsChanged: console.log(dimensions === Barcode.TwoDimensions || dimensions === Barcode.OneDimension)
        moduleMillimetres: 0.33
        barHeightMillimetres: 10
        onModuleMillimetresChanged: console.log(moduleMillimetres, barHeightMillimetres)
        onBarHeightMillimetresChanged: console.log(saveToFile("/tmp/symbol.pdf", 203))
    }

    Barcode {
        barcodeType: [Barcode.DataMatrix, Barcode.Aztec, Barcode.Code39, Barcode.Code93,
                      Barcode.Code128, Barcode.PDF417, Barcode.EAN13][0]
        content: barcode.content
    }
}
