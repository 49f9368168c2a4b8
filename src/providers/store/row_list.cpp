/*
 * Keeps account of which stored row holds each record of a list, and turns every edit into a row
 * write or removal handed to the store core. `_names` and `_elsewhere` describe the same records
 * and change together. A load first claims the names of all stored rows, then settles them one by
 * one as their records are taken in. Rows no longer wanted gather in `_obsoleteRows`, which the
 * writing methods empty before they write, so a load by itself removes nothing.
 */
#include "providers/store/row_list.h"

#include "platform/preferences/preference_store.h"
#include "providers/store/store_core.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(rowLog, "orvel.store")

} // namespace

RowList::RowList(StoreCore& core, QString preferenceKey, Media media)
    : _core(core), _key(std::move(preferenceKey)), _media(media) {
    // Until a load finishes, the media index counts this key as unread, which holds back every
    // deletion of media files.
    setFullyRead(false);
}

void RowList::put(const Address& address, const Json& record, SideValue side) {
    putEncoded(address, toJsonBytes(record), std::move(side));
}

void RowList::putEncoded(const Address& address, QByteArray record, SideValue side) {
    // Must come before the row is chosen, since it frees the names of the rows it removes. If
    // record "7" was marked obsolete and is put again, it gets row "7" back; in the other order
    // that name would still be taken and the record would land in "7+".
    removeObsoleteRows();
    PreferenceRow row{address.group, rowIdFor(address), std::move(record), std::move(side)};
    StoreCore::WriteTarget target{.key = _key, .group = row.group, .row = row.id};
    _core.save([key = _key, row](PreferenceStore& preferences) { preferences.putRow(key, row); },
               std::move(target));
}

void RowList::remove(const Address& address) {
    markObsolete(address);
    removeObsoleteRows();
}

void RowList::markObsolete(const Address& address) {
    // A record that is not held leaves nothing to remove. The row keeps its name until its removal
    // is handed over.
    if (auto rowId = forgetRowOf(address)) {
        _obsoleteRows.append({std::move(*rowId), address.group});
    }
}

void RowList::markKeptAsideObsolete(const Address& row) {
    _obsoleteRows.append(row);
}

void RowList::removeKeptAside(const QList<Address>& rows) {
    if (rows.isEmpty()) {
        return;
    }
    _obsoleteRows.append(rows);
    removeObsoleteRows();
}

// Goes by the row's own address and leaves the bookkeeping alone, so no record becomes held by
// this row.
void RowList::putKeptAside(const Address& row, const Json& record) {
    removeObsoleteRows();
    PreferenceRow written{row.group, row.id, toJsonBytes(record)};
    _core.save(
        [key = _key, written](PreferenceStore& preferences) { preferences.putRow(key, written); },
        {.key = _key, .group = row.group, .row = row.id});
}

void RowList::clear() {
    // A load still under way compares this number after each slice, and takes in nothing more once
    // it differs.
    ++_generation;
    _names.clear();
    _elsewhere.clear();
    _obsoleteRows.clear();
    // A list without rows has none unread, so it no longer holds back media deletion.
    setFullyRead(true);
}

Json RowList::parse(const PreferenceRow& row) {
    return parseJson(QByteArrayView(row.json));
}

std::vector<QCoro::Task<>> RowList::startSlices(size_t rows, SliceReader read) {
    std::vector<QCoro::Task<>> slices;
    slices.reserve(sliceCount(rows));
    // With 600 rows this gives the slices [0, 256), [256, 512) and [512, 600); with none, no task
    // is started.
    for (size_t first = 0; first < rows; first += rowsPerSlice) {
        slices.push_back(
            offThread([read, slice = first / rowsPerSlice, first,
                       end = std::min(rows, first + rowsPerSlice)] { read(slice, first, end); }));
    }
    return slices;
}

qsizetype RowList::groupRunLength(const std::vector<PreferenceRow>& rows, size_t place,
                                  size_t end) {
    // `place` must lie below `end`, as the row there is read at once. A group that goes on past
    // `end` is counted only up to it.
    const auto from = rows.begin() + static_cast<std::ptrdiff_t>(place);
    return std::find_if(from, rows.begin() + static_cast<std::ptrdiff_t>(end),
                        [&group = from->group](const PreferenceRow& other) {
                            return other.group != group;
                        }) -
           from;
}

void RowList::warnUnreadable(const QString& key, const std::exception& error) {
    qCWarning(rowLog) << "Keeping an unreadable row of" << key << ":" << error.what();
}

