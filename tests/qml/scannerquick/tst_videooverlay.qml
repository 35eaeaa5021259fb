import QtQuick
import QtTest
import QtMultimedia
import velmar.zebrant.scanner
import ZebrantTest

// A result's outline, mapped by the overlay, lands on the code where the
// VideoOutput shows it: in every fill mode and orientation, with the frame's
// own turn and mirroring.
TestCase {
    id: testCase
    name: "VideoOverlay"
    width: 400
    height: 300
    when: windowShown

    Component {
        id: outputComponent
        VideoOutput {
            id: output
            property alias overlay: overlay
            width: 360
            height: 240
            VideoOverlay { id: overlay; videoOutput: output }
        }
    }

    function boxOf(points) {
        var left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (var i = 0; i < points.length; ++i) {
            left = Math.min(left, points[i].x)
            right = Math.max(right, points[i].x)
            top = Math.min(top, points[i].y)
            bottom = Math.max(bottom, points[i].y)
        }
        return Qt.rect(left, top, right - left, bottom - top)
    }

    function test_outlineLandsOnTheCode_data() {
        var rows = []
        var modes = [ { name: "fit", mode: VideoOutput.PreserveAspectFit },
                      { name: "crop", mode: VideoOutput.PreserveAspectCrop },
                      { name: "stretch", mode: VideoOutput.Stretch } ]
        for (var m = 0; m < modes.length; ++m) {
            for (var orientation = 0; orientation < 360; orientation += 90) {
                rows.push({ tag: modes[m].name + " at " + orientation, fillMode: modes[m].mode,
                            orientation: orientation, rotation: 0, mirrored: false })
            }
            rows.push({ tag: modes[m].name + ", frame turned 90", fillMode: modes[m].mode,
                        orientation: 0, rotation: 90, mirrored: false })
            rows.push({ tag: modes[m].name + ", front camera", fillMode: modes[m].mode,
                        orientation: 0, rotation: 270, mirrored: true })
            rows.push({ tag: modes[m].name + ", mirrored at 90", fillMode: modes[m].mode,
                        orientation: 90, rotation: 0, mirrored: true })
        }
        return rows
    }

    function test_outlineLandsOnTheCode(data) {
        var output = createTemporaryObject(outputComponent, testCase,
                                           { fillMode: data.fillMode, orientation: data.orientation })
        var outline = OverlayTest.showFrame(output.videoSink, data.rotation, data.mirrored)
        compare(outline.length, 4)
        tryCompare(output.overlay, "frameSize", Qt.size(640, 480))
        compare(output.overlay.frameRotation, data.rotation)
        compare(output.overlay.frameMirrored, data.mirrored)
        var turn = (data.rotation + data.orientation) % 360
        // The picture fills the content rectangle the shape of the shown frame.
        var shownWide = turn % 180 === 0
        // The output takes the frame's size as it draws it.
        if (data.fillMode !== VideoOutput.Stretch) {
            tryVerify(function() {
                var shape = output.contentRect.width / output.contentRect.height
                return Math.abs(shape - (shownWide ? 4 / 3 : 3 / 4)) < 0.01
            }, 5000, JSON.stringify(output.contentRect))
        }
        var content = output.contentRect

        var mapped = outline.map(p => output.overlay.mapPoint(p))
        var expected = OverlayTest.shownCodeBox(turn, data.mirrored, content)
        var box = boxOf(mapped)
        var tolerance = 3
        verify(Math.abs(box.x - expected.x) <= tolerance, JSON.stringify(box) + " " + JSON.stringify(expected))
        verify(Math.abs(box.y - expected.y) <= tolerance, JSON.stringify(box) + " " + JSON.stringify(expected))
        verify(Math.abs(box.width - expected.width) <= tolerance, JSON.stringify(box) + " " + JSON.stringify(expected))
        verify(Math.abs(box.height - expected.height) <= tolerance, JSON.stringify(box) + " " + JSON.stringify(expected))

        // The other ways of mapping agree.
        var viaPolygon = output.overlay.mapPolygon(outline)
        var matrix = output.overlay.transform
        for (var i = 0; i < 4; ++i) {
            fuzzyCompare(viaPolygon[i].x, mapped[i].x, 0.001)
            fuzzyCompare(viaPolygon[i].y, mapped[i].y, 0.001)
            var viaMatrix = matrix.times(Qt.vector3d(outline[i].x, outline[i].y, 0))
            fuzzyCompare(viaMatrix.x, mapped[i].x, 0.001)
            fuzzyCompare(viaMatrix.y, mapped[i].y, 0.001)
        }
        var rect = output.overlay.mapRect(Qt.rect(outline[0].x, outline[0].y, 0, 0))
        fuzzyCompare(rect.x, mapped[0].x, 0.001)
    }

    // The transform follows the output: a new fill mode moves the picture.
    function test_transformFollowsTheOutput() {
        var output = createTemporaryObject(outputComponent, testCase, { fillMode: VideoOutput.PreserveAspectFit })
        OverlayTest.showFrame(output.videoSink, 0, false)
        tryCompare(output.overlay, "frameSize", Qt.size(640, 480))
        var spy = createTemporaryObject(signalSpyComponent, testCase,
                                        { target: output.overlay, signalName: "transformChanged" })
        var before = output.overlay.mapPoint(Qt.point(0, 0))
        output.fillMode = VideoOutput.PreserveAspectCrop
        tryVerify(function() { return spy.count > 0 })
        var after = output.overlay.mapPoint(Qt.point(0, 0))
        verify(before.x !== after.x || before.y !== after.y)
    }

    function test_noFrameMapsNothing() {
        var output = createTemporaryObject(outputComponent, testCase)
        compare(output.overlay.frameSize, Qt.size(-1, -1))
        compare(output.overlay.mapPoint(Qt.point(5, 7)), Qt.point(5, 7))
        output.overlay.videoOutput = null
        compare(output.overlay.mapRect(Qt.rect(1, 2, 3, 4)), Qt.rect(1, 2, 3, 4))
    }

    // An output that goes takes its mapping with it.
    function test_outputThatGoesLeavesNoMapping() {
        var output = createTemporaryObject(outputComponent, testCase, { fillMode: VideoOutput.Stretch })
        var overlay = createTemporaryObject(overlayComponent, testCase, { videoOutput: output })
        OverlayTest.showFrame(output.videoSink, 0, false)
        tryCompare(overlay, "frameSize", Qt.size(640, 480))
        verify(overlay.mapPoint(Qt.point(640, 480)).x !== 640)
        output.destroy()
        tryCompare(overlay, "videoOutput", null)
        compare(overlay.mapPoint(Qt.point(640, 480)), Qt.point(640, 480))
    }

    Component {
        id: overlayComponent
        VideoOverlay {}
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
