/*
 * Turns barcode input into bytes and words the error for input with nothing encodable.
 */
#include "generatorhelpers.h"

#include <QtCore/QString>

namespace Zebrant {

QByteArray toLatin1Bytes(const QVariant &data)
{
    // QVariant::toByteArray() would give a string's UTF-8 instead.
    if (data.typeId() == QMetaType::QString)
        return data.toString().toLatin1();
    return data.toByteArray();
}

QString nothingToCarry(const QString &symbology, const QString &carries)
{
    return QStringLiteral("%1 can carry none of the data given (it carries %2)").arg(symbology, carries);
}

} // namespace Zebrant
