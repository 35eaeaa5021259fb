#include "gs1digitallink.h"

#include "gs1elementstring.h"

#include <QtCore/QSharedData>

namespace Zebrant {

class Gs1DigitalLinkPrivate : public QSharedData
{
public:
    QString uri;
    Gs1ElementString elements;
    QString error;
    bool keyInPath = false;
};

/*!
    \class Zebrant::Gs1DigitalLink gs1digitallink.h <Zebrant/gs1digitallink.h>
    \brief A GS1 Digital Link URI and the GS1 data it carries.

    GS1 data for a QR Code or a Data Matrix on retail goods travels as a web
    address: `https://id.gs1.org/01/09506000134352/10/ABC123?17=271231`. The
    primary key (01, the GTIN) and its key qualifiers (22, 10, 21, in that
    order) are path segments, every other application identifier a query
    parameter, and values are percent-encoded except for letters, digits
    and `- . _ ~`. Both directions check each value as GS1 data given with
    Barcode::Gs1Data is checked: lengths, characters, dates and check digits.

    \code
    const Zebrant::Gs1DigitalLink link =
        Zebrant::Gs1DigitalLink::fromElementString(QStringLiteral("(01)09506000134352(10)ABC123"));
    if (link.isValid())
        barcode.setData(link.uri()); // a QR Code of the URI
    \endcode
*/

/*!
    \struct Zebrant::Gs1DigitalLink::Element gs1digitallink.h <Zebrant/gs1digitallink.h>
    \brief One application identifier and its value.
*/

/*!
    \var Zebrant::Gs1DigitalLink::Element::ai
    \brief The application identifier, two to four digits ("01", "3103").
*/

/*!
    \var Zebrant::Gs1DigitalLink::Element::value
    \brief The value, with its percent-encoding undone.
*/

/*!
    An invalid link, holding nothing.
*/
Gs1DigitalLink::Gs1DigitalLink() : d(new Gs1DigitalLinkPrivate) {}

/*!
    A copy of \a other; copies share their data.
*/
Gs1DigitalLink::Gs1DigitalLink(const Gs1DigitalLink &other) = default;

/*!
    Takes the data of \a other.
*/
Gs1DigitalLink::Gs1DigitalLink(Gs1DigitalLink &&other) noexcept = default;

/*!
    Makes this link a copy of \a other.
*/
Gs1DigitalLink &Gs1DigitalLink::operator=(const Gs1DigitalLink &other) = default;

/*!
    Takes the data of \a other.
*/
Gs1DigitalLink &Gs1DigitalLink::operator=(Gs1DigitalLink &&other) noexcept = default;

/*!
    Destroys the link.
*/
Gs1DigitalLink::~Gs1DigitalLink() = default;

/*!
    The Digital Link of the GS1 data \a elementString, in the bracketed form
    "(01)09506000134352(10)ABC123" or the raw form beginning with a
    symbology identifier such as "]C1", under \a domain: an http or https
    address, perhaps with a path ("https://example.com/dl"); a name without
    a scheme gets https, and an empty one is defaultDomain().

    The data need exactly one primary key: (01) GTIN, (00) SSCC, (401) GINC,
    (402) GSIN, (414) or (415) GLN. On failure the result is not valid and
    errorString() says why.
*/
Gs1DigitalLink Gs1DigitalLink::fromElementString(const QString &elementString, const QString &domain)
{
    Gs1DigitalLink link;
    link.d->elements = Gs1ElementString::parse(elementString);
    link.d->error = link.d->elements.error;
    if (link.d->error.isEmpty())
        link.d->uri = link.d->elements.digitalLink(domain, &link.d->error);
    return link;
}

/*!
    The GS1 data of the Digital Link \a uri, as a scanner reads it from a
    symbol. The primary key and its qualifiers end the path, which may begin
    with segments of the resolver's own; query parameters named by digits
    are application identifiers, others are passed over. A GTIN of 8, 12 or
    13 digits stands for its 14-digit form. The rules of
    fromElementString() hold here too: one primary key, no identifier
    twice, and the key's qualifiers only in the path. On failure (not a
    Digital Link, bad percent-encoding, or GS1 data that fail their checks)
    the result is not valid and errorString() says why;
    isDigitalLinkAddress() tells a Digital Link whose data fail from an
    address that is none.
*/
Gs1DigitalLink Gs1DigitalLink::fromUri(const QString &uri)
{
    Gs1DigitalLink link;
    link.d->elements = Gs1ElementString::fromDigitalLink(uri, &link.d->keyInPath);
    link.d->error = link.d->elements.error;
    if (link.d->error.isEmpty())
        link.d->uri = uri;
    return link;
}

/*!
    GS1's own resolver, "https://id.gs1.org", the domain of a link made
    without one.
*/
QString Gs1DigitalLink::defaultDomain()
{
    return QStringLiteral("https://id.gs1.org");
}

/*!
    Whether the link holds a URI and valid GS1 data.
*/
bool Gs1DigitalLink::isValid() const
{
    return d->error.isEmpty() && !d->uri.isEmpty();
}

/*!
    Whether the link was read by fromUri() from an http or https address
    whose path holds a GS1 primary key and its value: a Digital Link, also
    when its GS1 data fail their checks (then isValid() is false and
    errorString() says why). False for other addresses and for links made
    by fromElementString().
*/
bool Gs1DigitalLink::isDigitalLinkAddress() const
{
    return d->keyInPath;
}

/*!
    The URI, empty when the link is not valid.
*/
QString Gs1DigitalLink::uri() const
{
    return isValid() ? d->uri : QString();
}

/*!
    The application identifiers and their values: the primary key first,
    then its qualifiers, then the other identifiers in the order given.
    Empty when the link is not valid.
*/
QList<Gs1DigitalLink::Element> Gs1DigitalLink::elements() const
{
    QList<Element> elements;
    if (!isValid())
        return elements;
    for (const Gs1Element &element : d->elements.elements)
        elements.append({element.ai, element.value});
    return elements;
}

/*!
    The GS1 data in the bracketed form, "(01)09506000134352(10)ABC123", as
    printed under a symbol; empty when the link is not valid.
*/
QString Gs1DigitalLink::elementString() const
{
    return isValid() ? d->elements.humanReadable() : QString();
}

/*!
    Why the link is not valid, or an empty string.
*/
QString Gs1DigitalLink::errorString() const
{
    return d->error;
}

} // namespace Zebrant
