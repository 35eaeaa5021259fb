#ifndef ZEBRANT_READABLETEXT_H
#define ZEBRANT_READABLETEXT_H

#include <Zebrant/format.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Zebrant {

// What a person reads for a result's content: text as it is; GS1 data (by
// the format or the symbology identifier) as its element string in
// brackets, "(01)09501101530003(10)AB12"; other bytes as escapedBytes().
ZEBRANTSCANNER_AUTOTEST_EXPORT QString readableText(const QVariant &content, Format::BarcodeFormat format,
                                                    const QString &symbologyIdentifier);

// bytes with printable ASCII as it is, a backslash as "\\" and every other
// byte as "\xNN".
ZEBRANTSCANNER_AUTOTEST_EXPORT QString escapedBytes(const QByteArray &bytes);

} // namespace Zebrant

#endif // ZEBRANT_READABLETEXT_H
