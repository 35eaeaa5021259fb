#ifndef ZEBRANT_TESTS_GALLERYTESTHELPER_H
#define ZEBRANT_TESTS_GALLERYTESTHELPER_H

#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

// What the gallery's QML test needs from C++: the gallery document, the
// saver its main() hands it, scratch file names and a reader for the files
// it saves. Reachable in QML as the singleton GalleryTest.
class GalleryTestHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl galleryUrl READ galleryUrl CONSTANT)

public:
    using QObject::QObject;

    QUrl galleryUrl() const;
    Q_INVOKABLE QObject *newSaver();
    Q_INVOKABLE QString scratchPath(const QString &name) const;
    Q_INVOKABLE bool canRead(const QString &suffix) const;

    // The text zxing-cpp reads in a saved PNG, SVG or PDF file when restricted
    // to the symbology of type; empty when it reads nothing.
    Q_INVOKABLE QString decodeFile(const QString &path, int type) const;
    Q_INVOKABLE QString fileText(const QString &path) const;

private:
    QTemporaryDir m_dir;
};

#endif // ZEBRANT_TESTS_GALLERYTESTHELPER_H
