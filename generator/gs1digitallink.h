/*
 * Converts GS1 element strings to Digital Link URIs and back. The static factories parse, check
 * and store the outcome in the private object; the accessors read it, and uri(), elements() and
 * elementString() return empty results unless isValid().
 */
#ifndef ZEBRANT_GS1DIGITALLINK_H
#define ZEBRANT_GS1DIGITALLINK_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QList>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>

namespace Zebrant {

class Gs1DigitalLinkPrivate;

class ZEBRANT_EXPORT Gs1DigitalLink
{
public:
    struct Element
    {
        QString ai;
        QString value;
    };

    Gs1DigitalLink();
    Gs1DigitalLink(const Gs1DigitalLink &other);
    Gs1DigitalLink(Gs1DigitalLink &&other) noexcept;
    Gs1DigitalLink &operator=(const Gs1DigitalLink &other);
    Gs1DigitalLink &operator=(Gs1DigitalLink &&other) noexcept;
    ~Gs1DigitalLink();

    static Gs1DigitalLink fromElementString(const QString &elementString, const QString &domain = QString());
    static Gs1DigitalLink fromUri(const QString &uri);
    static QString defaultDomain();

    bool isValid() const;
    bool isDigitalLinkAddress() const;
    QString uri() const;
    QList<Element> elements() const;
    QString elementString() const;
    QString errorString() const;

private:
    // The pointed-to class is only declared here, so the destructor and copy operations are
    // defined where it is complete.
    QSharedDataPointer<Gs1DigitalLinkPrivate> d;
};

} // namespace Zebrant

#endif // ZEBRANT_GS1DIGITALLINK_H
