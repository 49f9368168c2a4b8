#include "providers/store/row_list.h"

#include "platform/preferences/preference_store.h"
#include "providers/store/store_core.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(rowLog, "orvel.store")

/// Calls `work`, which must not throw, for every place below `count`, on as many workers as are
/// free.
QCoro::Task<> forEachOffThread(size_t count, std::function<void(size_t place)> work) {
    constexpr size_t placesPerSlice = 256;
    std::vector<QCoro::Task<>> slices;
    for (size_t first = 0; first < count; first += placesPerSlice) {
        slices.push_back(offThread([&work, first, end = std::min(count, first + placesPerSlice)] {
            for (size_t place = first; place < end; ++place) {
                work(place);
            }
        }));
    }
    for (QCoro::Task<>& slice : slices) {
        co_await slice;
    }
}

} // namespace

RowList::RowList(StoreCore& core, QString preferenceKey)
    : _core(core), _key(std::move(preferenceKey)) {
    setFullyRead(false);
}

void RowList::put(const Address& address, const Json& record, SideValue side) {
    removeObsoleteRows();
    PreferenceRow row{address.group, rowIdFor(address), toJsonBytes(record), std::move(side)};
    _core.save([key = _key, row](PreferenceStore& preferences) { preferences.putRow(key, row); });
}

void RowList::remove(const Address& address) {
    markObsolete(address);
    removeObsoleteRows();
}

void RowList::markObsolete(const Address& address) {
    if (_rowIds.contains(address)) {
        _obsoleteRows.append({_rowIds.take(address), address.group});
    }
}

void RowList::clear() {
    ++_generation;
    _rowIds.clear();
    _rows.clear();
    _obsoleteRows.clear();
    setFullyRead(true);
}

QCoro::Task<> RowList::loadRows(RowDecoder decode) {
    const int generation = _generation;
    const std::vector<PreferenceRow> rows = storedRows();
    _rows.reserve(std::ssize(rows));
    _rowIds.reserve(std::ssize(rows));
    for (const PreferenceRow& row : rows) {
        _rows.insert({row.id, row.group});
    }

    // A row that cannot be read leaves its place empty.
    std::vector<DecodedRow> decoded(rows.size());
    // This frame outlives the work: a task is resumed only by what it awaits.
    const auto decodeRow = [&rows, &decode, &decoded, key = _key](size_t place) {
        try {
            decoded[place] = decode(parseJson(QByteArrayView(rows[place].json)), rows[place]);
        } catch (const std::exception& error) {
            qCWarning(rowLog) << "Keeping an unreadable row of" << key << ":" << error.what();
        }
    };
    if (!rows.empty()) {
        co_await guarded(this, forEachOffThread(rows.size(), decodeRow));
    }
    if (generation != _generation) {
        co_return;
    }

    bool fullyRead = true;
    for (size_t place = 0; place < rows.size(); ++place) {
        const PreferenceRow& row = rows[place];
        const DecodedRow accept = std::exchange(decoded[place], {});
        if (!accept) {
            fullyRead = false;
        } else if (const auto id = accept(row.group)) {
            markObsolete({*id, row.group});
            _rowIds.insert({*id, row.group}, row.id);
        } else {
            _obsoleteRows.append({row.id, row.group});
        }
    }
    setFullyRead(fullyRead);
}

std::vector<PreferenceRow> RowList::storedRows() {
    PreferenceStore& preferences = _core.preferences();
    try {
        return preferences.rows(_key);
    } catch (const PreferenceTypeException&) {
        // The first write would replace a plain text under this key. As a row it is safe.
        const QByteArray text = preferences.getString(_key).value_or(QString()).toUtf8();
        preferences.putRow(_key, {.id = u"unreadable"_s, .json = text});
        return preferences.rows(_key);
    }
}

QString RowList::rowIdFor(const Address& address) {
    if (const auto known = _rowIds.constFind(address); known != _rowIds.cend()) {
        return *known;
    }
    Address row = address;
    while (_rows.contains(row)) {
        row.id += u'+';
    }
    _rows.insert(row);
    _rowIds.insert(address, row.id);
    return row.id;
}

void RowList::removeObsoleteRows() {
    for (const Address& row : std::exchange(_obsoleteRows, {})) {
        _rows.remove(row);
        _core.save([key = _key, row](PreferenceStore& preferences) {
            preferences.removeRow(key, row.group, row.id);
        });
    }
}

void RowList::setFullyRead(bool fullyRead) {
    _fullyRead = fullyRead;
    _core.media().setFullyRead(_key, fullyRead);
}

} // namespace orvel
