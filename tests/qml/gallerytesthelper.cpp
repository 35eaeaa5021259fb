/*
 * Gives the gallery's QML test the document to load, new saver objects and ways to read back what
 * they save, leaving the decoding of symbols to the ZebrantTest functions.
 */
#include "gallerytesthelper.h"

#include "savedfiles.h"
#include "symbolsaver.h"

#include <QtCore/QFile>

QUrl GalleryTestHelper::galleryUrl() const
{
    return QUrl::fromLocalFile(QStringLiteral(ZEBRANT_GALLERY_SOURCE_DIR "/Main.qml"));
}

// The saver has no parent, so the QML engine owns it when QML calls this.
QObject *GalleryTestHelper::newSaver()
{
    return new SymbolSaver;
}

QString GalleryTestHelper::scratchPath(const QString &name) const
{
    return m_dir.filePath(name);
}

bool GalleryTestHelper::canRead(const QString &suffix) const
{
    return suffix != QLatin1String("pdf") || ZebrantTest::canRenderPdf();
}

QString GalleryTestHelper::decodeFile(const QString &path, int type) const
{
    return ZebrantTest::decodedFile(path, type);
}

QString GalleryTestHelper::fileText(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
