/*
 * Replaces the codewords of the six-byte groups in a PDF417 symbol that the ZXing writer has
 * already drawn. withBytesPackedHere() works out which byte runs the contents give, reads the
 * codewords back from the modules, packs the groups in 64-bit arithmetic and draws data and error
 * correction again. Reading and drawing go through PatternTable, which is learnt once per process
 * and then shared read-only. Contents, encoding, margin and level must be those the symbol was
 * written with; where the codewords are found to disagree with the runs, no symbol is returned.
 */
#include "pdf417bytegroups.h"

#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace Zebrant::Pdf417 {

namespace {

// Also serves as padding in learnFrom() and as the end of the values 0 to 899 that numeric
// compaction can place.
constexpr int textLatch = 900;
constexpr int byteLatch = 901;
constexpr int byteShift = 913;
constexpr int byteLatchForSixes = 924;
constexpr int userEci = 925;
constexpr int generalEci = 926;
constexpr int characterSetEci = 927;

// A symbol character: 17 modules, the first of them dark.
constexpr int characterModules = 17;
constexpr int startModules = 17;
constexpr int stopModules = 18;
constexpr int clusters = 3;

// Whole runs of at least this many digits go to numeric compaction.
constexpr int numericRunLength = 13;
constexpr int textRunLength = 5;

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool isText(wchar_t c)
{
    return c == L'\t' || c == L'\n' || c == L'\r' || (c >= 32 && c <= 126);
}

int digitsFrom(const std::wstring &s, size_t p)
{
    size_t end = p;
    while (end < s.size() && isDigit(s[end]))
        ++end;
    return int(end - p);
}

// Text and digits up to a run of 13 digits, which numeric compaction takes.
int textFrom(const std::wstring &s, size_t p)
{
    size_t i = p;
    while (i < s.size()) {
        int digits = 0;
        while (digits < numericRunLength && i < s.size() && isDigit(s[i])) {
            ++digits;
            ++i;
        }
        // i already stands behind the 13 digits, so they are taken off again: for AB and 13
        // digits, 15 - 13 = 2.
        if (digits >= numericRunLength)
            return int(i - p) - digits;
        // The digits may have ended the string, so the loop condition has to be tested before s[i]
        // is read.
        if (digits > 0)
            continue;
        if (!isText(s[i]))
            break;
        ++i;
    }
    return int(i - p);
}

// Anything up to a run of 13 digits.
int bytesFrom(const std::wstring &s, size_t p)
{
    size_t i = p;
    while (i < s.size()) {
        int digits = 0;
        while (digits < numericRunLength && i + size_t(digits) < s.size() && isDigit(s[i + size_t(digits)]))
            ++digits;
        if (digits >= numericRunLength)
            break;
        ++i;
    }
    return int(i - p);
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// The bytes of a part of the contents as the writer encodes them: UTF-8, or
// one byte per character.
std::string bytesOf(const std::wstring &s, size_t p, size_t count, ZXing::CharacterSet encoding)
{
    std::string bytes;
    for (size_t i = p; i < p + count; ++i) {
        if (encoding == ZXing::CharacterSet::UTF8)
            appendUtf8(bytes, char32_t(s[i]));
        else
            bytes += char(uint32_t(s[i]) & 0xff);
    }
    return bytes;
}

int multiplyMod(int a, int b)
{
    return int((int64_t(a) * b) % codewordValues);
}

// Coefficients of (x - 3)(x - 3²)…(x - 3^k) modulo 929, the constant first.
std::vector<int> generatorPolynomial(int k)
{
    std::vector<int> g{1};
    int root = 1;
    for (int i = 1; i <= k; ++i) {
        // root is 3^i here. Multiplying by (x - root) moves each coefficient up one place and
        // subtracts root times it: k = 2 gives {926, 1}, then {27, 917, 1}, which is x² - 12x +
        // 27.
        root = multiplyMod(root, 3);
        std::vector<int> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j + 1] = (next[j + 1] + g[j]) % codewordValues;
            next[j] = (next[j] + codewordValues - multiplyMod(root, g[j])) % codewordValues;
        }
        g = std::move(next);
    }
    return g;
}

// Where the writer put the symbol's rows and columns.
struct Layout
{
    int margin = 0;
    int rowHeight = 0;
    int rows = 0;
    int columns = 0; // data columns, between the row indicators

    // A slot numbers the codewords row by row from 0, data first, then error correction: with 3
    // columns slot 7 lies in row 2, column 1.
    int cluster(int slot) const { return (slot / columns) % clusters; }
    int x(int slot) const { return margin + startModules + characterModules * (1 + slot % columns); }
    int y(int slot) const { return margin + (slot / columns) * rowHeight; }
};

