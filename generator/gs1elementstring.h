#ifndef ZEBRANT_GS1ELEMENTSTRING_H
#define ZEBRANT_GS1ELEMENTSTRING_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace Zebrant {

struct Gs1Element
{
    QString ai;
    QString value;
};

// GS1 data checked against the application identifiers it names: the
// bracketed form "(01)09501101530008(10)AB-123" (zint's "[01]..." as well)
// or the raw form a scanner reports, "]C1" and the identifiers and values
// with a group separator after each variable-length value.
struct ZEBRANT_AUTOTEST_EXPORT Gs1ElementString
{
    static constexpr char groupSeparator = '\x1d';

    QList<Gs1Element> elements;
    QString error; // empty when the data is valid

    bool isValid() const { return error.isEmpty() && !elements.isEmpty(); }

    static Gs1ElementString parse(const QString &input);

    // Identifiers and values in a row, `separator` after every value whose
    // identifier has no predefined length, except after the last.
    QByteArray encoded(char separator = groupSeparator) const;
    // "(01)09501101530008(10)AB-123", as printed beneath a symbol.
    QString humanReadable() const;

    // The GS1 Digital Link URI of the elements under domain (an http or
    // https address, perhaps with a path): the primary key and its
    // qualifiers as path segments, every other element a query parameter.
    // Empty on failure, and *error says why.
    QString digitalLink(const QString &domain, QString *error) const;
    // The elements of a GS1 Digital Link URI, checked as parse() checks them
    // and under the rules digitalLink() keeps. *keyInPath says whether the
    // URI's path held a primary key: a Digital Link, even when its data fail.
    static Gs1ElementString fromDigitalLink(const QString &uri, bool *keyInPath = nullptr);
};

} // namespace Zebrant

#endif // ZEBRANT_GS1ELEMENTSTRING_H
