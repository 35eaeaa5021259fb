#include "videoscanner.h"

#include "videoscanner_p.h"

#include "scanresult_p.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Zebrant {

namespace {

// The same code: its format and content, wherever it lies.
bool isSameCode(const ScanResult &a, const ScanResult &b)
{
    return a.format() == b.format() && a.content() == b.content();
}

// The code of the last result, if it is still among the results, so that
// `result` does not jump between codes that are in view together.
ScanResult chooseResult(const QList<ScanResult> &results, const ScanResult &previous)
{
    if (results.isEmpty())
        return ScanResult();
    for (const ScanResult &candidate : results) {
        if (isSameCode(candidate, previous))
            return candidate;
    }
    return results.constFirst();
}

// The symbologies whose reads are checked less strictly than a real symbol
// could be: a code of these is listed and announced once a second frame
// within the hold time shows it too, one frame later than the others.
bool needsSecondFrame(Format::BarcodeFormat format)
{
    return format == Format::DataBar || format == Format::DataBarExpanded;
}

} // namespace

VideoScannerPrivate::VideoScannerPrivate(VideoScanner *scanner)
    : q_ptr(scanner)
    , mailbox(new VideoScannerMailbox(this, scanner))
    , handOver(std::make_shared<VideoScannerHandOver>(mailbox))
    , expiryTimer(new QTimer(scanner))
{
    clock.start();
    expiryTimer->setSingleShot(true);
    QObject::connect(expiryTimer, &QTimer::timeout, scanner, [this] { expireCodes(); });
}

// At most one frame is read and one waits: a frame that arrives during a read
// takes the place of the one that waited, so the read that ends goes on with
// the newest.
void VideoScannerPrivate::newFrame(const QVideoFrame &frame)
{
    const bool verticallyFlipped = frame.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop;
    // The answers left for this frame, those of earlier frames, are taken
    // through the event loop, after the sink's signal has returned.
    handOver->tellOfAnswersLeft();
    if (!frame.isValid() || !active)
        return;
    VideoScannerFrame record(frame, verticallyFlipped, formats);
    record.setScanRegion(scanRegion);
    if (record.needsCopy() || framesCountAsTextures) {
        // A texture is copied here, in the thread that has its context, and
        // only when it is read: one that a newer frame replaces before the
        // read that runs has ended is never copied.
        if (isWorkerBusy()) {
            textureWaiting = frame;
            return;
        }
        ++texturesCopied;
        record.map();
        if (record.isPlatformFormat())
            record.convertToImage();
        else
            record.copyFrameData(frameDataBuffer);
        record.unmap();
    }
    VideoScannerWorker::offer(worker, handOver, std::move(record), ++framesOffered);
}

bool VideoScannerPrivate::takeAnswer()
{
    // Each answer in turn while the scanner is there: a slot connected to
    // the last one's signals may have destroyed it.
    const std::vector<VideoScannerAnswer> answers = handOver->take();
    for (const VideoScannerAnswer &answer : answers) {
        lastFrameAnswered = answer.frameNumber;
        // Answers to frames read before a pause are dropped.
        if (active && !applyAnswer(answer))
            return false;
    }
    if (!isWorkerBusy() && textureWaiting.isValid())
        newFrame(std::exchange(textureWaiting, QVideoFrame()));
    return true;
}

// A code seen again keeps its place in the list and takes the new sighting;
// a new one is held from now on.
void VideoScannerPrivate::noteCodes(const VideoScannerAnswer &answer, qint64 now, QList<ScanResult> &comeIntoView)
{
    const QList<ScanResult> &found = answer.results;
    // Each held code takes at most one sighting of a frame, so that two
    // labels of the same code are two codes.
    QList<bool> sighted(codesInView.size(), false);
    for (const ScanResult &code : found) {
        qsizetype index = 0;
        while (index < codesInView.size() && (sighted[index] || !isSameCode(codesInView[index].latest, code)))
            ++index;
        if (index == codesInView.size()) {
            // Identities count up from 1; after two thousand million codes
            // they start again.
            lastTrackingId = lastTrackingId == std::numeric_limits<int>::max() ? 1 : lastTrackingId + 1;
            codesInView.append(CodeInViewPrivate{code, now, 0, 0, false, lastTrackingId});
            sighted.append(false);
        }
        sighted[index] = true;
        CodeInViewPrivate *held = &codesInView[index];
        // Stamped only when the code is new or has moved: a result that
        // stays as it was keeps its record, as results keep it.
        if (held->framesSeen == 0 || held->latest != code)
            held->latest = ScanResultPrivate::tracked(code, held->trackingId, answer.frameTime);
        held->lastSeen = now;
        held->lastAnswer = answersApplied;
        ++held->framesSeen;
        if (!held->announced && (held->framesSeen >= 2 || !needsSecondFrame(code.format()))) {
            held->announced = true;
            comeIntoView.append(held->latest);
        }
    }
}