bool sameLine(const ZXing::BitMatrix &m, int a, int b)
{
    for (int x = 0; x < m.width(); ++x) {
        if (m.get(x, a) != m.get(x, b))
            return false;
    }
    return true;
}

std::optional<Layout> layoutOf(const ZXing::BitMatrix &m, int margin)
{
    Layout layout;
    layout.margin = margin;
    // What margins, start, stop and both row indicators leave over must be whole data columns: a
    // width of 124 with margin 2 leaves 124 - 4 - 17 - 18 - 34 = 51, so 3 columns.
    const int inner = m.width() - 2 * margin - startModules - stopModules - 2 * characterModules;
    const int height = m.height() - 2 * margin;
    if (inner <= 0 || inner % characterModules != 0 || height <= 0)
        return std::nullopt;
    layout.columns = inner / characterModules;
    // Neighbouring rows lie in different clusters and so differ; the lines equal to the first one
    // therefore give the height of a row.
    int rowHeight = 1;
    while (rowHeight < height && sameLine(m, margin, margin + rowHeight))
        ++rowHeight;
    if (height % rowHeight != 0)
        return std::nullopt;
    layout.rowHeight = rowHeight;
    layout.rows = height / rowHeight;
    return layout;
}

// Reads the row's first line only, leftmost module in the highest bit. That module is dark in a
// symbol character, so a real pattern is never 0.
uint32_t patternAt(const ZXing::BitMatrix &m, const Layout &layout, int slot)
{
    uint32_t pattern = 0;
    for (int i = 0; i < characterModules; ++i)
        pattern = (pattern << 1) | (m.get(layout.x(slot) + i, layout.y(slot)) ? 1u : 0u);
    return pattern;
}

void setPattern(ZXing::BitMatrix &m, const Layout &layout, int slot, uint32_t pattern)
{
    for (int line = 0; line < layout.rowHeight; ++line) {
        for (int i = 0; i < characterModules; ++i)
            m.set(layout.x(slot) + i, layout.y(slot) + line, ((pattern >> (characterModules - 1 - i)) & 1) != 0);
    }
}

// The writer's bar patterns of every codeword in each of the three clusters,
// learnt from symbols whose codewords are known: numeric compaction (correct
// on every architecture) places chosen values, and the error correction
// codewords, computed here, the values from 900 up.
class PatternTable
{
public:
    static const PatternTable *instance();

    uint32_t pattern(int cluster, int value) const { return m_patterns[size_t(cluster)][size_t(value)]; }
    int value(int cluster, uint32_t pattern) const
    {
        const auto found = m_values[size_t(cluster)].find(pattern);
        return found == m_values[size_t(cluster)].end() ? -1 : found->second;
    }

private:
    bool learn();
    bool learnFrom(const std::vector<int> &freeCodewords, int level, std::vector<int> *codewords = nullptr,
                   Layout *layout = nullptr);
    bool record(int cluster, int value, uint32_t pattern);
    int missing(int cluster, int from, int to) const;

    // 0 marks a value not learnt yet; m_values is the same relation read backwards.
    std::array<std::array<uint32_t, codewordValues>, clusters> m_patterns{};
    std::array<std::unordered_map<uint32_t, int>, clusters> m_values;
};

// Numeric compaction turns 44 digits, behind a leading 1, into 15 codewords.
constexpr int groupDigits = 44;
constexpr int groupCodewords = 15;
// The first codeword of such a group is from 438 to 873 (1·10^44 to 2·10^44).
constexpr int firstOfGroupLow = 438;
constexpr int firstOfGroupHigh = 873;

// The 44 digits whose numeric compaction is the given 15 codewords.
std::wstring digitsOfGroup(const int *codewords)
{
    std::vector<int> number(codewords, codewords + groupCodewords); // base 900
    std::wstring digits;
    for (int d = 0; d < groupDigits + 1; ++d) {
        int remainder = 0;
        // One pass is a long division by 10 in base 900 and yields the lowest decimal digit left.
        // value is at most 9 * 900 + 899 = 8999, so each quotient stays below 900.
        for (int &place : number) {
            const int value = remainder * 900 + place;
            place = value / 10;
            remainder = value % 10;
        }
        digits.insert(digits.begin(), wchar_t(L'0' + remainder));
    }
    return digits.substr(1); // the leading 1
}

// Learning runs on the first call, and the language makes other threads wait for it. A failure is
// kept too: later calls return null without another try.
const PatternTable *PatternTable::instance()
{
    static const std::unique_ptr<PatternTable> table = [] {
        auto learnt = std::make_unique<PatternTable>();
        if (!learnt->learn())
            learnt.reset();
        return learnt;
    }();
    return table.get();
}

