#ifndef ZEBRANT_GENERATORHELPERS_H
#define ZEBRANT_GENERATORHELPERS_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <string_view>

namespace Zebrant {

// Text becomes Latin-1 (characters outside it become '?'); bytes stay as they are.
ZEBRANT_AUTOTEST_EXPORT QByteArray toLatin1Bytes(const QVariant &data);

// Whether a byte is one an ASCII-only symbology (Code 93, Code 128) carries;
// it passes over the others.
constexpr bool isAsciiByte(char byte)
{
    return uchar(byte) <= 0x7F;
}

// Why a symbology that passes over what it cannot carry draws no symbol when
// that is everything: `carries` names its character set.
QString nothingToCarry(const QString &symbology, const QString &carries);

// Reads a pattern written as nine '0'/'1' characters: '1' gives true, any
// other character false. What true means is the symbology's.
constexpr std::array<bool, 9> readPattern(std::string_view pattern)
{
    std::array<bool, 9> elements{};
    for (std::size_t i = 0; i < elements.size() && i < pattern.size(); ++i)
        elements[i] = pattern[i] == '1';
    return elements;
}

} // namespace Zebrant

#endif // ZEBRANT_GENERATORHELPERS_H
