#include "output/escaping.h"

#include <QtCore/QList>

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
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
}

} // namespace

QString escapedText(const QString &text)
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

QString escapedBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const uchar c = uchar(byte);
        if (c == '\\' || isControl(c) || c >= 0x80)
            appendEscaped(out, c);
        else
            out += QLatin1Char(char(c));
    }
    return out;
}

} // namespace ZebrantTool