// Pattern and value must belong to each other one to one within a cluster. A contradiction means
// the computed codewords are not those drawn, and it ends the learning.
bool PatternTable::record(int cluster, int value, uint32_t pattern)
{
    auto &patterns = m_patterns[size_t(cluster)];
    if (patterns[size_t(value)] != 0)
        return patterns[size_t(value)] == pattern;
    const auto [at, added] = m_values[size_t(cluster)].emplace(pattern, value);
    if (!added && at->second != value)
        return false;
    patterns[size_t(value)] = pattern;
    return true;
}

int PatternTable::missing(int cluster, int from, int to) const
{
    for (int v = from; v < to; ++v) {
        if (m_patterns[size_t(cluster)][size_t(v)] == 0)
            return v;
    }
    return -1;
}

// One symbol of numeric groups whose free codewords (14 of each group's 15,
// the first chosen by the group) are given; records every codeword's pattern.
bool PatternTable::learnFrom(const std::vector<int> &freeCodewords, int level, std::vector<int> *codewordsOut,
                             Layout *layoutOut)
{
    const size_t groups = freeCodewords.size() / (groupCodewords - 1);
    // Slot 0 is held for the length descriptor, known only once the layout is; 902 latches to
    // numeric compaction.
    std::vector<int> data{0, 902};
    std::wstring digits;
    for (size_t g = 0; g < groups; ++g) {
        int group[groupCodewords];
        group[0] = firstOfGroupLow + int(g % size_t(firstOfGroupHigh - firstOfGroupLow + 1));
        for (int i = 1; i < groupCodewords; ++i)
            group[i] = freeCodewords[g * (groupCodewords - 1) + size_t(i - 1)];
        digits += digitsOfGroup(group);
        data.insert(data.end(), group, group + groupCodewords);
    }
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
    writer.setMargin(0);
    writer.setEccLevel(level);
    writer.setEncoding(ZXing::CharacterSet::Unknown);
    ZXing::BitMatrix symbol;
    try {
        symbol = writer.encode(digits, 4, 1);
    } catch (...) {
        return false;
    }
    const std::optional<Layout> layout = layoutOf(symbol, 0);
    if (!layout)
        return false;
    const int k = 2 << level;
    const int dataCount = layout->rows * layout->columns - k;
    if (dataCount < int(data.size()))
        return false;
    // Padding fills the symbol up to its capacity, and the descriptor counts itself, the data and
    // the padding but not the error correction. Both must equal what the writer drew, or the error
    // correction computed from them is wrong.
    data.resize(size_t(dataCount), textLatch);
    data[0] = dataCount;
    std::vector<int> codewords = data;
    const std::vector<int> check = errorCorrection(data, level);
    codewords.insert(codewords.end(), check.begin(), check.end());
    for (int slot = 0; slot < int(codewords.size()); ++slot) {
        if (!record(layout->cluster(slot), codewords[size_t(slot)], patternAt(symbol, *layout, slot)))
            return false;
    }
    if (codewordsOut)
        *codewordsOut = std::move(codewords);
    if (layoutOut)
        *layoutOut = *layout;
    return true;
}