// With no hold time, only what the latest answer showed stays, however
// close together answers come.
void VideoScannerPrivate::dropCodesUnseenSince(qint64 time)
{
    const bool latestOnly = holdTime == 0;
    const quint64 latest = answersApplied;
    codesInView.removeIf([=](const CodeInViewPrivate &code) {
        return latestOnly ? code.lastAnswer != latest : code.lastSeen < time;
    });
}

void VideoScannerPrivate::scheduleExpiry(qint64 now)
{
    if (codesInView.isEmpty() || holdTime == 0) {
        expiryTimer->stop();
        return;
    }
    qint64 firstUnseen = codesInView.constFirst().lastSeen;
    for (const CodeInViewPrivate &code : std::as_const(codesInView))
        firstUnseen = std::min(firstUnseen, code.lastSeen);
    expiryTimer->start(int(std::clamp<qint64>(firstUnseen + holdTime - now + 1, 0, holdTime + 1)));
}

bool VideoScannerPrivate::applyAnswer(const VideoScannerAnswer &answer)
{
    const qint64 now = clock.elapsed();
    ++answersApplied;
    QList<ScanResult> comeIntoView;
    noteCodes(answer, now, comeIntoView);
    dropCodesUnseenSince(now - holdTime);
    scheduleExpiry(now);
    return publish(comeIntoView);
}

void VideoScannerPrivate::expireCodes()
{
    const qint64 now = clock.elapsed();
    dropCodesUnseenSince(now - holdTime);
    scheduleExpiry(now);
    publish({});
}

// The list first, so that a slot following `result` finds the list that
// holds it; each code that came into view last, once `result` is up to date.
// After every signal the scanner may be gone.
bool VideoScannerPrivate::publish(const QList<ScanResult> &comeIntoView)
{
    Q_Q(VideoScanner);
    const QPointer<VideoScanner> scanner(q);
    QList<ScanResult> listed;
    for (const CodeInViewPrivate &code : std::as_const(codesInView)) {
        if (code.announced)
            listed.append(code.latest);
    }
    if (listed != results) {
        results = std::move(listed);
        emit q->resultsChanged();
        if (!scanner)
            return false;
    }
    if (!announceResult(chooseResult(results, result)))
        return false;
    for (const ScanResult &code : comeIntoView) {
        emit q->codeFound(code);
        if (!scanner)
            return false;
    }
    return true;
}

bool VideoScannerPrivate::announceResult(const ScanResult &scanResult)
{
    Q_Q(VideoScanner);
    if (scanResult == result)
        return true;
    const QPointer<VideoScanner> scanner(q);
    result = scanResult;
    emit q->resultChanged(scanResult);
    if (!scanner)
        return false;
    if (previousContent == scanResult.content())
        return true;
    previousContent = scanResult.content();
    emit q->resultContentChanged(scanResult);
    return !scanner.isNull();
}

void VideoScannerPrivate::setActive(bool isActive)
{
    Q_Q(VideoScanner);
    const QPointer<VideoScanner> scanner(q);
    active = isActive;
    if (!active) {
        textureWaiting = QVideoFrame();
        codesInView.clear();
        expiryTimer->stop();
    }
    emit q->activeChanged();
    if (scanner && !active)
        publish({});
}

// The guarded pointer is already null; a sink set meanwhile is kept.
void VideoScannerPrivate::sinkDestroyed()
{
    Q_Q(VideoScanner);
    if (sink.isNull())
        emit q->videoSinkChanged();
}

