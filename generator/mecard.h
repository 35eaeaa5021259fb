/*
 * Holds a contact text as a header and sorted keys, each with its values; parse() fills the record
 * and the query functions read it.
 */
#ifndef ZEBRANT_MECARD_H
#define ZEBRANT_MECARD_H

#include <Zebrant/zebrant_export.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace Zebrant {

struct ZEBRANT_EXPORT MeCardElement
{
    QStringView key;
    QStringList values;
};

struct ZEBRANT_EXPORT MeCardData
{
    // The copy that header and the keys point into; changing it could leave them dangling.
    QString text;
    QStringView header;
    std::vector<MeCardElement> elements;
};

class ZEBRANT_EXPORT MeCard
{
public:
    MeCard();
    MeCard(MeCard &&other) noexcept;
    MeCard &operator=(MeCard &&other) noexcept;
    ~MeCard();

    MeCard(const MeCard &) = delete;
    MeCard &operator=(const MeCard &) = delete;

    static std::optional<MeCard> parse(const QString &data);

    QString header() const;
    QStringView headerView() const;
    QString value(QStringView key) const;
    QStringList values(QStringView key) const;
    QVariantMap toVariantMap() const;

private:
    // Move construction leaves the source null here; its queries then answer as for an empty card.
    std::unique_ptr<MeCardData> d;
};

} // namespace Zebrant

#endif // ZEBRANT_MECARD_H
