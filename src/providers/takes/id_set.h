#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace orvel {

/// The ids filed under one key of a table's index. Most keys hold one id or a few, and a hash set
/// costs over a kilobyte even for one, so the ids are kept in a list, and their places are hashed
/// only while there are many and some id is looked for.
class IdSet {
public:
    void insert(const QString& id);
    /// For an id that the set is known not to hold, which spares looking for it.
    void insertNew(const QString& id);
    void remove(const QString& id);
    [[nodiscard]] bool contains(const QString& id) const { return placeOf(id) >= 0; }
    [[nodiscard]] bool isEmpty() const { return _ids.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return _ids.size(); }

    /// In no particular order.
    [[nodiscard]] QList<QString>::const_iterator begin() const { return _ids.cbegin(); }
    [[nodiscard]] QList<QString>::const_iterator end() const { return _ids.cend(); }

private:
    [[nodiscard]] qsizetype placeOf(const QString& id) const;

    QList<QString> _ids;
    /// Empty while a walk over `_ids` is quicker, and until an id is first looked for: most sets
    /// are only added to and read whole, as when a list loads.
    mutable QHash<QString, qsizetype> _places;
};

} // namespace orvel
