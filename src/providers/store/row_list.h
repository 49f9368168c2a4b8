#pragma once

#include "platform/preferences/preference_row.h"
#include "utils/async.h"
#include "utils/json_fwd.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class StoreCore;

/// The stored form of a list of records: one row each, so that an edit writes one row. A row that
/// cannot be read is never changed or removed, and no media is deleted while there is one, since
/// it may name any file. The same holds until the list has been loaded.
class RowList : public QObject {
public:
    /// A record's id, and what it is filed under; the group is empty in a flat list.
    struct Address {
        QString id{};
        QString group{};

        bool operator==(const Address&) const = default;
        friend size_t qHash(const Address& address, size_t seed = 0) {
            return qHashMulti(seed, address.id, address.group);
        }
    };

    RowList(StoreCore& core, QString preferenceKey);

    /// Reads the rows in their order.
    ///
    /// `decode(json, row)` runs on several workers at once and gives an optional record. It throws
    /// for a row that it cannot read. `accept(record, group)` then takes each record in, and gives
    /// the optional id under which it will be put from now on. A row for which either gives nothing
    /// is obsolete, and goes with the next write.
    template <typename Decode, typename Accept>
    QCoro::Task<> load(Decode decode, Accept accept);

    /// The same for a `decode(row)` that reads the row's JSON itself, and throws `JsonError` for
    /// a row whose JSON cannot be read.
    template <typename Decode, typename Accept>
    QCoro::Task<> loadStored(Decode decode, Accept accept);

    /// Whether the list has been loaded and every row could be read.
    [[nodiscard]] bool isFullyRead() const { return _fullyRead; }

    /// Replaces the record in its place, or appends it to its group.
    void put(const Address& address, const Json& record, SideValue side = {});
    void remove(const Address& address);
    /// Removes the record with the next write.
    void markObsolete(const Address& address);
    /// Forgets all rows without touching them, because the preference store is being wiped.
    void clear();

private:
    /// Holds a decoded record. Calling it takes the record in, and gives its id.
    using DecodedRow = std::function<std::optional<QString>(const QString& group)>;
    using RowDecoder = std::function<DecodedRow(const PreferenceRow&)>;

    QCoro::Task<> loadRows(RowDecoder decode);
    [[nodiscard]] static Json parse(const PreferenceRow& row);
    /// Takes in a row that was read, and says whether it could be.
    bool acceptRow(const PreferenceRow& row, const DecodedRow& accept);
    [[nodiscard]] std::vector<PreferenceRow> storedRows();
    [[nodiscard]] QString rowIdFor(const Address& address);
    void removeObsoleteRows();
    void setFullyRead(bool fullyRead);

    StoreCore& _core;
    QString _key;
    bool _fullyRead = false;
    int _generation = 0;
    /// A row is named after its record, unless another row already has that name.
    QHash<Address, QString> _rowIds;
    QSet<Address> _rows;
    QList<Address> _obsoleteRows;
};

template <typename Decode, typename Accept>
QCoro::Task<> RowList::load(Decode decode, Accept accept) {
    co_await loadStored([&decode](const PreferenceRow& row) { return decode(parse(row), row); },
                        std::move(accept));
}

template <typename Decode, typename Accept>
QCoro::Task<> RowList::loadStored(Decode decode, Accept accept) {
    co_await loadRows([&](const PreferenceRow& row) -> DecodedRow {
        return [&accept, record = decode(row)](const QString& group) mutable {
            return record ? accept(std::move(*record), group) : std::nullopt;
        };
    });
}

} // namespace orvel
