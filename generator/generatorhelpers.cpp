/*
 * Converts a variant to bytes, testing for QString first since QVariant::toByteArray() would give
 * UTF-8.
 */
#include "generatorhelpers.h"

#include <QtCore/QString>

namespace Zebrant {

QByteArray toLatin1Bytes(const QVariant &data)
{
    if (data.typeId() == QMetaType::QString)
        return data.toString().toLatin1();
    return data.toByteArray();
}

} // namespace Zebrant
