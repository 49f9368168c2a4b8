/*
 * Keeps preferences in memory as plain values and as lists of grouped, positioned rows, and tracks
 * what the file still lacks. Loaded rows are filed into per-key lists, large ones on several
 * threads, and merged by the constructing thread. Changes pass through `setValue`, `place`,
 * `removeRow` and `removeList`, which alter the maps and note just the key or address as unsaved.
 * `takeChanges` later looks up the current form of what was noted; its caller then reports the
 * outcome through `changesWereSaved` or `changesWereRefused`. A key that is changed here holds
 * either a value or a list, as writing one form removes the other.
 */
#include "platform/preferences/preference_contents.h"

#include "platform/preferences/preference_exception.h"

#include <QThread>
#include <QtNumeric>

#include <algorithm>
#include <future>
#include <limits>
#include <tuple>

namespace orvel {
namespace {

/// Rows lie this far apart, so that one can be put between two others without moving them.
constexpr qint64 positionGap = 1 << 20;
/// A list of at least this many rows is worth a thread of its own to file.
constexpr qsizetype rowsFiledApart = 2048;
constexpr qint64 lastPosition = std::numeric_limits<qint64>::max();

/// Positions from a file written elsewhere may lie anywhere in 64 bits. A step past the last one
/// stays on it, and rows that share a position keep the order of their ids.
qint64 stepPast(qint64 position, qint64 step) {
    qint64 next = 0;
    // `next` is used only if the sum fits. From 5 below the last position, a step of `positionGap`
    // overflows and gives the last position itself. The step must be positive, as overflow is
    // taken to lie at the upper end.
    return qAddOverflow(position, step, &next) ? lastPosition : next;
}

} // namespace

PreferenceContents::PreferenceContents(PreferenceSnapshot snapshot,
                                       std::weak_ptr<PreferenceDatabase> database)
    : _database(std::move(database)),
      _unreadLists(snapshot.unreadLists.begin(), snapshot.unreadLists.end()),
      _lastSideId(snapshot.lastSideId) {
    for (auto& [key, value] : snapshot.values) {
        _values.emplace(key, std::move(value));
    }
    // The largest lists are filed side by side, each by a thread of its own, and this one files
    // the rest. A thread takes only its own lists' rows, which no other touches.
    const std::vector<QStringList> shares = sharesOfLists(snapshot.rows);
    // These futures come from `std::async`, so destroying one waits for its thread. Being declared
    // after `shares`, they go first if an exception leaves the constructor, and no thread outlives
    // the rows and shares that it refers to.
    std::vector<std::future<Filed>> others;
    others.reserve(shares.size());
    for (size_t share = 1; share < shares.size(); ++share) {
        others.push_back(std::async(std::launch::async, [this, &snapshot, &shares, share] {
            return file(snapshot.rows, shares, share);
        }));
    }
    // The other threads may still be filing while this result is taken in. That works because
    // `file` reads no member but `_database`, and `takeIn`, which writes the others, runs on this
    // thread alone.
    takeIn(file(snapshot.rows, shares, 0));
    for (auto& other : others) {
        takeIn(other.get());
    }
}

PreferenceContents PreferenceContents::readList(const std::shared_ptr<PreferenceDatabase>& database,
                                                const QString& key) {
    // A temporary store is built from this list's rows alone, so they are filed and sorted by the
    // same code as at startup. With one key there is one share, and the calling thread does all
    // the work.
    return {{.rows = database->loadList(key)}, database};
}

// Moves the filed rows out of the temporary store. If the file had no rows for the key, neither
// map gets an entry, and `holdsList` turns false once the key leaves `_unreadLists`.
void PreferenceContents::takeInList(const QString& key, PreferenceContents read) {
    Q_ASSERT(awaitsList(key));
    _unreadLists.remove(key);
    if (const auto list = read._lists.find(key); list != read._lists.end()) {
        _lists.emplace(key, std::move(*list));
    }
    if (const auto rows = read._rowsAsLoaded.find(key); rows != read._rowsAsLoaded.end()) {
        _rowsAsLoaded.emplace(key, std::move(*rows));
    }
    // The next new group is numbered from this, so it must cover the groups just taken in, or a
    // new group could land before them.
    _lastGroupPosition = std::max(_lastGroupPosition, read._lastGroupPosition);
}

std::vector<QStringList> PreferenceContents::sharesOfLists(const std::vector<StoredRow>& rows) {
    QHash<QString, qsizetype> sizes;
    // `run` and `size` remember the last row's key and its counter, so a stretch of rows with one
    // key costs one lookup. An insertion may move the counters, but `size` is fetched again on
    // each lookup, so it doesn't go stale.
    const QString* run = nullptr;
    qsizetype* size = nullptr;
    for (const StoredRow& row : rows) {
        if (!run || *run != row.address.key) {
            run = &row.address.key;
            size = &sizes[*run];
        }
        ++*size;
    }
    // Largest first. With four threads and lists of 10000, 5000, 3000 and 100 rows, the first
    // share gets the lists of 10000 and 100, and two more shares get one list each. Without rows
    // there is still one share, an empty one, so `file` can be called for share 0.
    QStringList keys = sizes.keys();
    std::ranges::sort(keys, std::greater(),
                      [&sizes](const QString& key) { return sizes.value(key); });
    std::vector<QStringList> shares(1);
    const auto threads = static_cast<size_t>(std::max(1, QThread::idealThreadCount()));
    for (qsizetype place = 0; place < keys.size(); ++place) {
        if (place > 0 && shares.size() < threads && sizes.value(keys[place]) >= rowsFiledApart) {
            shares.push_back({keys[place]});
        } else {
            shares.front().append(keys[place]);
        }
    }
    return shares;
}

PreferenceContents::Filed PreferenceContents::file(std::vector<StoredRow>& rows,
                                                   const std::vector<QStringList>& shares,
                                                   size_t share) const {
    Filed filed;
    const QStringList& mine = shares[share];
    for (const QString& key : mine) {
        filed.lists.insert(key, {});
    }
    // The rows of the few lists lie mixed, and each is told by its key, which leads to its list if
    // this share has it. No list is added from here on, so none moves.
    std::vector<AsRead> read(static_cast<size_t>(mine.size()));
    const std::vector<Known> known = knownLists(shares, share, filed, read);
    const Known* last = nullptr;
    const auto knownFor = [&known, &last](const StoredRow& row) -> const Known& {
        if (!last || last->key != row.address.key) {
            // The search finds a match for each row, since `knownLists` names the keys of all
            // shares and those were gathered from these same rows. Leaving out the other shares'
            // keys would make this dereference the end.
            last = &*std::ranges::find(known, row.address.key, &Known::key);
        }
        return *last;
    };
    // A first pass only counts, so that each list's vectors are allocated once at their full size.
    // The pointer difference is the list's place in this share: a pointer to the third element
    // counts into `counts[2]`.
    std::vector<size_t> counts(read.size());
    for (const StoredRow& row : rows) {
        if (const Known& list = knownFor(row); list.read) {
            ++counts[static_cast<size_t>(list.read - read.data())];
        }
    }
    for (size_t place = 0; place < read.size(); ++place) {
        read[place].rows.reserve(counts[place]);
        read[place].places.reserve(counts[place]);
    }
    for (auto& row : rows) {
        if (const Known& owner = knownFor(row); owner.list) {
            fileRow(row, owner, filed);
        }
    }
    // If a group's rows disagreed on its position, the order can't be taken from the rows as read,
    // as each carries its own idea of it. Such a list is sorted from the filed groups, which hold
    // one position each.
    for (qsizetype place = 0; place < mine.size(); ++place) {
        AsRead& list = read[static_cast<size_t>(place)];
        filed.rowsInOrder.emplace(
            mine[place], list.groupsAgree ? inOrder(std::move(list))
                                          : inOrder(mine[place], filed.lists[mine[place]]));
    }
    return filed;
}

std::vector<PreferenceContents::Known>
PreferenceContents::knownLists(const std::vector<QStringList>& shares, size_t share, Filed& filed,
                               std::vector<AsRead>& read) {
    std::vector<Known> known;
    for (size_t each = 0; each < shares.size(); ++each) {
        for (qsizetype place = 0; place < shares[each].size(); ++place) {
            const QString& key = shares[each][place];
            known.push_back(each == share ? Known{key, &*filed.lists.find(key),
                                                  &read[static_cast<size_t>(place)]}
                                          : Known{key, nullptr, nullptr});
        }
    }
    return known;
}

// Moves the group, id and JSON out of the row but leaves its key alone: other threads compare the
// keys of all rows while this runs, and this thread still reads them too.
void PreferenceContents::fileRow(StoredRow& row, const Known& owner, Filed& filed) const {
    // The rows of a group share its name as the list holds it: one copy in memory, which
    // compares equal to itself without reading the text.
    auto group = owner.list->find(row.address.group);
    if (group == owner.list->end()) {
        group = owner.list->emplace(std::move(row.address.group), Group());
    } else if (group->position != row.groupPosition) {
        owner.read->groupsAgree = false;
    }
    // The last row read decides the group's position if they differ. `lastEntryPosition` starts at
    // 0 and only rises, so rows with negative positions leave it at 0.
    group->position = row.groupPosition;
    group->lastEntryPosition = std::max(group->lastEntryPosition, row.position);
    const Entry& entry = group->entries[row.address.id] = {
        .position = row.position,
        .json = std::move(row.json),
        .side = row.sideId == 0 ? SideValue() : SideValue::stored(row.sideId, _database),
        .loaded = true};
    filed.lastGroupPosition = std::max(filed.lastGroupPosition, row.groupPosition);
    owner.read->places.push_back({row.groupPosition, row.position, owner.read->rows.size()});
    // The id was copied as the map's key above, so it can be moved only now. The JSON here shares
    // its bytes with the filed entry, as `QByteArray` copies do until one is changed.
    owner.read->rows.push_back({group.key(), std::move(row.address.id), entry.json, entry.side});
}

std::vector<PreferenceRow> PreferenceContents::inOrder(AsRead read) {
    // By the position of the group, then by its own, as when sorted from the lists filed. A list
    // that was written at once is stored in that order, and is then taken as it is.
    const auto precedes = [&read](const AsRead::Place& one, const AsRead::Place& other) {
        if (one.groupPosition != other.groupPosition) {
            return one.groupPosition < other.groupPosition;
        }
        const PreferenceRow& row = read.rows[one.row];
        const PreferenceRow& next = read.rows[other.row];
        if (row.group != next.group) {
            return row.group < next.group;
        }
        return one.position != other.position ? one.position < other.position : row.id < next.id;
    };
    if (std::ranges::is_sorted(read.places, precedes)) {
        return std::move(read.rows);
    }
    // Only the small places are sorted, while the rows stay where their indices point. Each index
    // occurs once, so the loop below moves each row out exactly once.
    std::ranges::sort(read.places, precedes);
    std::vector<PreferenceRow> ordered;
    ordered.reserve(read.places.size());
    for (const AsRead::Place& place : read.places) {
        ordered.push_back(std::move(read.rows[place.row]));
    }
    return ordered;
}

void PreferenceContents::takeIn(Filed filed) {
    for (auto list = filed.lists.begin(); list != filed.lists.end(); ++list) {
        _lists.emplace(list.key(), std::move(*list));
    }
    for (auto rows = filed.rowsInOrder.begin(); rows != filed.rowsInOrder.end(); ++rows) {
        _rowsAsLoaded.emplace(rows.key(), std::move(*rows));
    }
    _lastGroupPosition = std::max(_lastGroupPosition, filed.lastGroupPosition);
}

// The pointer leads into the hash and holds only until `_values` next changes. Null means that the
// key has no plain value, though it may have a list.
const PreferenceValue* PreferenceContents::findValue(const QString& key) const {
    const auto found = _values.find(key);
    return found == _values.end() ? nullptr : &*found;
}

// The first call for a loaded list hands over the rows sorted at load and forgets them, although
// the method is const. Later calls, or a first one after a change or `release`, sort the filed
// entries again. An unknown key gives no rows.
std::vector<PreferenceRow> PreferenceContents::rows(const QString& key) const {
    if (const auto loaded = _rowsAsLoaded.find(key); loaded != _rowsAsLoaded.end()) {
        std::vector<PreferenceRow> rows = std::move(*loaded);
        _rowsAsLoaded.erase(loaded);
        return rows;
    }
    const auto list = _lists.constFind(key);
    return list == _lists.cend() ? std::vector<PreferenceRow>() : inOrder(key, *list);
}

std::vector<PreferenceRow> PreferenceContents::inOrder(const QString& key, const List& list) const {
    // The groups in their order, and then each group's rows in theirs, come in the order of all
    // rows sorted by both, with far fewer rows in each sort.
    struct PlacedGroup {
        qint64 position;
        const QString* name;
        const Group* group;
    };
    std::vector<PlacedGroup> groups;
    groups.reserve(static_cast<size_t>(list.size()));
    size_t count = 0;
    for (auto group = list.cbegin(); group != list.cend(); ++group) {
        groups.push_back({group->position, &group.key(), &*group});
        count += static_cast<size_t>(group->entries.size());
    }
    // Groups that share a position are ordered by name. This must agree with
    // `PlacedRow::operator<` and with the order for rows as read, or a list would change order
    // between its first read and the next.
    std::ranges::sort(groups, [](const PlacedGroup& first, const PlacedGroup& second) {
        return first.position != second.position ? first.position < second.position
                                                 : *first.name < *second.name;
    });
    std::vector<PreferenceRow> ordered;
    ordered.reserve(count);
    std::vector<PlacedRow> placed;
    for (const PlacedGroup& group : groups) {
        placed.clear();
        appendPlaced(*group.name, *group.group, placed);
        appendInOrder(key, placed, ordered);
    }
    return ordered;
}

std::vector<PreferenceRow> PreferenceContents::rows(const QString& key,
                                                    const QString& group) const {
    std::vector<PlacedRow> placed;
    if (const auto* found = findGroup(key, group)) {
        appendPlaced(group, *found, placed);
    }
    return inOrder(key, std::move(placed));
}

bool PreferenceContents::PlacedRow::operator<(const PlacedRow& other) const {
    if (groupPosition != other.groupPosition) {
        return groupPosition < other.groupPosition;
    }
    // Comparing the pointers is enough to tell groups apart, because `appendPlaced` gives all rows
    // of one group the same name pointer.
    if (group != other.group) {
        return *group < *other.group;
    }
    return position != other.position ? position < other.position : *id < *other.id;
}

void PreferenceContents::appendPlaced(const QString& name, const Group& group,
                                      std::vector<PlacedRow>& placed) {
    // The placed rows point at the names, ids and entries in the maps instead of copying them, so
    // the list must not change until they have been turned into `PreferenceRow` values.
    for (auto entry = group.entries.cbegin(); entry != group.entries.cend(); ++entry) {
        placed.push_back({group.position, entry->position, &name, &entry.key(), &*entry});
    }
}

std::vector<PreferenceRow> PreferenceContents::inOrder(const QString& key,
                                                       std::vector<PlacedRow> placed) const {
    std::vector<PreferenceRow> ordered;
    ordered.reserve(placed.size());
    appendInOrder(key, placed, ordered);
    return ordered;
}

void PreferenceContents::appendInOrder(const QString& key, std::vector<PlacedRow>& placed,
                                       std::vector<PreferenceRow>& ordered) const {
    std::ranges::sort(placed, std::less());
    for (const PlacedRow& row : placed) {
        // A released row is read back from the file one at a time here, so listing a released list
        // costs one read per row and can throw.
        const Entry& entry = *row.entry;
        ordered.push_back({*row.group, *row.id,
                           entry.released ? jsonOf({key, *row.group, *row.id}, entry) : entry.json,
                           entry.side});
    }
}

std::optional<PreferenceRow> PreferenceContents::findRow(const RowAddress& address) const {
    if (const auto* entry = findEntry(address)) {
        return PreferenceRow{address.group, address.id, jsonOf(address, *entry), entry->side};
    }
    return std::nullopt;
}

// The database is held weakly, so it may be gone by now. That and a row missing from the file both
// end in the exception, never in empty JSON that could pass for the row's content.
QByteArray PreferenceContents::jsonOf(const RowAddress& address, const Entry& entry) const {
    if (!entry.released) {
        return entry.json;
    }
    const auto database = _database.lock();
    auto json = database ? database->readRow(address) : std::nullopt;
    if (!json) {
        throw PreferenceException("A row of the preference \"" + address.key.toStdString() +
                                  "\" could not be read back");
    }
    return std::move(*json);
}

bool PreferenceContents::holdsSame(const RowAddress& address, const Entry& held,
                                   const Entry& next) const {
    if (held.position != next.position || held.side != next.side) {
        return false;
    }
    if (!held.released) {
        return held.json == next.json;
    }
    // The size settles most cases without the file: a row released at 120 bytes can't equal one of
    // 121. Only equal sizes lead to a read.
    if (held.releasedSize != next.json.size()) {
        return false;
    }
    // Should the file fail to answer, writing the row again is harmless.
    const auto database = _database.lock();
    return database && database->readRow(address) == next.json;
}

// Setting an equal value returns early and leaves nothing to save. Otherwise a list under the same
// key is removed first, and each of its rows is noted as unsaved.
void PreferenceContents::setValue(const QString& key, PreferenceValue value) {
    if (const auto* current = findValue(key); current && *current == value) {
        return;
    }
    removeList(key);
    _values.emplace(key, std::move(value));
    _unsaved.values.insert(key);
}

void PreferenceContents::remove(const QString& key) {
    removeList(key);
    if (_values.remove(key)) {
        _unsaved.values.insert(key);
    }
}

void PreferenceContents::putRow(const QString& key, PreferenceRow row) {
    const auto* group = findGroup(key, row.group);
    const auto* entry = findEntry({key, row.group, row.id});
    // An existing row keeps its position, and a new one goes one gap past the highest position
    // that the group has recorded. The first row of a new group lands at 1048576, the second at
    // 2097152. Removing the last row doesn't lower that mark, so the next one still goes beyond
    // it.
    const qint64 appended = stepPast(group ? group->lastEntryPosition : 0, positionGap);
    place(key, std::move(row), entry ? entry->position : appended);
}

void PreferenceContents::removeRow(const RowAddress& address) {
    if (!findEntry(address)) {
        return;
    }
    _rowsAsLoaded.remove(address.key);
    _unsaved.rows.insert(address);
    auto& list = _lists[address.key];
    auto& entries = list[address.group].entries;
    entries.remove(address.id);
    // Emptied groups and lists are dropped, so that `holdsList` answers false and `place` can tell
    // a new group by its lack of entries. A group that is emptied and filled again therefore moves
    // to the end of the list.
    if (entries.isEmpty()) {
        list.remove(address.group);
    }
    if (list.isEmpty()) {
        _lists.remove(address.key);
    }
}

void PreferenceContents::replaceGroup(const QString& key, const QString& group,
                                      std::vector<PreferenceRow> rows) {
    QSet<QString> leftOver;
    if (const auto* current = findGroup(key, group)) {
        leftOver = {current->entries.keyBegin(), current->entries.keyEnd()};
    }
    // All positions are worked out before the first `place`, which overwrites the old ones that
    // they are derived from. If an id occurs twice in `rows`, the later row replaces the earlier.
    const auto positions = positionsFor(key, group, rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        leftOver.remove(rows[i].id);
        rows[i].group = group;
        place(key, std::move(rows[i]), positions[i]);
    }
    // Removing last keeps the group, and so its place in the list, alive throughout.
    for (const auto& id : std::as_const(leftOver)) {
        removeRow({key, group, id});
    }
    // The group holds just these rows now, in rising positions, and a row put later follows the
    // last of them: also when they were numbered anew.
    if (!positions.empty()) {
        // Guarded because the brackets would create the group anew when no rows were given and it
        // has just been removed.
        _lists[key][group].lastEntryPosition = positions.back();
    }
}

void PreferenceContents::replaceRows(const QString& key, std::vector<PreferenceRow> rows) {
    if (rows.empty()) {
        remove(key);
        return;
    }
    // Existing groups come first and keep their positions; new ones follow in the order of their
    // first rows. With groups a and b held and rows given for c and b, the work goes over a, b and
    // c: a gets no rows and vanishes, b is updated, and c is placed at the end.
    QStringList groups = _lists.value(key).keys();
    QHash<QString, std::vector<PreferenceRow>> rowsByGroup;
    for (auto& row : rows) {
        if (!rowsByGroup.contains(row.group) && !findGroup(key, row.group)) {
            groups.append(row.group);
        }
        auto& groupRows = rowsByGroup[row.group];
        groupRows.push_back(std::move(row));
    }
    for (const auto& group : std::as_const(groups)) {
        replaceGroup(key, group, rowsByGroup.take(group));
    }
}

void PreferenceContents::putSideValue(const SideValue& side) {
    // A side value that already has an id is left alone here. `place` passes each row's side value
    // through `adopt`, which decides whether that id can still be used.
    if (!side.isNull() && side.id() == 0) {
        std::ignore = adopt(side);
    }
}

void PreferenceContents::release(const QString& key) {
    _rowsAsLoaded.remove(key);
    const auto list = _lists.find(key);
    if (list == _lists.end()) {
        return;
    }
    for (Group& group : *list) {
        for (Entry& entry : group.entries) {
            // Entries made by `place` are not marked as loaded and keep their JSON, since the file
            // may not have it yet. The size is noted before the bytes go, as `holdsSame` needs it
            // afterwards.
            if (entry.loaded && !entry.released) {
                entry.releasedSize = entry.json.size();
                entry.json = {};
                entry.released = true;
            }
        }
    }
}

void PreferenceContents::clear() {
    _values.clear();
    _lists.clear();
    _unreadLists.clear();
    _rowsAsLoaded.clear();
    // Side ids keep counting up after a clear, so this mark separates the erased from the new. If
    // the last id was 7, a caller's value with id 5 is read and stored again as 8, while 8 itself
    // stays valid.
    _lastErasedSideId = _lastSideId;
    // Earlier changes are pointless once everything is erased, so only the clearing itself remains
    // to be saved, followed by whatever changes come after it.
    _unsaved = {};
    _unsaved.cleared = true;
}

bool PreferenceContents::hasUnsavedChanges() const {
    return _unsaved.cleared || !_unsaved.values.isEmpty() || !_unsaved.rows.isEmpty() ||
           !_unsaved.sideValues.empty();
}

PreferenceChanges PreferenceContents::takeChanges() {
    // Swapping in an empty set means that changes made while these are being saved are noted
    // separately. Since only keys and addresses were noted, a row put three times is written once
    // in its latest form, and one put and then removed comes out as a removal.
    auto unsaved = std::exchange(_unsaved, {});
    PreferenceChanges changes;
    changes.clearFirst = unsaved.cleared;
    changes.sideValues = std::move(unsaved.sideValues);
    for (const auto& key : std::as_const(unsaved.values)) {
        if (const auto* value = findValue(key)) {
            changes.values.push_back({key, *value});
        } else {
            changes.removedValues.append(key);
        }
    }
    for (const auto& address : std::as_const(unsaved.rows)) {
        if (const auto* entry = findEntry(address)) {
            // The group exists whenever its entry does, so it needs no null check. Entries made by
            // `place` still have their JSON in memory, so `jsonOf` returns it without reading the
            // file.
            changes.rows.push_back({address, findGroup(address.key, address.group)->position,
                                    entry->position, jsonOf(address, *entry), entry->side.id()});
        } else {
            changes.removedRows.push_back(address);
        }
    }
    return changes;
}

// Rows and values need nothing here, as `takeChanges` has already struck them from the unsaved
// sets.
void PreferenceContents::changesWereSaved(const PreferenceChanges& changes) {
    for (const auto& side : changes.sideValues) {
        side.value.dropBytesOnceStored();
    }
}

void PreferenceContents::changesWereRefused(const PreferenceChanges& changes) {
    // A `clear` since the changes were taken has made them obsolete, and putting them back would
    // only undo its fresh start.
    if (_unsaved.cleared) {
        return;
    }
    _unsaved.cleared = changes.clearFirst;
    // Only the keys and addresses go back, not the refused contents. The next `takeChanges` looks
    // them up again, so a row changed since is written in its newer form, and one removed since
    // becomes a removal.
    for (const auto& value : changes.values) {
        _unsaved.values.insert(value.key);
    }
    for (const auto& key : changes.removedValues) {
        _unsaved.values.insert(key);
    }
    for (const auto& row : changes.rows) {
        _unsaved.rows.insert(row.address);
    }
    for (const auto& address : changes.removedRows) {
        _unsaved.rows.insert(address);
    }
    std::ranges::copy(changes.sideValues, std::back_inserter(_unsaved.sideValues));
}

const PreferenceContents::Group* PreferenceContents::findGroup(const QString& key,
                                                               const QString& group) const {
    const auto list = _lists.find(key);
    if (list == _lists.end()) {
        return nullptr;
    }
    const auto found = list->find(group);
    return found == list->end() ? nullptr : &*found;
}

const PreferenceContents::Entry* PreferenceContents::findEntry(const RowAddress& address) const {
    const auto* group = findGroup(address.key, address.group);
    if (!group) {
        return nullptr;
    }
    const auto found = group->entries.find(address.id);
    return found == group->entries.end() ? nullptr : &*found;
}

// A row that is still in order keeps its position; the others go into the gaps between those.
std::vector<qint64> PreferenceContents::positionsFor(const QString& key, const QString& group,
                                                     const std::vector<PreferenceRow>& rows) const {
    std::vector<qint64> positions;
    qint64 previous = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto* entry = findEntry({key, group, rows[i].id});
        // Counts the rows before this one that have no position yet. A row that has moved ahead of
        // its old neighbours, or is new, waits until a later row that keeps its position closes
        // the gap.
        const auto waiting = static_cast<quint64>(i - positions.size());
        if (!entry || entry->position <= previous) {
            continue;
        }
        // Counted without a sign, since positions may lie as far apart as the ends of 64 bits.
        const quint64 gap = static_cast<quint64>(entry->position) - static_cast<quint64>(previous);
        // The waiting rows need distinct positions strictly inside the gap: one waiting row needs
        // a gap of at least 2. If they don't fit, this row gives up its position and waits too.
        if (gap <= waiting) {
            continue;
        }
        // Spreads the waiting rows evenly. Between rows kept at 100 and 400, two new ones get a
        // step of 300 / 3 = 100 and land at 200 and 300. The step is at least 1, and rounding down
        // keeps the last of them below the kept row.
        const quint64 step = gap / (waiting + 1);
        while (positions.size() < i) {
            positions.push_back(previous =
                                    static_cast<qint64>(static_cast<quint64>(previous) + step));
        }
        positions.push_back(previous = entry->position);
    }
    const auto trailing = static_cast<qint64>(rows.size() - positions.size());
    if (previous > lastPosition - trailing * positionGap) {
        // A row kept in place lies so near the last position that those after it would not fit:
        // the group is numbered anew.
        positions.clear();
        previous = 0;
    }
    // Numbers what is left after the last kept row, or the whole group after a restart from 0. If
    // rows at 100 and 400 swap places, the one at 400 stays and the other goes to 400 + 1048576.
    while (positions.size() < rows.size()) {
        positions.push_back(previous += positionGap);
    }
    return positions;
}