/*!
    \class Zebrant::VideoScanner videoscanner.h <Zebrant/videoscanner.h>
    \brief Scans the frames of a video stream, typically a camera preview, for
    a barcode, continuously and off the caller's thread.

    Hand it the QVideoSink that a camera or media player fills (videoSink); the
    scanner reads each frame in a thread of its own and publishes what it
    finds in result and results:

    \code
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;
    session.setCamera(&camera);
    session.setVideoSink(&sink);

    Zebrant::VideoScanner scanner;
    scanner.setFormats(Zebrant::Format::QRCode | Zebrant::Format::EAN13);
    scanner.setVideoSink(&sink);
    QObject::connect(&scanner, &Zebrant::VideoScanner::codeFound,
                     [](const Zebrant::ScanResult &found) { qDebug() << found.text(); });
    camera.start();
    \endcode

    One frame is scanned at a time, and at most one waits: a frame that
    arrives while a scan runs takes the place of the one that waited, which
    is dropped, and the scan that ends goes on with it at once. So a slow scan
    never builds a queue, and a camera's frames are read one after another
    without a pause. Frames in graphics memory are
    copied first. A frame whose rows run bottom to top gets its bounding
    rectangle turned so that y = 0 is its top row.

    Every frame is read as the reader's own default read reads it, so that a
    code that read finds is reported from that very frame. Second chances (the
    frame downscaled, inverted, region by region, ...) come on top, one per
    frame in turn on frames where nothing was found, within a small share of
    the reading time; the one that finds a code goes on reading the following
    frames while it finds it. A frame whose codes come into view is read again
    for every symbol, so that codes that come together are reported together.

    A code stays in view until it has gone unseen for holdTime: it is
    announced once per appearance by codeFound(), and results lists it
    meanwhile. A DataBar or DataBar Expanded code is listed and announced once
    a second frame within the hold time shows it too, one frame after the
    first: their reader's checks are weaker than a picture of noise can defeat
    within one frame. Every other symbology is announced from its first frame.
    Setting active to false pauses the scanner.

    Threads: the VideoScanner lives in the thread that created it (which needs
    an event loop); call its functions and receive its signals there. Its reads
    run one at a time in a thread pool of the library's own, whose threads are
    named "Zebrant Barcode Scanner Worker", so a busy
    QThreadPool::globalInstance() does not slow them down. A read's answer
    reaches the scanner's thread through its event loop: while frames come
    every 2 ms or faster, the read does not wake that thread, and the next
    frame's arrival has the answer taken there once the sink's signal has
    returned, so that no signal of the scanner ever runs inside
    QVideoSink::setVideoFrame(). The destructor does
    not wait for a read that runs, whose answer is then dropped. The process
    waits for it when its QCoreApplication is destroyed. It does not own the
    sink.

    In QML the class is the \c VideoScanner element of velmar.zebrant.scanner.

    Examples: \ref examples-cpp-camera "a camera scanner", and in QML
    \ref examples-qml-camera "over a camera" and \ref examples-qml-file "over a video file".
*/

/*!
    \property Zebrant::VideoScanner::result
    \brief One of the codes in view (results), an empty ScanResult when none is.

    It stays on the code it showed while that code is in view, however the
    others come and go.

    Read with result(); resultChanged() announces every new value. Read-only.
*/

/*!
    \property Zebrant::VideoScanner::formats
    \brief The formats to look for; the empty set, the default, means every
    format.

    Fewer formats make each scan faster. A change applies from the next frame
    on. Read with formats(), set with setFormats(), announced by
    formatsChanged().
*/

/*!
    \property Zebrant::VideoScanner::videoSink
    \brief The sink whose frames are scanned, or null for none (the default).

    The scanner does not own the sink; when the sink is destroyed the property
    becomes null and videoSinkChanged() is emitted. Read with videoSink(), set
    with setVideoSink().
*/

/*!
    Makes a scanner with no sink and every format, as a child of \a parent.
*/
VideoScanner::VideoScanner(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<VideoScannerPrivate>(this))
{
}

/*!
    Destroys the scanner without waiting for a read that is running: that read
    finishes on its own in the scanner's thread pool, holding what it reads,
    and its answer and any frame waiting are dropped. A process that exits
    meanwhile waits for it when its QCoreApplication is destroyed.
*/
VideoScanner::~VideoScanner()
{
    Q_D(VideoScanner);
    d->handOver->close();
    delete d->mailbox;
}

