#include "gs1structure.h"

#include <algorithm>
#include <array>

namespace Zebrant {

namespace {

// The identifiers by their first two digits, as GS1 assigns them in its
// standard: how many digits the identifier has, how long
// its data is when that is predefined (0: up to a group separator), whether
// the data is digits only (checked only where real symbols keep to it:
// prices and counts are seen with letters and spaces in them), and whether
// anything is assigned to it at all (the predefined-length table reserves
// some prefixes that nothing uses).
struct IdentifierPrefix
{
    std::string_view prefix;
    int identifierLength;
    int predefinedDataLength;
    bool digitsOnly;
    bool assigned = true;
};

constexpr std::array<IdentifierPrefix, 50> identifierPrefixes = {{
    {"00", 2, 18, true}, // SSCC
    {"01", 2, 14, true}, // GTIN
    {"02", 2, 14, true}, // GTIN of contained trade items
    {"03", 2, 14, true, false},
    {"04", 2, 16, true, false},
    {"10", 2, 0, false}, // batch or lot
    {"11", 2, 6, true},  // production date
    {"12", 2, 6, true},  // due date
    {"13", 2, 6, true},  // packaging date
    {"14", 2, 6, true, false},
    {"15", 2, 6, true},  // best before
    {"16", 2, 6, true},  // sell by
    {"17", 2, 6, true},  // expiration date
    {"18", 2, 6, true, false},
    {"19", 2, 6, true, false},
    {"20", 2, 2, true},  // internal product variant
    {"21", 2, 0, false}, // serial number
    {"22", 2, 0, false}, // consumer product variant
    {"23", 3, 0, false}, // third-party controlled serial extension
    {"24", 3, 0, false}, // additional product identification, customer part number...
    {"25", 3, 0, false}, // secondary serial, origin, component and coupon references
    {"30", 2, 0, false}, // variable count
    {"31", 4, 6, true},  // trade measures, metric
    {"32", 4, 6, true},  // trade measures, other units
    {"33", 4, 6, true},  // logistic measures, metric
    {"34", 4, 6, true},  // logistic measures, other units
    {"35", 4, 6, true},  // areas and net volumes
    {"36", 4, 6, true},  // volumes and dimensions
    {"37", 2, 0, false}, // count of trade items
    {"39", 4, 0, false}, // amounts payable, prices
    {"40", 3, 0, false}, // order numbers, consignment references
    {"41", 3, 13, true}, // global location numbers
    {"42", 3, 0, false}, // ship-to postal codes, countries of origin and processing
    {"43", 4, 0, false}, // ship-to and return addresses, dates of shipment
    {"70", 4, 0, false}, // NATO stock number, dates, processors, certifications
    {"71", 3, 0, false}, // national healthcare reimbursement numbers
    {"72", 4, 0, false}, // certification and protocol references
    {"80", 4, 0, false}, // returnable assets, coupons, IBAN, component references
    {"81", 4, 0, false}, // North American coupon codes
    {"82", 4, 0, false}, // extended packaging URL
    {"90", 2, 0, false}, // information agreed between partners
    {"91", 2, 0, false}, // company internal information
    {"92", 2, 0, false},
    {"93", 2, 0, false},
    {"94", 2, 0, false},
    {"95", 2, 0, false},
    {"96", 2, 0, false},
    {"97", 2, 0, false},
    {"98", 2, 0, false},
    {"99", 2, 0, false},
}};

// The longest data any identifier takes.
constexpr size_t maximumDataLength = 90;

// The row of the identifier's first two digits, assigned or not.
const IdentifierPrefix *rowOf(std::string_view identifier)
{
    if (identifier.size() < 2)
        return nullptr;
    const auto found = std::find_if(identifierPrefixes.begin(), identifierPrefixes.end(),
                                    [identifier](const IdentifierPrefix &p) { return identifier.substr(0, 2) == p.prefix; });
    return found == identifierPrefixes.end() ? nullptr : &*found;
}

const IdentifierPrefix *prefixOf(std::string_view identifier)
{
    const IdentifierPrefix *row = rowOf(identifier);
    return row && row->assigned ? row : nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

// Printable ASCII: GS1's own set leaves out the space and a few others, but
// symbols in use carry them.
bool allGs1Characters(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7f; });
}

// The GS1 check digit: the last digit makes the weighted sum (3, 1, 3...
// from the right, the check digit itself weighted 1) a multiple of ten.
bool hasValidCheckDigit(std::string_view digits)
{
    int sum = 0;
    int weight = 1;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return sum % 10 == 0;
}

bool identifiesByCheckDigit(std::string_view prefix)
{
    return prefix == "00" || prefix == "01" || prefix == "02" || prefix == "41";
}

} // namespace

bool hasPredefinedLength(std::string_view identifier)
{
    return predefinedDataLength(identifier) > 0;
}

int identifierLength(std::string_view identifier)
{
    const IdentifierPrefix *row = rowOf(identifier);
    return row ? row->identifierLength : 2;
}

int predefinedDataLength(std::string_view identifier)
{
    const IdentifierPrefix *row = rowOf(identifier);
    return row ? row->predefinedDataLength : 0;
}

bool isWellFormedElementString(std::string_view elements)
{
    if (elements.empty())
        return false;
    size_t at = 0;
    while (at < elements.size()) {
        const IdentifierPrefix *prefix = prefixOf(elements.substr(at));
        if (!prefix)
            return false;
        const std::string_view identifier = elements.substr(at, size_t(prefix->identifierLength));
        if (identifier.size() != size_t(prefix->identifierLength) || !allDigits(identifier))
            return false;
        at += identifier.size();
        std::string_view data;
        if (prefix->predefinedDataLength > 0) {
            data = elements.substr(at, size_t(prefix->predefinedDataLength));
            if (data.size() != size_t(prefix->predefinedDataLength))
                return false;
            at += data.size();
            // A separator after data of predefined length is allowed, though not needed.
            if (at < elements.size() && elements[at] == gs1GroupSeparator)
                ++at;
        } else {
            const size_t end = std::min(elements.find(gs1GroupSeparator, at), elements.size());
            data = elements.substr(at, end - at);
            at = end < elements.size() ? end + 1 : end;
            if (data.empty() || data.size() > maximumDataLength)
                return false;
        }
        if (!allGs1Characters(data) || (prefix->digitsOnly && !allDigits(data)))
            return false;
        if (identifiesByCheckDigit(prefix->prefix) && !hasValidCheckDigit(data))
            return false;
    }
    return true;
}

} // namespace Zebrant
