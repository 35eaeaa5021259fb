#include "quickimagescanner.h"

#include <Zebrant/imagescanner.h>

#include <QtCore/QUrl>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlEngine>

namespace Zebrant {

namespace {

// The threads that read pictures are the element's own, so that an
// application's load on the global pool never holds a scan back.
constexpr int readingThreads = 2;

QString pathOfUrl(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    // Android's content: URLs of picked files open as they are.
    return url.toString();
}

QList<ScanResult> scanOf(const QImage &image, const QString &path, Format::BarcodeFormats formats,
                         const ScanCancellation &cancellation, QString *errorString)
{
    if (!path.isEmpty())
        return ImageScanner::scanFile(path, formats, ImageScanner::Thorough, cancellation, errorString);
    QList<ScanResult> found = ImageScanner::scanAll(image, formats, ImageScanner::Thorough, cancellation);
    if (cancellation.isCancelled()) {
        found.clear();
        *errorString = QStringLiteral("the scan was cancelled");
    }
    return found;
}

} // namespace

/*!
    \class Zebrant::QuickImageScanner
    \brief The \c ImageScanner element of the QML module
    velmar.zebrant.scanner: reads the barcodes of a still picture off the
    GUI thread.

    scan() takes a picture file's URL (a \c FileDialog's \c selectedFile, a
    \c qrc: URL, an Android \c content: URL), a path, or an image: the
    \c image of a \c grabToImage() result, or the grab result itself. It
    returns at once with the number of the request; the answer comes as
    \ref finished() and, when a function is given, as a call of that
    function with the results and the reason when there are none:

    \code
    ImageScanner {
        id: stills
        formats: Format.QRCode | Format.EAN13
    }
    FileDialog {
        onAccepted: stills.scan(selectedFile, (results, errorString) => {
            if (results.length > 0)
                console.log(results[0].text)
            else
                console.log(errorString || "no code")
        })
    }
    \endcode

    A file is read as Zebrant::ImageScanner::scanFile() reads it: upright by
    its EXIF orientation and scaled within 12 megapixels, with positions in
    the picture's own pixels at its full size. Every symbol of the picture
    is listed. cancel() stops the scans that are running.
*/

/*!
    Makes an ImageScanner with \a parent.
*/
QuickImageScanner::QuickImageScanner(QObject *parent)
    : QObject(parent)
{
    m_threads.setObjectName(QStringLiteral("Zebrant image scanner"));
    m_threads.setMaxThreadCount(readingThreads);
}

/*!
    Cancels the scans that are running and waits for their reads to end; no
    answer of theirs is delivered.
*/
QuickImageScanner::~QuickImageScanner()
{
    m_cancellation.cancel();
    m_threads.clear();
    m_threads.waitForDone();
}

/*!
    \property Zebrant::QuickImageScanner::formats
    \brief The formats looked for; \c Format.NoFormat, the default, for
    every format. A change applies to the scans begun after it.
*/

/*!
    Returns the formats looked for.
*/
Format::BarcodeFormats QuickImageScanner::formats() const
{
    return m_formats;
}

/*!
    Sets the formats looked for to \a formats and emits formatsChanged(),
    unless they are those already set.
*/
void QuickImageScanner::setFormats(Format::BarcodeFormats formats)
{
    if (m_formats == formats)
        return;
    m_formats = formats;
    Q_EMIT formatsChanged();
}

/*!
    \property Zebrant::QuickImageScanner::busy
    \brief Whether a scan is running.
*/

/*!
    Returns whether a scan is running.
*/
bool QuickImageScanner::busy() const
{
    return m_running > 0;
}

/*!
    Begins to scan \a source and returns the number of the request, which
    \ref finished() repeats. \a source is a URL or path of a picture file, an
    image, or an object with an \c image property (a \c grabToImage()
    result). When \a callback is a function, it is called with the list of
    results and the reason (an empty string when the picture was read) once
    the scan ends, before finished() is emitted.

    A source that is none of these, or an empty image, is answered at once
    with its reason, through the same calls.
*/
int QuickImageScanner::scan(const QVariant &source, const QJSValue &callback)
{
    const int request = ++m_lastRequest;
    if (callback.isCallable())
        m_callbacks.insert(request, callback);
    if (m_running++ == 0)
        Q_EMIT busyChanged();
    const Source picture = sourceOf(source);
    if (!picture.errorString.isEmpty()) {
        QMetaObject::invokeMethod(
                this, [this, request, reason = picture.errorString] { deliver(request, {}, reason); },
                Qt::QueuedConnection);
        return request;
    }
    m_threads.start([this, request, picture, formats = m_formats, cancellation = m_cancellation] {
        QString errorString;
        const QList<ScanResult> found = scanOf(picture.image, picture.path, formats, cancellation, &errorString);
        // The element outlives this read: its destructor waits for it.
        QMetaObject::invokeMethod(
                this, [this, request, found, errorString] { deliver(request, found, errorString); },
                Qt::QueuedConnection);
    });
    return request;
}

/*!
    Stops the scans that are running: each ends at its next read and is
    answered with no results and the reason "the scan was cancelled". Scans
    begun afterwards run as usual.
*/
void QuickImageScanner::cancel()
{
    m_cancellation.cancel();
    m_cancellation = ScanCancellation();
}

/*!
    \fn void Zebrant::QuickImageScanner::finished(int request, const QList<Zebrant::ScanResult> &results, const QString &errorString)

    Emitted when the scan numbered \a request ends, with every symbol found
    as \a results, and, when the picture could not be read or the scan was
    cancelled, the reason as \a errorString (empty otherwise).
*/

/*!
    \fn void Zebrant::QuickImageScanner::formatsChanged()
    Emitted when \ref formats changes.
*/

/*!
    \fn void Zebrant::QuickImageScanner::busyChanged()
    Emitted when \ref busy changes.
*/

QuickImageScanner::Source QuickImageScanner::sourceOf(const QVariant &source)
{
    if (source.metaType() == QMetaType::fromType<QImage>()) {
        const QImage image = source.value<QImage>();
        return {image, QString(), image.isNull() ? QStringLiteral("the image is empty") : QString()};
    }
    if (source.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = source.toUrl();
        return {QImage(), pathOfUrl(url), url.isEmpty() ? QStringLiteral("no picture was given") : QString()};
    }
    if (source.metaType() == QMetaType::fromType<QString>()) {
        const QString text = source.toString();
        const QUrl url(text);
        const QString path = url.scheme().size() > 1 ? pathOfUrl(url) : text;
        return {QImage(), path, text.isEmpty() ? QStringLiteral("no picture was given") : QString()};
    }
    if (QObject *object = source.value<QObject *>()) {
        const QVariant image = object->property("image");
        if (image.metaType() == QMetaType::fromType<QImage>())
            return sourceOf(image);
    }
    return {QImage(), QString(), QStringLiteral("not a picture: give a URL, a path or an image")};
}

void QuickImageScanner::deliver(int request, const QList<ScanResult> &results, const QString &errorString)
{
    if (--m_running == 0)
        Q_EMIT busyChanged();
    QJSValue callback = m_callbacks.take(request);
    if (callback.isCallable()) {
        if (QJSEngine *engine = qjsEngine(this))
            callback.call({engine->toScriptValue(results), QJSValue(errorString)});
    }
    Q_EMIT finished(request, results, errorString);
}

} // namespace Zebrant