bool PatternTable::learn()
{
    // Values 0 to 899: symbols of 50 groups, each free codeword the next
    // value its row's cluster still lacks, until none lacks any.
    constexpr size_t probeGroups = 50;
    std::vector<int> freeCodewords(probeGroups * (groupCodewords - 1), 0);
    Layout layout;
    std::vector<int> codewords;
    if (!learnFrom(freeCodewords, 2, &codewords, &layout))
        return false;
    for (int round = 0; round < 12; ++round) {
        bool lacking = false;
        // One cursor per cluster keeps a value from being assigned twice in a round. A round has
        // 50 * 14 = 700 free codewords, some 233 a cluster if shared evenly, so a few rounds cover
        // 900 values.
        std::array<int, clusters> next{};
        for (size_t i = 0; i < freeCodewords.size(); ++i) {
            const size_t group = i / (groupCodewords - 1);
            const int slot = 2 + int(group) * groupCodewords + 1 + int(i % (groupCodewords - 1));
            const int cluster = layout.cluster(slot);
            int &from = next[size_t(cluster)];
            const int value = missing(cluster, from, textLatch);
            if (value >= 0) {
                lacking = true;
                from = value + 1;
            }
            freeCodewords[i] = value >= 0 ? value : 0;
        }
        if (!lacking)
            break;
        if (!learnFrom(freeCodewords, 2))
            return false;
    }
    // Values from 900 up appear only among the error correction codewords:
    // each is reached by choosing one data codeword of a small symbol, on
    // which every error correction codeword depends linearly.
    std::vector<int> small(groupCodewords - 1, 0);
    std::vector<int> atZero;
    std::vector<int> atOne;
    Layout smallLayout;
    if (!learnFrom(small, 2, &atZero, &smallLayout))
        return false;
    // The same symbol with 0 and with 1 in that codeword gives, for each error correction
    // codeword, its value and its change per step.
    small[0] = 1;
    if (!learnFrom(small, 2, &atOne))
        return false;
    const int k = 8;
    const int firstCheck = int(atZero.size()) - k;
    for (int cluster = 0; cluster < clusters; ++cluster) {
        for (int value = missing(cluster, textLatch, codewordValues); value >= 0;
             value = missing(cluster, value + 1, codewordValues)) {
            bool reached = false;
            for (int j = 0; j < k && !reached; ++j) {
                const int slot = firstCheck + j;
                if (smallLayout.cluster(slot) != cluster)
                    continue;
                const int base = atZero[size_t(slot)];
                const int slope = (atOne[size_t(slot)] - base + codewordValues) % codewordValues;
                if (slope == 0)
                    continue;
                // slope⁻¹ by Fermat: 929 is prime.
                int inverse = 1;
                for (int e = codewordValues - 2, b = slope; e > 0; e >>= 1, b = multiplyMod(b, b)) {
                    if (e & 1)
                        inverse = multiplyMod(inverse, b);
                }
                // Solves base + slope * x = value modulo 929. For base 100, slope 2 and value 905
                // the inverse is 465 and x = 805 * 465 mod 929 = 867; back again, 100 + 2 * 867 =
                // 1834, less 929 is 905.
                const int x = multiplyMod((value - base + codewordValues) % codewordValues, inverse);
                // Numeric compaction cannot place a codeword of 900 or more; another error
                // correction codeword of the same cluster may still serve.
                if (x >= textLatch)
                    continue;
                small[0] = x;
                if (!learnFrom(small, 2))
                    return false;
                reached = m_patterns[size_t(cluster)][size_t(value)] != 0;
            }
            if (!reached)
                return false;
        }
    }
    // The rounds above can end at their limit with values still lacking, so completeness is tested
    // before the table is handed out.
    for (int cluster = 0; cluster < clusters; ++cluster) {
        if (missing(cluster, 0, codewordValues) >= 0)
            return false;
    }
    return true;
}

} // namespace

// Reads six bytes as one big-endian number and writes it in base 900: 0 0 0 0 4 0 is 1024 and
// gives 0 0 0 1 124. Five places suffice, since 2^48 is less than 900^5. The caller must provide
// all six bytes.
std::array<int, 5> packedGroup(const unsigned char *sixBytes)
{
    uint64_t number = 0;
    for (int i = 0; i < 6; ++i)
        number = (number << 8) | sixBytes[i];
    std::array<int, 5> codewords{};
    for (int i = 4; i >= 0; --i) {
        codewords[size_t(i)] = int(number % 900);
        number /= 900;
    }
    return codewords;
}

// Divides the data, followed by k zeros, by the generator polynomial in a shift register and
// returns the negated remainder, highest power first. At level 0 the data {5} give {869, 135}: 5x²
// + 869x + 135 is 0 modulo 929 at x = 3 and x = 9.
std::vector<int> errorCorrection(const std::vector<int> &data, int level)
{
    const int k = 2 << level;
    const std::vector<int> g = generatorPolynomial(k);
    std::vector<int> e(size_t(k), 0);
    for (const int d : data) {
        const int t = (d + e[size_t(k - 1)]) % codewordValues;
        // Goes downwards because e[j] needs the value e[j - 1] had before this step.
        for (int j = k - 1; j >= 1; --j)
            e[size_t(j)] = (e[size_t(j - 1)] + codewordValues - multiplyMod(t, g[size_t(j)])) % codewordValues;
        e[0] = (codewordValues - multiplyMod(t, g[0])) % codewordValues;
    }
    std::vector<int> check;
    check.reserve(size_t(k));
    for (int j = k - 1; j >= 0; --j)
        check.push_back((codewordValues - e[size_t(j)]) % codewordValues);
    return check;
}

