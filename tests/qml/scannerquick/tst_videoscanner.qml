import QtQuick
import QtMultimedia
import QtTest
import velmar.zebrant.scanner

// A VideoScanner bound to the sink of the video output a media player plays
// into, as an application sets it up: the fixture shows one Code 128 symbol,
// centred in a 640 × 360 picture, for two seconds.
TestCase {
    id: testCase
    name: "VideoScanner"
    when: windowShown
    width: 640
    height: 360

    readonly property string fixtureContent: "ZEBRANT VIDEO 42"
    readonly property size fixtureSize: Qt.size(640, 360)

    Component {
        id: playback
        Item {
            property alias output: output
            property alias player: player
            property alias scanner: scanner
            readonly property bool ended: player.mediaStatus === MediaPlayer.EndOfMedia
                                          || player.mediaStatus === MediaPlayer.InvalidMedia
                                          || player.error !== MediaPlayer.NoError
            anchors.fill: parent

            VideoOutput {
                id: output
                anchors.fill: parent
            }
            MediaPlayer {
                id: player
                source: videoFixture
                videoOutput: output
            }
            VideoScanner {
                id: scanner
                videoSink: output.videoSink
            }
        }
    }

    Component {
        id: spy
        SignalSpy {}
    }

    function createPlayback(formats) {
        const setup = createTemporaryObject(playback, testCase)
        verify(setup)
        setup.scanner.formats = formats
        return setup
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spy, testCase, { target: target, signalName: signalName })
    }

    function test_sinkBinding() {
        const setup = createPlayback(Format.NoFormat)
        verify(setup.output.videoSink !== null)
        compare(setup.scanner.videoSink, setup.output.videoSink)
        verify(!setup.scanner.result.hasContent)
        compare(setup.scanner.results.length, 0)
    }

    function test_reportsTheCode_data() {
        return [
            { tag: "all formats", formats: Format.NoFormat },
            { tag: "Code 128", formats: Format.Code128 },
            { tag: "Code 128 among others", formats: Format.QRCode | Format.Code128 | Format.EAN13 },
        ]
    }

    function test_reportsTheCode(data) {
        const setup = createPlayback(data.formats)
        const resultSpy = spyOn(setup.scanner, "resultChanged")
        const contentSpy = spyOn(setup.scanner, "resultContentChanged")
        const foundSpy = spyOn(setup.scanner, "codeFound")
        setup.player.play()
        tryVerify(() => setup.scanner.result.hasContent || setup.ended, 120000, "no code before the video ended")
        setup.player.stop()
        compare(setup.player.errorString, "")

        const result = setup.scanner.result
        verify(result.hasContent)
        verify(result.hasText)
        verify(!result.hasBinaryData)
        compare(result.text, fixtureContent)
        compare(result.content, fixtureContent)
        compare(result.format, Format.Code128)
        compare(result.formatName, "Code 128")

        // The symbol sits in the middle of the frame; the rectangle is in
        // frame coordinates.
        const box = result.boundingRect
        verify(box.width > 0, "empty bounding rectangle")
        verify(box.x >= 0 && box.y >= 0, "bounding rectangle outside the frame")
        verify(box.x + box.width <= fixtureSize.width && box.y + box.height <= fixtureSize.height,
               "bounding rectangle outside the frame")
        fuzzyCompare(box.x + box.width / 2, fixtureSize.width / 2, 20)
        fuzzyCompare(box.y + box.height / 2, fixtureSize.height / 2, 20)

        // Corners come as lists of points: the reader's line across the
        // bars, and the whole symbol, up and down the bars (a seventh of
        // the frame's height).
        compare(result.position.length, 4)
        compare(result.outline.length, 4)
        const outlineTop = Math.min(...result.outline.map(p => p.y))
        const outlineBottom = Math.max(...result.outline.map(p => p.y))
        verify(outlineBottom - outlineTop > fixtureSize.height / 10,
               "outline " + (outlineBottom - outlineTop) + " high")
        verify(outlineTop <= box.y && outlineBottom >= box.y + box.height - 1, "outline does not hold the read line")

        // The one code in view is the one entry of the list.
        compare(setup.scanner.results.length, 1)
        const listed = setup.scanner.results[0]
        compare(listed.text, fixtureContent)
        compare(listed.format, Format.Code128)
        compare(listed.boundingRect, box)

        // The result is published before its content is announced, and
        // each signal carries the result it announces.
        verify(resultSpy.count >= 1)
        compare(contentSpy.count, 1)
        const announced = contentSpy.signalArguments[0][0]
        compare(announced.text, fixtureContent)
        compare(announced.format, Format.Code128)
        compare(resultSpy.signalArguments[resultSpy.count - 1][0].text, fixtureContent)

        // The code came into view once.
        verify(foundSpy.count >= 1)
        compare(foundSpy.signalArguments[0][0].text, fixtureContent)
    }

    // Restricted to formats the video does not show, the scanner finds
    // nothing in it and announces nothing.
    function test_restrictedFormats() {
        const setup = createPlayback(Format.QRCode | Format.EAN13)
        compare(setup.scanner.formats, 8704)
        const contentSpy = spyOn(setup.scanner, "resultContentChanged")
        setup.player.play()
        tryVerify(() => setup.ended, 120000, "the video did not end")
        compare(setup.player.errorString, "")
        verify(!setup.scanner.result.hasContent)
        compare(setup.scanner.result.text, "")
        compare(contentSpy.count, 0)
    }

    // The code in view for the whole video is one appearance, announced once.
    function test_oneAnnouncementPerAppearance() {
        const setup = createPlayback(Format.NoFormat)
        compare(setup.scanner.holdTime, 500)
        const foundSpy = spyOn(setup.scanner, "codeFound")
        setup.player.play()
        tryVerify(() => setup.ended, 120000, "the video did not end")
        compare(setup.player.errorString, "")
        compare(foundSpy.count, 1)
        compare(foundSpy.signalArguments[0][0].text, fixtureContent)
        // No frames come any more: once the hold time has passed, nothing is listed.
        tryVerify(() => setup.scanner.results.length === 0, 10000, "the stopped picture stays listed")
        verify(!setup.scanner.result.hasContent)
    }

    // Paused, the scanner lists and announces nothing.
    function test_pause() {
        const setup = createPlayback(Format.NoFormat)
        verify(setup.scanner.active)
        const foundSpy = spyOn(setup.scanner, "codeFound")
        setup.player.play()
        tryVerify(() => setup.scanner.result.hasContent || setup.ended, 120000, "no code before the video ended")
        setup.scanner.active = false
        compare(setup.scanner.results.length, 0)
        verify(!setup.scanner.result.hasContent)
        const announcedBefore = foundSpy.count
        tryVerify(() => setup.ended, 120000, "the video did not end")
        compare(setup.scanner.results.length, 0)
        compare(foundSpy.count, announcedBefore)
    }
}
