/*
 * Rewrites text or raw bytes so that control characters show as visible escapes. Text is split at
 * the lone surrogates that stand for foreign bytes: the stretches between them are escaped by code
 * point, the bytes one at a time. Both public functions write their escapes through
 * appendEscaped(), so the forms agree.
 */
#include "output/escaping.h"

#include <QtCore/QList>
#include <QtCore/QStringView>

#include <optional>

namespace ZebrantTool {

namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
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
        // Two digits are enough, as callers pass nothing above 0xff: 0x07 becomes \x07 and 0xe9
        // \xe9.
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
}

QString escapedRun(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == u'\\' || isControl(c))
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

} // namespace

QString escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QString run;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const std::optional<uchar> byte = foreignByte(text, i)) {
            // Written before the byte to keep the order. Units are gathered in a run because both
            // halves of a pair must reach toUcs4() together.
            out += escapedRun(run);
            run.clear();
            appendEscaped(out, *byte);
        } else {
            run += text.at(i);
        }
    }
    return out + escapedRun(run);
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
