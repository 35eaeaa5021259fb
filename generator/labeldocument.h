/*
 * Declares LabelDocument, a set of static functions that put a page out as PDF or SVG bytes or
 * paint it with a QPainter, and DotGrid, a small value type that relates millimetres to the dots
 * of a given resolution. LabelDocument cannot be constructed and declares no data, so each call
 * gets its input through its arguments. DotGrid carries one number, set when it is constructed.
 */
#ifndef ZEBRANT_LABELDOCUMENT_H
#define ZEBRANT_LABELDOCUMENT_H

#include <Zebrant/barcode.h>
#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>

// A forward declaration is enough, as QPainter is named only by reference here.
QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace Zebrant {

class ZEBRANT_EXPORT LabelDocument
{
public:
    LabelDocument() = delete;

    enum Unit : quint8 {
        Millimetre = 0,
        Pixel = 1,
        Point = 2,
    };

    using Painting = std::function<bool(QPainter &painter)>;

    static QByteArray pdf(const QSizeF &pageSize, Unit unit, const Painting &painting,
                          const QString &creator = QString());
    static QByteArray pdf(const Barcode &barcode, const QSizeF &pageSize, Unit unit, const QRectF &symbol,
                          Barcode::TextPlacement text = Barcode::NoText);
    static QByteArray svg(const Barcode &barcode, const QSizeF &pageSize, Unit unit, const QRectF &symbol,
                          Barcode::TextPlacement text = Barcode::NoText);
    static bool paintPage(QPainter &painter, const Barcode &barcode, const QSizeF &pageSize, const QRectF &symbol,
                          Barcode::TextPlacement text = Barcode::NoText);
};

class ZEBRANT_EXPORT DotGrid
{
public:
    // Stores the number unchecked, so zero, negative numbers and NaN get in too.
    constexpr explicit DotGrid(qreal dotsPerInch) noexcept
        : m_dotsPerInch(dotsPerInch)
    {
    }

    constexpr qreal dotsPerInch() const noexcept { return m_dotsPerInch; }
    bool isValid() const noexcept;

    qreal dotMillimetres() const noexcept;
    int dots(qreal millimetres) const noexcept;
    qreal nearestModuleWidth(qreal millimetres) const noexcept;
    qreal snapped(qreal millimetres) const noexcept;
    QPointF snapped(const QPointF &millimetres) const noexcept;

private:
    qreal m_dotsPerInch;
};

} // namespace Zebrant

#endif // ZEBRANT_LABELDOCUMENT_H