size_t RowList::beginLoad(const std::vector<PreferenceRow>& rows) {
    _names.reserve(_names.size() + std::ssize(rows));
    // The rows of a group come together, so each change of group is one more.
    size_t groups = 0;
    const QString* group = nullptr;
    for (const PreferenceRow& row : rows) {
        // Every name is claimed before the first record is taken in, so that a record put while
        // the load is still waiting for slices cannot be given the name of a stored row.
        _names[{row.id, row.group}].isRow = true;
        if (!group || *group != row.group) {
            group = &row.group;
            ++groups;
        }
    }
    return groups;
}

// If the rows "7" and "7+" both give record "7", in that order, the record ends up in "7+" and row
// "7" becomes obsolete.
void RowList::acceptRow(const PreferenceRow& row, const std::optional<QString>& recordId) {
    if (!recordId) {
        _obsoleteRows.append({row.id, row.group});
    } else if (auto before = setRowOf({*recordId, row.group}, row.id)) {
        // Of two rows of one record, the one taken in later holds it.
        _obsoleteRows.append({std::move(*before), row.group});
    }
}

void RowList::finishLoad(bool fullyRead) {
    setFullyRead(fullyRead);
    // The records are held from now on, and the rows as stored are no longer wanted in memory.
    _core.preferences().releaseRows(_key);
}

QCoro::Task<> RowList::loadFromDisk() {
    return _core.preferences().loadList(_key);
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

std::optional<QString> RowList::rowOf(const Address& record) const {
    const auto names = _names.constFind(record);
    if (names == _names.cend()) {
        return std::nullopt;
    }
    if (names->isRecordInOwnRow) {
        return record.id;
    }
    if (names->isRecordElsewhere) {
        return _elsewhere.value(record);
    }
    return std::nullopt;
}

// Leaves `isRow` as it is: `beginLoad` or `rowIdFor` has claimed the row's name by then.
std::optional<QString> RowList::setRowOf(const Address& record, const QString& rowId) {
    // One lookup in the common case, since a list has thousands of rows and seldom two for one
    // record, or one not named after its record.
    Names& names = _names[record];
    std::optional<QString> before;
    if (names.isRecordInOwnRow) {
        before = record.id;
    } else if (names.isRecordElsewhere) {
        before = _elsewhere.take(record);
    }
    names.isRecordInOwnRow = rowId == record.id;
    names.isRecordElsewhere = !names.isRecordInOwnRow;
    if (names.isRecordElsewhere) {
        _elsewhere.insert(record, rowId);
    }
    return before;
}

std::optional<QString> RowList::forgetRowOf(const Address& record) {
    const auto names = _names.find(record);
    if (names == _names.end()) {
        return std::nullopt;
    }
    std::optional<QString> before;
    if (names->isRecordInOwnRow) {
        before = record.id;
    } else if (names->isRecordElsewhere) {
        before = _elsewhere.take(record);
    }
    // `isRow` stays, because the row is still stored, and the entry goes only when nothing else
    // needs it.
    names->isRecordInOwnRow = false;
    names->isRecordElsewhere = false;
    if (names->isEmpty()) {
        _names.erase(names);
    }
    return before;
}

QString RowList::rowIdFor(const Address& address) {
    // A record already held keeps its row, whatever that is called, so an edit replaces it in
    // place.
    if (auto known = rowOf(address)) {
        return std::move(*known);
    }
    Address row = address;
    // The name may belong to a row that gave no record, such as an unreadable one, which must not
    // be overwritten. With "7" and "7+" both taken, a new record "7" goes to "7++".
    while (_names.value(row).isRow) {
        row.id += u'+';
    }
    _names[row].isRow = true;
    setRowOf(address, row.id);
    return row.id;
}

void RowList::removeObsoleteRows() {
    for (const Address& row : std::exchange(_obsoleteRows, {})) {
        if (const auto names = _names.find(row); names != _names.end()) {
            // From here on the name can be given to another record of the same group.
            names->isRow = false;
            if (names->isEmpty()) {
                _names.erase(names);
            }
        }
        _core.save(
            [key = _key, row](PreferenceStore& preferences) {
                preferences.removeRow(key, row.group, row.id);
            },
            {.key = _key, .group = row.group, .row = row.id});
    }
}

void RowList::setFullyRead(bool fullyRead) {
    _fullyRead = fullyRead;
    if (_media == Media::named) {
        _core.media().setFullyRead(_key, fullyRead);
    }
}

} // namespace orvel
