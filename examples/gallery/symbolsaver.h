#ifndef GALLERY_SYMBOLSAVER_H
#define GALLERY_SYMBOLSAVER_H

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>

// Writes one symbol to a file for the gallery's Save button: PNG, SVG or
// PDF, chosen by the file name's suffix, drawn by Zebrant::Barcode::paint().
// Linear symbols get their human-readable text under the bars, as the
// gallery shows them.
class SymbolSaver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returns an empty string on success, else what went wrong.
    Q_INVOKABLE QString save(int type, const QVariant &content, const QColor &foreground, const QColor &background,
                             const QString &path) const;
};

#endif // GALLERY_SYMBOLSAVER_H
