/*
 * Works out where the human-readable text under a linear symbol goes, without drawing anything.
 * Both layouts measure the text once at a fixed reference size, pick the size that fits, scale the
 * measurements to it and return positions counted from the symbol's lower edge. One sets a single
 * line, the other digit groups with longer guard bars. No state is kept between calls.
 */
#include "layout/symbollayout.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace ZebrantTool {

namespace {

constexpr int referenceFontSize = 100;  // metrics are taken once at this size and scaled
constexpr qreal textModules = 8;        // font size in module widths
constexpr qreal textGapModules = 1;     // between the bars and the text
constexpr int smallestPixelFont = 6;
constexpr qreal longBarModules = 5;     // guard bars reach this far below the others

} // namespace

QFont textFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // QFont refuses a pixel size of zero or less, so a size that was rounded to 0 becomes 1.
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

TextBelow layoutTextBelow(const QString &text, qreal moduleWidth, qreal symbolWidth, bool wholePixels)
{
    TextBelow band;
    band.text = printableText(text);
    // The band then keeps height 0 and no text, which withTextBelow() takes as nothing to add.
    if (band.text.isEmpty())
        return band;

    const QFontMetricsF reference(textFont(referenceFontSize));
    const qreal referenceWidth = reference.horizontalAdvance(band.text);
    // Keep a module clear on either side so the text never touches the edge.
    const qreal available = std::max(moduleWidth, symbolWidth - 2 * moduleWidth);
    qreal size = textModules * moduleWidth;
    // With modules 2 wide and a symbol 200 wide, available is 196 and the size starts at 16; text
    // 1400 wide at size 100 lowers it to 100 * 196 / 1400 = 14. Text without any advance skips the
    // division by zero.
    if (referenceWidth > 0)
        size = std::min(size, referenceFontSize * available / referenceWidth);
    qreal gap = textGapModules * moduleWidth;
    if (wholePixels) {
        // Rounding down keeps the text inside the available width, but the minimum of 6 pixels
        // takes precedence over that width.
        size = std::max<qreal>(smallestPixelFont, std::floor(size));
        gap = std::ceil(gap);
    }
    // Taken after the rounding, so that ascent and descent belong to the size finally used.
    const qreal scale = size / referenceFontSize;
    band.fontSize = size;
    band.baseline = gap + reference.ascent() * scale;
    band.height = gap + (reference.ascent() + reference.descent()) * scale;
    if (wholePixels)
        band.height = std::ceil(band.height);
    return band;
}

TextBelow layoutRetailText(const Zebrant::Barcode::HumanReadableLayout &retail, qreal moduleWidth, bool wholePixels)
{
    TextBelow band;
    QStringList texts;
    qsizetype widestGroup = 0;
    for (const Zebrant::Barcode::HumanReadableLayout::Group &group : retail.groups) {
        texts << group.text;
        widestGroup = std::max(widestGroup, group.text.size());
    }
    // The pieces are what gets drawn, but this text must not be empty either: withTextBelow() adds
    // no band without it.
    band.text = texts.join(u' ');
    const QFontMetricsF reference(textFont(referenceFontSize));
    // Zeros in the number of the longest group's characters stand for every group, so all of them
    // share one size whatever digits they hold.
    const qreal widest = reference.horizontalAdvance(QString(widestGroup, u'0'));
    // A group keeps half a module clear at either end.
    const qreal available = (retail.groupModules - 1) * moduleWidth;
    qreal size = textModules * moduleWidth;
    if (widest > 0)
        size = std::min(size, referenceFontSize * available / widest);
    qreal gap = textGapModules * moduleWidth;
    qreal longBar = longBarModules * moduleWidth;
    if (wholePixels) {
        size = std::max<qreal>(smallestPixelFont, std::floor(size));
        gap = std::ceil(gap);
        longBar = std::round(longBar);
    }
    const qreal scale = size / referenceFontSize;
    band.fontSize = size;
    band.baseline = gap + reference.ascent() * scale;
    // Whichever reaches lower, the guard bars or the text, sets the height, so neither is cut off.
    band.height = std::max(longBar, gap + (reference.ascent() + reference.descent()) * scale);
    if (wholePixels)
        band.height = std::ceil(band.height);
    for (const Zebrant::Barcode::HumanReadableLayout::Group &group : retail.groups)
        band.pieces.push_back({group.text, group.centre * moduleWidth});
    for (const Zebrant::Barcode::HumanReadableLayout::Bars &bars : retail.longBars)
        band.longBars.emplace_back(bars.start * moduleWidth, 0, bars.modules * moduleWidth, longBar);
    return band;
}

QString printableText(const QString &content)
{
    QString printable;
    printable.reserve(content.size());
    // Goes by code points, not UTF-16 units, so that a surrogate pair is tested as the one
    // character it encodes.
    for (const char32_t codePoint : content.toUcs4()) {
        const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        if (!surrogate && QChar::isPrint(codePoint))
            printable.append(QString::fromUcs4(&codePoint, 1));
        else
            printable.append(QChar(QChar::ReplacementCharacter));
    }
    return printable;
}

} // namespace ZebrantTool