SideValue PreferenceContents::adopt(SideValue side) {
    if (side.isNull()) {
        return side;
    }
    if (side.id() != 0) {
        // An id is kept only if it was given after the last `clear` and belongs to this database.
        // Any other value is read and stored anew under an id of this store; if its bytes can't be
        // read, the row goes on without a side value.
        if (side.id() > _lastErasedSideId && side.livesIn(_database.lock().get())) {
            return side;
        }
        auto bytes = side.read();
        if (!bytes) {
            return {};
        }
        side = SideValue(std::move(*bytes));
    }
    side.assignTo(++_lastSideId, _database);
    _unsaved.sideValues.push_back({_lastSideId, side});
    return side;
}

// Both `putRow` and `replaceGroup` store their rows through here, so the replaced plain value, the
// group's position and the unsaved marks are handled in one spot.
void PreferenceContents::place(const QString& key, PreferenceRow row, qint64 position) {
    _rowsAsLoaded.remove(key);
    if (_values.remove(key)) {
        _unsaved.values.insert(key);
    }
    auto& group = _lists[key][row.group];
    if (group.entries.isEmpty()) {
        // Groups are only ever added at the end, so a step of 1 is enough, and the position is set
        // just once, when the first entry arrives.
        group.position = _lastGroupPosition = stepPast(_lastGroupPosition, 1);
    }
    group.lastEntryPosition = std::max(group.lastEntryPosition, position);

    Entry entry{
        .position = position, .json = std::move(row.json), .side = adopt(std::move(row.side))};
    const RowAddress address{key, row.group, row.id};
    // For a new id the brackets create a blank entry at position 0. New rows get positions above
    // 0, so they differ from it and are noted as unsaved. An identical row leaves the held entry
    // untouched, released or not. The side value must be adopted before this, as the comparison
    // includes it.
    if (auto& current = group.entries[row.id]; !holdsSame(address, current, entry)) {
        current = std::move(entry);
        _unsaved.rows.insert(address);
    }
}

void PreferenceContents::removeList(const QString& key) {
    _rowsAsLoaded.remove(key);
    // The list leaves the map before its rows are noted, and `takeChanges` then finds no entry for
    // them and lists them as removed.
    const List list = _lists.take(key);
    for (auto group = list.begin(); group != list.end(); ++group) {
        for (auto id = group->entries.keyBegin(); id != group->entries.keyEnd(); ++id) {
            _unsaved.rows.insert({key, group.key(), *id});
        }
    }
}

} // namespace orvel
