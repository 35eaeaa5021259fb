#ifndef ZEBRANT_SCANNERFOREIGNTYPES_H
#define ZEBRANT_SCANNERFOREIGNTYPES_H

#include <Zebrant/format.h>
#include <Zebrant/videoscanner.h>

#include <QtCore/QObject>
#include <QtQml/qqml.h>

// The scanning library knows nothing of QML. These declarations expose its
// types to QML as they are, so that the library needs no QML dependency.

// The scanner element. QML_ELEMENT comes first, so the named element below,
// the last one, decides the QML name.
struct VideoScannerForeign
{
    Q_GADGET
    QML_ELEMENT
    QML_NAMED_ELEMENT(VideoScanner)
    QML_FOREIGN(Zebrant::VideoScanner)
};

// The formats, as a namespace of enumerators that nothing can instantiate.
// The registrar registers a namespace only when it is declared by one.
// Qt 6.4's QML_FOREIGN_NAMESPACE leaves out the namespace marker, which
// later registrars read; it is given here by hand.
namespace FormatForeign {
Q_NAMESPACE
QML_NAMED_ELEMENT(Format)
QML_FOREIGN_NAMESPACE(Zebrant::Format)
Q_CLASSINFO("QML.ForeignIsNamespace", "true")
} // namespace FormatForeign

#endif // ZEBRANT_SCANNERFOREIGNTYPES_H
