/*
 * Keeps comments out of sight, by take, each paired with the id of its stored row. An entry's
 * media are retained in the core's index when it comes in and released when it goes, so the counts
 * match what is held. `keep` and `clear` work in memory alone, while the other changes can also
 * reach the rows. Removal for good ends in `discard`, which deletes files as well.
 */
#include "providers/comments/kept_aside_comments.h"

#include "providers/comments/comment_files.h"
#include "providers/store/row_list.h"
#include "providers/store/store_core.h"
#include "utils/json.h"
#include "utils/stored_path.h"

#include <algorithm>

namespace orvel {

KeptAsideComments::KeptAsideComments(StoreCore& core, RowList& rows) : _core(core), _rows(rows) {}

void KeptAsideComments::keep(RefineComment comment, const QString& takeId, const QString& rowId) {
    countMedia(_core.media(), comment, &MediaIndex::retain);
    // Ids are not checked for duplicates: a take may hold two entries with one comment id, told
    // apart by their rows. Lookups then give the first, while `remove` takes both.
    _entries[takeId].append({rowId, std::move(comment)});
}

qsizetype KeptAsideComments::placeOf(const QList<Entry>& entries, const QString& commentId) const {
    const auto found =
        std::ranges::find(entries, commentId, [](const Entry& entry) { return entry.comment.id; });
    return found == entries.cend() ? -1 : found - entries.cbegin();
}

const RefineComment* KeptAsideComments::find(const QString& takeId,
                                             const QString& commentId) const {
    const auto entries = _entries.constFind(takeId);
    const qsizetype place = entries == _entries.cend() ? -1 : placeOf(*entries, commentId);
    return place < 0 ? nullptr : &entries->at(place).comment;
}

void KeptAsideComments::replace(const RefineComment& comment) {
    QList<Entry>& entries = _entries[comment.recordingId];
    const qsizetype place = placeOf(entries, comment.id);
    Q_ASSERT(place >= 0);
    Entry& entry = entries[place];
    // Retained before the old one is released: a file that both name goes, say, from 1 to 2 and
    // back to 1, and does not count as unused in between.
    countMedia(_core.media(), comment, &MediaIndex::retain);
    countMedia(_core.media(), entry.comment, &MediaIndex::release);
    entry.comment = comment;
    _rows.putKeptAside({entry.rowId, comment.recordingId},
                       withMappedPaths(comment, toStoredPath, _core.supportFolder()).toJson());
}

void KeptAsideComments::takeOut(const RefineComment& comment) {
    const auto entries = _entries.find(comment.recordingId);
    const qsizetype place = entries == _entries.end() ? -1 : placeOf(*entries, comment.id);
    Q_ASSERT(place >= 0);
    // Copied out, since erasing the emptied list below destroys what it held, and the row id and
    // media are still needed.
    const Entry entry = entries->takeAt(place);
    if (entries->isEmpty()) {
        _entries.erase(entries);
    }
    _rows.markKeptAsideObsolete({entry.rowId, comment.recordingId});
    // Only the count drops here. No file is deleted, as the comment is filed elsewhere and goes on
    // naming it.
    countMedia(_core.media(), entry.comment, &MediaIndex::release);
}

void KeptAsideComments::putBack(const QString& takeId, const QList<Entry>& entries) {
    QList<Entry> current = _entries.take(takeId);
    for (const Entry& entry : entries) {
        countMedia(_core.media(), entry.comment, &MediaIndex::retain);
        // An entry equal in row id and comment was untouched by the import, so its row needs no
        // write.
        if (!current.contains(entry)) {
            _rows.putKeptAside(
                {entry.rowId, takeId},
                withMappedPaths(entry.comment, toStoredPath, _core.supportFolder()).toJson());
        }
    }
    for (const Entry& entry : current) {
        countMedia(_core.media(), entry.comment, &MediaIndex::release);
    }
    if (!entries.isEmpty()) {
        _entries.insert(takeId, entries);
    }
}

void KeptAsideComments::remove(const QString& takeId, const QString& commentId) {
    const auto entries = _entries.find(takeId);
    if (entries == _entries.end()) {
        return;
    }
    QList<Entry> removed;
    entries->removeIf([&](const Entry& entry) {
        if (entry.comment.id != commentId) {
            return false;
        }
        removed.append(entry);
        return true;
    });
    if (entries->isEmpty()) {
        _entries.erase(entries);
    }
    discard(takeId, removed);
}

void KeptAsideComments::drop(const QString& takeId) {
    discard(takeId, _entries.take(takeId));
}

void KeptAsideComments::discard(const QString& takeId, const QList<Entry>& entries) {
    QList<RowList::Address> rows;
    for (const Entry& entry : entries) {
        rows.append({entry.rowId, takeId});
    }
    _rows.removeKeptAside(rows);
    // Each release comes before the deletion, or the entry's own count would keep its files. Where
    // two of these share a file, it survives the first round and goes in the second, if nothing
    // else names it.
    for (const Entry& entry : entries) {
        countMedia(_core.media(), entry.comment, &MediaIndex::release);
        _core.deleteFilesIfUnreferenced(MediaKind::audio, audioPathsOf(entry.comment));
        _core.deleteFilesIfUnreferenced(MediaKind::image, imagePathsOf(entry.comment));
    }
}

void KeptAsideComments::clear() {
    for (const QList<Entry>& entries : std::exchange(_entries, {})) {
        for (const Entry& entry : entries) {
            countMedia(_core.media(), entry.comment, &MediaIndex::release);
        }
    }
}

} // namespace orvel
