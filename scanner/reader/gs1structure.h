#ifndef ZEBRANT_GS1STRUCTURE_H
#define ZEBRANT_GS1STRUCTURE_H

// The shape of GS1 element strings as symbols carry them: application
// identifiers of two to four digits, each followed by its data, which has a
// predefined length for some identifiers and otherwise ends at a group
// separator or at the end.

#include <Zebrant/zebrantscanner_export.h>

#include <string_view>

namespace Zebrant {

constexpr char gs1GroupSeparator = '\x1d';

// Whether data after this identifier has a predefined length, so that no
// group separator follows it.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool hasPredefinedLength(std::string_view identifier);

// How many digits an identifier starting with these two has (2 for those
// that nothing assigns), and the length of its data where that is
// predefined (0 where a group separator or the end closes it), assigned to
// something or only reserved: enough to set any element string in brackets.
ZEBRANTSCANNER_AUTOTEST_EXPORT int identifierLength(std::string_view identifier);
ZEBRANTSCANNER_AUTOTEST_EXPORT int predefinedDataLength(std::string_view identifier);

// Whether the element strings are well formed: every identifier assigned,
// data of the right length and kind after it, GTINs and SSCCs with their
// check digit. What a real symbol carries always is; what the reader puts
// together from unrelated parts of a picture seldom is.
ZEBRANTSCANNER_AUTOTEST_EXPORT bool isWellFormedElementString(std::string_view elements);

} // namespace Zebrant

#endif // ZEBRANT_GS1STRUCTURE_H
