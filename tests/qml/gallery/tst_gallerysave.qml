import QtQuick
import QtTest
import velmar.zebrant
import GalleryTest

TestCase {
    id: testCase
    name: "GallerySave"
    when: windowShown

    property var gallery: null

    function makeGallery(properties) {
        var component = Qt.createComponent(GalleryTest.galleryUrl)
        compare(component.status, Component.Ready, component.errorString())
        var window = component.createObject(null, properties)
        verify(window)
        return window
    }

    function init() {
        gallery = makeGallery({ saver: GalleryTest.newSaver() })
        gallery.show()
        tryVerify(function() { return findChild(gallery.contentItem, "barcode" + Barcode.QRCode) !== null })
    }

    function cleanup() {
        gallery.destroy()
        gallery = null
    }

    function child(name) {
        var found = findChild(gallery.contentItem, name)
        if (!found)
            found = findChild(gallery.header, name)
        if (!found)
            found = findChild(gallery.footer, name)
        verify(found, name)
        return found
    }

    function setContent(text) {
        child("contentField").text = text
    }

    function test_save_data() {
        return [
            { tag: "QR Code PNG", type: Barcode.QRCode, suffix: "png", decoded: "400638133393" },
            { tag: "QR Code SVG", type: Barcode.QRCode, suffix: "svg", decoded: "400638133393" },
            { tag: "QR Code PDF", type: Barcode.QRCode, suffix: "pdf", decoded: "400638133393" },
            { tag: "Data Matrix SVG", type: Barcode.DataMatrix, suffix: "svg", decoded: "400638133393" },
            { tag: "Aztec PDF", type: Barcode.Aztec, suffix: "pdf", decoded: "400638133393" },
            { tag: "PDF417 PNG", type: Barcode.PDF417, suffix: "png", decoded: "400638133393" },
            { tag: "Code 128 SVG", type: Barcode.Code128, suffix: "svg", decoded: "400638133393" },
            { tag: "Code 39 PDF", type: Barcode.Code39, suffix: "pdf", decoded: "400638133393" },
            { tag: "EAN-13 PNG", type: Barcode.EAN13, suffix: "png", decoded: "4006381333931" },
            { tag: "EAN-13 SVG", type: Barcode.EAN13, suffix: "svg", decoded: "4006381333931" },
            { tag: "EAN-13 PDF", type: Barcode.EAN13, suffix: "pdf", decoded: "4006381333931" },
            { tag: "ITF SVG", type: Barcode.ITF, suffix: "svg", decoded: "400638133393" },
            { tag: "Codabar PNG", type: Barcode.Codabar, suffix: "png", decoded: "400638133393" },
        ]
    }

    // What the Save button does, with the file name of the footer's field.
    function test_save(data) {
        if (!GalleryTest.canRead(data.suffix))
            skip("no reader for ." + data.suffix + " files here")
        gallery.selectedType = data.type
        var path = GalleryTest.scratchPath(data.tag.replace(/ /g, "-") + "." + data.suffix)
        child("savePathField").text = path
        var button = child("saveButton")
        verify(button.enabled)
        mouseClick(button)
        tryCompare(gallery, "saveStatus", "saved " + gallery.symbologyName(data.type) + " to " + path)
        compare(GalleryTest.decodeFile(path, data.type), data.decoded)
    }

    function test_linearFilesCarryTheTextUnderTheBars() {
        gallery.selectedType = Barcode.EAN13
        var path = GalleryTest.scratchPath("ean13-text.svg")
        compare(gallery.saveSelected(path), "")
        // The library's layout: the first digit before the bars, then two groups of six.
        var svg = GalleryTest.fileText(path)
        var first = svg.indexOf(">4</text>")
        var left = svg.indexOf(">006381</text>")
        var right = svg.indexOf(">333931</text>")
        verify(first > 0 && left > first && right > left, [first, left, right].join(" "))
        gallery.selectedType = Barcode.QRCode
        compare(gallery.saveSelected(path), "")
        compare(GalleryTest.fileText(path).indexOf("<text"), -1)
    }

    function test_clickSelectsACard() {
        compare(gallery.selectedType, Barcode.QRCode)
        var card = child("card" + Barcode.Code93)
        // The flow places the cards when the window is first drawn.
        waitForRendering(gallery.contentItem)
        mouseClick(card, 4, 4)
        compare(gallery.selectedType, Barcode.Code93)
        compare(card.border.width, 3)
        compare(child("card" + Barcode.QRCode).border.width, 1)
    }

    function cardPlaces() {
        var places = []
        for (var i = 0; i < gallery.symbologies.length; ++i) {
            var card = child("card" + gallery.symbologies[i].type)
            places.push([card.x, card.y, card.width, card.height].join(","))
        }
        return places
    }

    // Typing moves no card, so that a click lands on the card it aims at.
    function test_cardsKeepTheirPlaces_data() {
        return [
            { tag: "a long text", content: "ZEBRANT GALLERY WIDE CODE 39 TEXT 1234" },
            { tag: "digits some symbologies refuse", content: "12345" },
            { tag: "EAN-8 digits", content: "4006381" },
            { tag: "nothing", content: "" },
        ]
    }

    function test_cardsKeepTheirPlaces(data) {
        waitForRendering(gallery.contentItem)
        var before = cardPlaces()
        setContent(data.content)
        waitForRendering(gallery.contentItem)
        compare(cardPlaces(), before)
        setContent("400638133393")
        waitForRendering(gallery.contentItem)
        compare(cardPlaces(), before)
    }

    // A symbol wider than its card scrolls sideways within it.
    function test_wideSymbolScrollsWithinItsCard() {
        var view = child("symbolView" + Barcode.Code39)
        var card = child("card" + Barcode.Code39)
        verify(!view.interactive)
        var cardWidth = card.width
        setContent("ZEBRANT GALLERY WIDE CODE 39 TEXT 1234")
        var barcode = child("barcode" + Barcode.Code39)
        tryVerify(function() { return barcode.width > view.width })
        verify(view.interactive)
        compare(view.contentWidth, barcode.width)
        view.contentX = view.contentWidth - view.width
        verify(view.contentX > 0)
        compare(card.width, cardWidth)
        verify(card.x + card.width <= gallery.width)
        setContent("400638133393")
        tryVerify(function() { return !view.interactive })
    }

    function test_unknownSuffixIsRefused() {
        var path = GalleryTest.scratchPath("symbol.gif")
        compare(gallery.saveSelected(path), "cannot tell the format of " + path + ": name it .png, .svg or .pdf")
        compare(gallery.saveStatus, "cannot tell the format of " + path + ": name it .png, .svg or .pdf")
    }

    function test_cardThatCannotEncodeShowsTheReason() {
        setContent("12345")
        compare(child("status" + Barcode.EAN13).text, "EAN-13 takes 12 or 13 digits, got 5")
        verify(!child("barcode" + Barcode.EAN13).visible)
        var reason = child("reason" + Barcode.EAN13)
        verify(reason.visible)
        compare(reason.text, "EAN-13 takes 12 or 13 digits, got 5")
        // The reason starts at the card's left, not where a centred symbol would.
        compare(reason.mapToItem(child("symbolView" + Barcode.EAN13), 0, 0).x, 0)
        verify(!child("reason" + Barcode.QRCode).visible)
        compare(child("status" + Barcode.QRCode).text.indexOf("29 × 29 modules") > 0, true)
        gallery.selectedType = Barcode.EAN13
        compare(gallery.saveSelected(GalleryTest.scratchPath("short.png")), "EAN-13 takes 12 or 13 digits, got 5")
    }

    function test_symbolsAreLargeEnoughToScan_data() {
        return [
            { tag: "QR Code", type: Barcode.QRCode },
            { tag: "Data Matrix", type: Barcode.DataMatrix },
            { tag: "Aztec", type: Barcode.Aztec },
            { tag: "PDF417", type: Barcode.PDF417 },
            { tag: "Code 39", type: Barcode.Code39 },
            { tag: "Code 93", type: Barcode.Code93 },
            { tag: "Code 128", type: Barcode.Code128 },
            { tag: "EAN-13", type: Barcode.EAN13 },
            { tag: "ITF", type: Barcode.ITF },
            { tag: "Codabar", type: Barcode.Codabar },
        ]
    }

    // At least 3 whole pixels per module; matrix symbols about 200 pixels
    // across (the most whole pixels per module within 200), bars 80 high.
    function test_symbolsAreLargeEnoughToScan(data) {
        var barcode = child("barcode" + data.type)
        verify(barcode.minimumWidth > 0)
        var modulePixels = barcode.width / barcode.minimumWidth
        compare(modulePixels, Math.floor(modulePixels))
        verify(modulePixels >= 3, modulePixels)
        if (barcode.dimensions === Barcode.OneDimension) {
            compare(barcode.height, 80)
        } else {
            compare(barcode.height / barcode.minimumHeight, modulePixels)
            if (data.type !== Barcode.PDF417)
                verify(barcode.width <= 200 && 200 - barcode.width < barcode.minimumWidth, barcode.width)
        }
    }

    // The element's humanReadableText, which the library makes.
    function test_humanReadableText_data() {
        return [
            { tag: "EAN-13 with its check digit", type: Barcode.EAN13, content: "400638133393", text: "4006381333931" },
            { tag: "EAN-13 given 13 digits", type: Barcode.EAN13, content: "4006381333931", text: "4006381333931" },
            { tag: "Code 128 as it is", type: Barcode.Code128, content: "Hello 128", text: "Hello 128" },
            { tag: "Code 39 in capitals", type: Barcode.Code39, content: "ab-1!", text: "AB-1" },
        ]
    }

    function test_humanReadableText(data) {
        setContent(data.content)
        var label = child("humanReadable" + data.type)
        verify(label.visible)
        compare(label.text, data.text)
        verify(!child("humanReadable" + Barcode.QRCode).visible)
    }

    function test_withoutSaverNothingIsSaved() {
        var bare = makeGallery({})
        compare(bare.saver, null)
        compare(bare.saveSelected(GalleryTest.scratchPath("none.png")), "saving is not available here")
        var button = findChild(bare.footer, "saveButton")
        verify(button)
        verify(!button.enabled)
        bare.destroy()
    }
}