/*!
    Returns one of the codes in view; an empty ScanResult when none is.
*/
ScanResult VideoScanner::result() const
{
    Q_D(const VideoScanner);
    return d->result;
}

/*!
    \property Zebrant::VideoScanner::results
    \brief Every code in view: seen by a frame within the last holdTime.

    Each entry is a ScanResult as the last frame that showed the code showed
    it, with its bounding rectangle in the frame's pixel coordinates, in the
    order the codes came into view; the list is empty when none is. Two labels
    of the same code in one frame are two entries. result() is one of them:
    the code it held before, while that is still in view, or else the first.
    A code that only a second chance finds shows within a few frames.

    In QML the property is a list of objects with the properties of a
    ScanResult (\c text, \c format, \c boundingRect, ...). Read with
    results(), announced by resultsChanged(). Read-only.
*/

/*!
    Returns every code in view; an empty list before the first frame, once
    the hold time has passed after the last frame that showed a code, and
    while the scanner is paused.

    \sa result()
*/
QList<ScanResult> VideoScanner::results() const
{
    Q_D(const VideoScanner);
    return d->results;
}

/*!
    \fn void Zebrant::VideoScanner::resultsChanged()

    Emitted in the scanner's thread when the list of codes in view changes (a
    code comes or goes, or a frame shows one elsewhere); before
    resultChanged() when both change.
*/

/*!
    Returns the formats the scanner looks for; the empty set means every
    format.
*/
Format::BarcodeFormats VideoScanner::formats() const
{
    Q_D(const VideoScanner);
    return d->formats;
}

/*!
    Restricts the scan to \a formats (the empty set: every format) from the
    next frame on and emits formatsChanged() when the set changed.
*/
void VideoScanner::setFormats(Format::BarcodeFormats formats)
{
    Q_D(VideoScanner);
    if (d->formats == formats)
        return;
    d->formats = formats;
    emit formatsChanged();
}

/*!
    Returns the sink whose frames are scanned, or null.
*/
QVideoSink *VideoScanner::videoSink() const
{
    Q_D(const VideoScanner);
    return d->sink.data();
}

/*!
    \fn void Zebrant::VideoScanner::resultChanged(const Zebrant::ScanResult &scanResult)
    Emitted in the scanner's thread when result changes (another code, the
    same code at another place, or nothing after something), with the new
    result \a scanResult.
*/

/*!
    \fn void Zebrant::VideoScanner::resultContentChanged(const Zebrant::ScanResult &scanResult)
    Emitted after resultChanged() when the content of \a scanResult differs
    from the content last announced, so a code held still before the camera is
    announced once however it moves. No code counts as a content too: the
    signal comes with an empty result when the last code leaves the view (its
    hold time passed), and the same code shown again is announced again.
*/

/*!
    \fn void Zebrant::VideoScanner::codeFound(const Zebrant::ScanResult &scanResult)
    Emitted in the scanner's thread once for each appearance of a code:
    \a scanResult is a code that comes into view. It is not announced again
    while it stays in view, through dropped frames and missed reads, but only
    after it has gone unseen for holdTime and comes back. Codes that come
    into view in one frame are all announced from it. Emitted after
    resultsChanged(), resultChanged() and resultContentChanged() of the same
    frame. A slot may destroy the scanner, on this signal as on its others.
*/

/*!
    \fn void Zebrant::VideoScanner::formatsChanged()
    Emitted when formats changes.
*/

/*!
    \fn void Zebrant::VideoScanner::videoSinkChanged()
    Emitted when videoSink changes, also when the sink is destroyed.
*/

/*!
    \property Zebrant::VideoScanner::holdTime
    \brief How long, in milliseconds, a code stays in view after the last
    frame that showed it; 500 (defaultHoldTime) by default.

    A code counts as in view from the first frame that shows it until it has
    gone unseen for this long: frames dropped, a hand passing, a read that
    misses it while it turns do not make it leave, so codeFound() announces it
    once per appearance, and results keeps listing it, where the last frame
    that showed it had it. A code that comes back after the hold time is
    announced again. The hold time passes also when no frames come at all, so
    a stopped camera leaves nothing listed. 0 lists only what the latest frame
    showed. Read with holdTime(), set with setHoldTime(), announced by
    holdTimeChanged().
*/

