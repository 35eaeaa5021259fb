#ifndef ZEBRANT_SCANNERFOREIGNTYPES_H
#define ZEBRANT_SCANNERFOREIGNTYPES_H

#include <Zebrant/format.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/videoscanner.h>

#include <QtCore/QObject>
#include <QtQml/qqml.h>

// The scanning library knows nothing of QML. These declarations expose its
// types to QML as they are, so that the library needs no QML dependency.

/*!
    \struct VideoScannerForeign
    \brief The \c VideoScanner element of the QML module
    velmar.zebrant.scanner: Zebrant::VideoScanner as it is.

    \code
    import QtMultimedia
    import velmar.zebrant.scanner

    VideoScanner {
        videoSink: videoOutput.videoSink
        formats: Format.QRCode | Format.EAN13
        onResultContentChanged: (result) => console.log(result.text)
    }
    \endcode

    Its properties (\c result, \c formats, \c videoSink) and signals are
    those of Zebrant::VideoScanner; \c result is a Zebrant::ScanResult with
    \c hasContent, \c text, \c format, \c boundingRect and the rest.
*/
// One name only: with QML_ELEMENT beside it, Qt 6.8 would also export the
// declaration's own name.
struct VideoScannerForeign
{
    Q_GADGET
    QML_NAMED_ELEMENT(VideoScanner)
    QML_FOREIGN(Zebrant::VideoScanner)
};

/*!
    \namespace FormatForeign
    \brief The \c Format enumeration of the QML module velmar.zebrant.scanner:
    Zebrant::Format as it is, as \c Format.QRCode, \c Format.EAN13 and so on.
*/
// The formats, as a namespace of enumerators that nothing can instantiate.
// The registrar registers a namespace only when it is declared by one.
// Qt 6.4's QML_FOREIGN_NAMESPACE leaves out the namespace marker, which
// later registrars read; it is given here by hand.
/*!
    \struct ScanResultForeign
    \brief The \c scanResult value type of the QML module
    velmar.zebrant.scanner: Zebrant::ScanResult as it is, the type of a
    VideoScanner's \c result and of the results its signals carry.
*/
struct ScanResultForeign
{
    Q_GADGET
    QML_FOREIGN(Zebrant::ScanResult)
    QML_VALUE_TYPE(scanResult)
};

namespace FormatForeign {
Q_NAMESPACE
QML_NAMED_ELEMENT(Format)
QML_FOREIGN_NAMESPACE(Zebrant::Format)
Q_CLASSINFO("QML.ForeignIsNamespace", "true")
} // namespace FormatForeign

#endif // ZEBRANT_SCANNERFOREIGNTYPES_H
