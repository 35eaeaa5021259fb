#ifndef ZEBRANT_TESTS_BARCODETESTHELPER_H
#define ZEBRANT_TESTS_BARCODETESTHELPER_H

#include <QtCore/QObject>
#include <QtCore/QSizeF>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QImage>

// What the QML tests need from C++: which generators this build has, the
// module image of a content drawn by the library directly, and the zxing-cpp
// reader for grabbed pictures. Reachable in QML as the singleton ZebrantTest.
class BarcodeTestHelper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE bool isAvailable(int type) const;
    Q_INVOKABLE QString generatorName(int type) const;
    Q_INVOKABLE qreal devicePixelRatio() const;
    // The ratio the test run asked for with QT_SCALE_FACTOR.
    Q_INVOKABLE qreal requestedPixelRatio() const;
    Q_INVOKABLE QSizeF moduleSize(int type, const QVariant &content) const;

    // The text zxing-cpp reads in the picture when restricted to the
    // symbology of type; empty when it reads nothing.
    Q_INVOKABLE QString decode(const QImage &picture, int type) const;

    // True when the picture shows the module image of content at one pixel
    // per module from its top-left corner, as far as the picture reaches.
    Q_INVOKABLE bool showsModulesFromTopLeft(const QImage &picture, int type, const QVariant &content) const;

    // True when every row of the picture equals its first row.
    Q_INVOKABLE bool rowsAlike(const QImage &picture) const;
    Q_INVOKABLE bool isBlank(const QImage &picture) const;
    // True when the rows from `from` on differ from the first row: something
    // other than the bars is drawn there.
    Q_INVOKABLE bool rowsDifferFrom(const QImage &picture, int from) const;
    Q_INVOKABLE bool sameImage(const QImage &a, const QImage &b) const;
    Q_INVOKABLE bool containsColor(const QImage &picture, const QColor &color) const;
    Q_INVOKABLE QSize imageSize(const QImage &picture) const;

    // Saved files: a name in a folder of the test's own, whether files of
    // that suffix can be read back here, what the reader reads in one, the
    // page it declares in millimetres, and a picture's size and resolution.
    Q_INVOKABLE QString scratchPath(const QString &name) const;
    Q_INVOKABLE bool canRead(const QString &suffix) const;
    Q_INVOKABLE QString decodeFile(const QString &path, int type) const;
    Q_INVOKABLE QSizeF pageMillimetres(const QString &path) const;
    Q_INVOKABLE QSize pictureSize(const QString &path) const;
    Q_INVOKABLE qreal pictureDotsPerInch(const QString &path) const;

private:
    QTemporaryDir m_dir;
};

#endif // ZEBRANT_TESTS_BARCODETESTHELPER_H