// Follows the switches between text, numeric and byte compaction and returns the runs that open
// with a byte latch, in order.
std::vector<std::string> byteCompactedRuns(const std::wstring &contents, ZXing::CharacterSet encoding)
{
    std::vector<std::string> runs;
    bool inText = true;
    size_t p = 0;
    while (p < contents.size()) {
        const int digits = digitsFrom(contents, p);
        if (digits >= numericRunLength) {
            inText = false;
            p += size_t(digits);
            continue;
        }
        const int text = textFrom(contents, p);
        if (text >= textRunLength || size_t(digits) == contents.size()) {
            inText = true;
            p += size_t(text);
            continue;
        }
        // The run goes on over later text: for Hello é World the first six characters are text and
        // the remaining seven make one run, 7 bytes in Latin-1 and 8 in UTF-8.
        const size_t count = size_t(std::max(1, bytesFrom(contents, p)));
        std::string bytes = bytesOf(contents, p, count, encoding);
        // A single byte met in text mode goes behind the shift 913 and leaves the mode as it is,
        // so it is no run.
        if (bytes.size() != 1 || !inText) {
            runs.push_back(std::move(bytes));
            inText = false;
        }
        p += count;
    }
    return runs;
}

std::optional<ZXing::BitMatrix> withBytesPackedHere(ZXing::BitMatrix symbol, const std::wstring &contents,
                                                    ZXing::CharacterSet encoding, int margin, int level)
{
    const std::vector<std::string> runs = byteCompactedRuns(contents, encoding);
    const bool grouped = std::any_of(runs.begin(), runs.end(), [](const std::string &run) { return run.size() >= 6; });
    if (!grouped)
        return symbol;
    const PatternTable *table = PatternTable::instance();
    const std::optional<Layout> layout = layoutOf(symbol, margin);
    if (!table || !layout)
        return std::nullopt;
    const int k = 2 << level;
    const int dataCount = layout->rows * layout->columns - k;
    if (dataCount < 1)
        return std::nullopt;
    std::vector<int> data(static_cast<size_t>(dataCount));
    for (int slot = 0; slot < dataCount; ++slot)
        data[size_t(slot)] = table->value(layout->cluster(slot), patternAt(symbol, *layout, slot));
    // The descriptor must agree with the capacity computed from margin and level; otherwise the
    // slots were misread.
    if (data[0] != dataCount)
        return std::nullopt;

    // The writer's codewords, walked from mode to mode: the byte runs come in
    // the order found above, and only their groups are put anew.
    size_t run = 0;
    int i = 1;
    while (i < dataCount) {
        const int codeword = data[size_t(i)];
        if (codeword == byteLatch || codeword == byteLatchForSixes) {
            if (run == runs.size())
                return std::nullopt;
            const std::string &bytes = runs[run++];
            // The latch must fit the run's length, or the runs and the codewords have drifted
            // apart.
            if (codeword != (bytes.size() % 6 == 0 ? byteLatchForSixes : byteLatch))
                return std::nullopt;
            ++i;
            const size_t groups = bytes.size() / 6;
            // A run of 8 bytes takes 5 + 2 = 7 codewords; the check keeps the writes below inside
            // data.
            if (i + int(groups * 5 + bytes.size() % 6) > dataCount)
                return std::nullopt;
            // Groups are overwritten without comparison, since the writer's own values may be
            // wrong.
            for (size_t g = 0; g < groups; ++g) {
                const std::array<int, 5> packed =
                        packedGroup(reinterpret_cast<const unsigned char *>(bytes.data()) + 6 * g);
                for (const int value : packed)
                    data[size_t(i++)] = value;
            }
            // The bytes after the last group have a codeword each and must match, which also
            // confirms that i is at the right place.
            for (size_t b = groups * 6; b < bytes.size(); ++b) {
                if (data[size_t(i++)] != int(static_cast<unsigned char>(bytes[b])))
                    return std::nullopt;
            }
        } else if (codeword == byteShift || codeword == userEci || codeword == characterSetEci) {
            // The codeword behind a shift or an ECI is an operand and must not be read as a mode;
            // 926 has two.
            i += 2;
        } else if (codeword == generalEci) {
            i += 3;
        } else if (codeword < 0) {
            return std::nullopt;
        } else {
            ++i;
        }
    }
    if (run != runs.size())
        return std::nullopt;

    const std::vector<int> check = errorCorrection(data, level);
    // Row indicators, start and stop stay as drawn, because the number of rows, the columns and
    // the level do not change.
    for (int slot = 0; slot < dataCount; ++slot)
        setPattern(symbol, *layout, slot, table->pattern(layout->cluster(slot), data[size_t(slot)]));
    for (int j = 0; j < k; ++j)
        setPattern(symbol, *layout, dataCount + j, table->pattern(layout->cluster(dataCount + j), check[size_t(j)]));
    return symbol;
}

} // namespace Zebrant::Pdf417
