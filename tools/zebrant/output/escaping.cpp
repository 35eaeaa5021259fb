#include "output/escaping.h"

#include <QtCore/QList>
#include <QtCore/QStringView>

#include <algorithm>
#include <iterator>
#include <optional>

namespace ZebrantTool {

namespace {

// Characters that move or reorder what follows them on a terminal or in a
// script reading lines: the line and paragraph separators, and the marks,
// embeddings, overrides and isolates of bidirectional text.
constexpr char32_t layoutControls[] = {
    0x061c, 0x200e, 0x200f, 0x2028, 0x2029, 0x202a, 0x202b, 0x202c,
    0x202d, 0x202e, 0x2066, 0x2067, 0x2068, 0x2069,
};

bool isLayoutControl(char32_t c)
{
    return std::find(std::begin(layoutControls), std::end(layoutControls), c) != std::end(layoutControls);
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || isLayoutControl(c);
}

void appendEscaped(QString &out, char32_t c)
{
    switch (c) {
    case u'\\':
        out += QLatin1String("\\\\");
        return;
    case u'\t':
        out += QLatin1String("\\t");
        return;
    case u'\n':
        out += QLatin1String("\\n");
        return;
    case u'\r':
        out += QLatin1String("\\r");
        return;
    default:
        // Two digits hold Latin-1 only; a character above it gets four, after
        // a letter of their own, so that no one reads \x20 and the digits 28.
        if (c > 0xff)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
}

enum class Backslashes { Escaped, Kept };

QString escapedRun(const QString &text, Backslashes backslashes)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if ((c == u'\\' && backslashes == Backslashes::Escaped) || isControl(c))
            appendEscaped(out, c);
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// The tool keeps each byte of a name that is not UTF-8 as U+DC80 + byte,
// a lone surrogate; it is shown as the byte it stands for.
std::optional<uchar> foreignByte(QStringView text, qsizetype i)
{
    const char16_t unit = text.at(i).unicode();
    // The same range also holds second halves of valid pairs: U+1F480 is D83D DC80, and its DC80
    // must stay part of the character. Hence the look at the unit before.
    if (unit < 0xdc80 || unit > 0xdcff || (i > 0 && text.at(i - 1).isHighSurrogate()))
        return std::nullopt;
    // For example, 0xdce9 gives 0x69 + 0x80 = 0xe9.
    return uchar(unit - 0xdc80 + 0x80);
}

QString escaped(const QString &text, Backslashes backslashes)
{
    QString out;
    out.reserve(text.size());
    QString run;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const std::optional<uchar> byte = foreignByte(text, i)) {
            out += escapedRun(run, backslashes);
            run.clear();
            appendEscaped(out, *byte);
        } else {
            run += text.at(i);
        }
    }
    return out + escapedRun(run, backslashes);
}

} // namespace

QString escapedText(const QString &text)
{
    return escaped(text, Backslashes::Escaped);
}

QString escapedDiagnostic(const QString &message)
{
    return escaped(message, Backslashes::Kept);
}

QByteArray withLayoutControlsEscaped(const QByteArray &json)
{
    QByteArray out = json;
    for (const char32_t c : layoutControls) {
        const QByteArray character = QString::fromUcs4(&c, 1).toUtf8();
        if (out.contains(character))
            out.replace(character, QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return out;
}

QString escapedBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        // char may be signed; without the cast 0xe9 would compare as -23 and miss the test for
        // 0x80 and above.
        const uchar c = uchar(byte);
        if (c == '\\' || isControl(c) || c >= 0x80)
            appendEscaped(out, c);
        else
            out += QLatin1Char(char(c));
    }
    return out;
}

} // namespace ZebrantTool
