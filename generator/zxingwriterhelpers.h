#ifndef ZEBRANT_ZXINGWRITERHELPERS_H
#define ZEBRANT_ZXINGWRITERHELPERS_H

#include <Zebrant/zebrant_export.h>

#include <ZXing/BitMatrix.h>

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <exception>
#include <string>

namespace Zebrant {

// Text gives one element per code point; bytes one element per byte, the
// byte's value unchanged (0xE9 becomes U+00E9); anything else nothing.
ZEBRANT_AUTOTEST_EXPORT std::wstring toWideString(const QVariant &data);

// One pixel per matrix cell, set cells in the foreground colour. Both colours
// are painted opaque: the writer's symbols carry no alpha.
ZEBRANT_AUTOTEST_EXPORT QImage bitMatrixToImage(const ZXing::BitMatrix &matrix, const QColor &foreground,
                                                const QColor &background);

// Runs one writer call and converts its matrix. The writer reports contents
// it cannot encode by throwing, mostly std::invalid_argument, but no
// exception of any kind may leave the library: every one means no symbol,
// and its message, when failure is given, goes there.
template <typename Encode>
QImage paintWriterSymbol(Encode &&encode, const QColor &foreground, const QColor &background,
                         QString *failure = nullptr)
{
    try {
        return bitMatrixToImage(encode(), foreground, background);
    } catch (const std::exception &exception) {
        if (failure)
            *failure = QString::fromUtf8(exception.what());
        return QImage();
    } catch (...) {
        if (failure)
            *failure = QStringLiteral("unknown failure");
        return QImage();
    }
}

} // namespace Zebrant

#endif // ZEBRANT_ZXINGWRITERHELPERS_H
