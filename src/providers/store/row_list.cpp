#include "providers/store/row_list.h"

#include "platform/preferences/preference_store.h"
#include "providers/store/store_core.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(rowLog, "orvel.store")

/// Rows are read in slices of this many, each on the first free worker.
constexpr size_t rowsPerSlice = 256;

/// Starts `work`, which must not throw, for every place below `count`, slice by slice. The work
/// must outlive the slices.
template <typename Work>
std::vector<QCoro::Task<>> startSlices(size_t count, const Work& work) {
    std::vector<QCoro::Task<>> slices;
    for (size_t first = 0; first < count; first += rowsPerSlice) {
        slices.push_back(offThread([&work, first, end = std::min(count, first + rowsPerSlice)] {
            for (size_t place = first; place < end; ++place) {
                work(place);
            }
        }));
    }
    return slices;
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

Json RowList::parse(const PreferenceRow& row) {
    return parseJson(QByteArrayView(row.json));
}

QCoro::Task<> RowList::loadRows(RowDecoder decode) {
    const int generation = _generation;
    const std::vector<PreferenceRow> rows = storedRows();

    // A row that cannot be read leaves its place empty.
    std::vector<DecodedRow> decoded(rows.size());
    // This frame outlives the work: a task is resumed only by what it awaits, and every slice is
    // awaited, even once the rows are no longer wanted.
    const auto decodeRow = [&rows, &decode, &decoded, key = _key](size_t place) {
        try {
            decoded[place] = decode(rows[place]);
        } catch (const std::exception& error) {
            qCWarning(rowLog) << "Keeping an unreadable row of" << key << ":" << error.what();
        }
    };
    // Each slice is taken in as soon as it and those before it are read, while the workers go on
    // with the next.
    const QPointer<RowList> alive(this);
    bool fullyRead = true;
    size_t place = 0;
    std::vector<QCoro::Task<>> slices = startSlices(rows.size(), decodeRow);
    // The workers need none of this.
    _rows.reserve(std::ssize(rows));
    _rowIds.reserve(std::ssize(rows));
    for (const PreferenceRow& row : rows) {
        _rows.insert({row.id, row.group});
    }
    for (QCoro::Task<>& slice : slices) {
        co_await slice;
        const size_t end = std::min(rows.size(), place + rowsPerSlice);
        if (!alive || generation != _generation) {
            place = end;
            continue;
        }
        for (; place < end; ++place) {
            fullyRead &= acceptRow(rows[place], std::exchange(decoded[place], {}));
        }
    }
    if (!alive) {
        throw Cancelled();
    }
    if (generation == _generation) {
        setFullyRead(fullyRead);
        // The records are held from now on, and the rows as stored are no longer wanted in memory.
        _core.preferences().releaseRows(_key);
    }
}

bool RowList::acceptRow(const PreferenceRow& row, const DecodedRow& accept) {
    if (!accept) {
        return false;
    }
    if (const auto id = accept(row.group)) {
        // One lookup, since a list has thousands of rows and seldom two for one record.
        const qsizetype known = _rowIds.size();
        QString& rowId = _rowIds[{*id, row.group}];
        if (_rowIds.size() == known) {
            _obsoleteRows.append({rowId, row.group});
        }
        rowId = row.id;
    } else {
        _obsoleteRows.append({row.id, row.group});
    }
    return true;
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
