#pragma once

#include "platform/preferences/side_value.h"

#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace orvel {

/// `std::monostate` is a stored value that cannot be decoded.
using PreferenceValue = std::variant<std::monostate, QString, QStringList, bool, qint64, double>;

struct StoredValue {
    QString key;
    PreferenceValue value;
};

struct RowAddress {
    QString key;
    QString group;
    QString id;

    bool operator==(const RowAddress&) const = default;
};

[[nodiscard]] inline size_t qHash(const RowAddress& address, size_t seed = 0) {
    return qHashMulti(seed, address.key, address.group, address.id);
}

struct StoredRow {
    RowAddress address;
    qint64 groupPosition = 0;
    qint64 position = 0;
    QByteArray json;
    /// 0 for none.
    qint64 sideId = 0;
};

struct StoredSideValue {
    qint64 id = 0;
    SideValue value;
};

/// Everything on the disk but the side values' bytes, and the rows of the lists that are read late.
struct PreferenceSnapshot {
    std::vector<StoredValue> values;
    std::vector<StoredRow> rows;
    qint64 lastSideId = 0;
    /// The lists read late that have rows, which `rows` leaves out.
    QStringList unreadLists;
};

/// One transaction.
struct PreferenceChanges {
    bool clearFirst = false;
    std::vector<StoredValue> values;
    QStringList removedValues;
    std::vector<StoredRow> rows;
    std::vector<RowAddress> removedRows;
    std::vector<StoredSideValue> sideValues;
};

/// The disk under the preference store. `load` and `commit` block, never overlap, and throw
/// `PreferenceException`; `readSideValue`, `readRow` and `loadList` may be called from any thread
/// at any time.
class PreferenceDatabase {
public:
    virtual ~PreferenceDatabase() = default;

    [[nodiscard]] virtual PreferenceSnapshot load() = 0;
    /// Applies all of the changes durably, or none of them.
    virtual void commit(const PreferenceChanges& changes) = 0;
    [[nodiscard]] virtual std::optional<QByteArray> readSideValue(qint64 id) = 0;
    /// The JSON of a row as last committed, or none when it has no such row or cannot be read.
    [[nodiscard]] virtual std::optional<QByteArray> readRow(const RowAddress& address) = 0;
    /// The rows of a list that `load` left out, in the order of the file. Throws
    /// `PreferenceException` when they cannot be read.
    [[nodiscard]] virtual std::vector<StoredRow> loadList(const QString& key) = 0;
};

} // namespace orvel