/*!
    \var Zebrant::VideoScanner::defaultHoldTime
    The hold time a scanner starts with, in milliseconds: a few dropped frames
    at 30 frames a second.
*/

/*!
    Returns the hold time in milliseconds.
*/
int VideoScanner::holdTime() const
{
    Q_D(const VideoScanner);
    return d->holdTime;
}

/*!
    Sets the hold time to \a milliseconds (negative values count as 0) and
    emits holdTimeChanged() when it changed. It applies from the next frame.
*/
void VideoScanner::setHoldTime(int milliseconds)
{
    Q_D(VideoScanner);
    milliseconds = std::max(0, milliseconds);
    if (d->holdTime == milliseconds)
        return;
    d->holdTime = milliseconds;
    emit holdTimeChanged();
}

/*!
    \property Zebrant::VideoScanner::scanRegion
    \brief The part of each frame that is read, in the frame's normalised
    coordinates; the empty rectangle, the default, reads the whole frame.

    (0, 0) is the frame's top left corner and (1, 1) its bottom right, as the
    frame is shown (also for frames whose rows are stored bottom to top), so
    the region stays where it is when the camera's resolution changes. Only
    the pixels inside it are read, which costs less than the whole frame;
    results are reported in whole-frame pixel coordinates. A viewfinder over
    the middle third of the picture:

    \code
    scanner.setScanRegion(QRectF(1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3));
    \endcode

    The part outside (0, 0, 1, 1) is left out; a region with nothing inside
    it reads the whole frame. A change applies from the next frame. Read with
    scanRegion(), set with setScanRegion(), announced by scanRegionChanged().
*/

/*!
    Returns the part of each frame that is read; empty for the whole frame.
*/
QRectF VideoScanner::scanRegion() const
{
    Q_D(const VideoScanner);
    return d->scanRegion;
}

/*!
    Reads only \a region of each frame from the next frame on (normalised
    frame coordinates; the empty rectangle for the whole frame), and emits
    scanRegionChanged() when it changed.
*/
void VideoScanner::setScanRegion(const QRectF &region)
{
    Q_D(VideoScanner);
    if (d->scanRegion == region)
        return;
    d->scanRegion = region;
    emit scanRegionChanged();
}

/*!
    \fn void Zebrant::VideoScanner::scanRegionChanged()
    Emitted when scanRegion changes.
*/

/*!
    \property Zebrant::VideoScanner::active
    \brief Whether the scanner reads the frames it is shown; true by default.

    While false, the scanner reads nothing, lists nothing and announces
    nothing: setting it false empties results and result (with their
    signals), and the answer to a frame that was being read is dropped.
    Setting it true again reads from the next frame on, and every code then
    in view is announced anew. Read with active(), set with setActive(),
    announced by activeChanged().
*/

/*!
    Returns whether the scanner reads frames.
*/
bool VideoScanner::active() const
{
    Q_D(const VideoScanner);
    return d->active;
}

/*!
    Pauses the scanner (\a active false) or lets it read again (true), and
    emits activeChanged() when that changed; a pause also empties results.
*/
void VideoScanner::setActive(bool active)
{
    Q_D(VideoScanner);
    if (d->active == active)
        return;
    d->setActive(active);
}

/*!
    \fn void Zebrant::VideoScanner::holdTimeChanged()
    Emitted when holdTime changes.
*/

/*!
    \fn void Zebrant::VideoScanner::activeChanged()
    Emitted when active changes, before results empties for a pause.
*/

/*!
    Scans the frames of \a sink from now on (none when it is null) and emits
    videoSinkChanged() when the sink changed. The scanner does not take
    ownership of \a sink.
*/
void VideoScanner::setVideoSink(QVideoSink *sink)
{
    Q_D(VideoScanner);
    if (d->sink == sink)
        return;
    if (d->sink)
        disconnect(d->sink, nullptr, this, nullptr);
    d->sink = sink;
    if (sink) {
        connect(sink, &QVideoSink::videoFrameChanged, this, [d](const QVideoFrame &frame) { d->newFrame(frame); });
        connect(sink, &QObject::destroyed, this, [d] { d->sinkDestroyed(); });
    }
    emit videoSinkChanged();
}

} // namespace Zebrant
