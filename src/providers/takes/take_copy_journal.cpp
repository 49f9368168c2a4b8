/*
 * Keeps the copies under way as one JSON array under a single journal key. Beginning a copy
 * appends an entry and ending copies removes theirs by take id; both read the whole list and write
 * it back. Entries that outlive a run lead to leftover files, which the last function lists but
 * does not delete.
 */
#include "providers/takes/take_copy_journal.h"

#include "platform/preferences/work_journal.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/stored_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace orvel {
namespace {

WorkJournal journalIn(PreferenceStore& preferences) {
    return {preferences, takeCopyJournalKey};
}

Json toJson(const QList<TakeCopyNote>& copies) {
    Json list = Json::array();
    for (const TakeCopyNote& copy : copies) {
        list.push_back(
            JsonWriter().set("takeId", copy.takeId).set("filePath", copy.filePath).take());
    }
    return list;
}

// Parsing also accepts other spellings, such as one in braces, so the id must equal its own
// canonical form: a UUID in braces parses but is refused.
bool isTakeCopyId(const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == id;
}

} // namespace

QList<TakeCopyNote> unfinishedTakeCopies(const PreferenceStore& preferences) {
    QList<TakeCopyNote> copies;
    const auto note = readWorkJournal(preferences, takeCopyJournalKey);
    if (!note || !note->is_array()) {
        return copies;
    }
    for (const Json& item : *note) {
        const JsonReader reader = JsonReader::orEmpty(item);
        const auto takeId = reader.tryGet<QString>("takeId");
        const auto filePath = reader.tryGet<QString>("filePath");
        // An unusable entry is skipped and the others are kept. An empty path passes here, but
        // `filesLeftByTakeCopy` finds nothing for it.
        if (takeId && !takeId->isEmpty() && filePath) {
            copies.append({.takeId = *takeId, .filePath = *filePath});
        }
    }
    return copies;
}

QCoro::Task<bool> noteTakeCopyBegun(PreferenceStore& preferences, TakeCopyNote copy) {
    QList<TakeCopyNote> copies = unfinishedTakeCopies(preferences);
    copies.append(std::move(copy));
    co_return co_await journalIn(preferences).write(toJson(copies));
}

void noteTakeCopiesEnded(PreferenceStore& preferences, const QStringList& takeIds) {
    QList<TakeCopyNote> copies = unfinishedTakeCopies(preferences);
    // A note from a damaged file may be long, and this runs on the window's thread.
    const QSet<QString> ended(takeIds.cbegin(), takeIds.cend());
    // When no entry matches, the journal is left untouched.
    if (copies.removeIf([&](const TakeCopyNote& copy) { return ended.contains(copy.takeId); }) ==
        0) {
        return;
    }
    if (copies.isEmpty()) {
        journalIn(preferences).clear();
    } else {
        // Not awaited, so the caller does not learn whether the write succeeded.
        launch(journalIn(preferences).write(toJson(copies)));
    }
}

QStringList filesLeftByTakeCopy(const TakeCopyNote& copy, const QString& supportFolder) {
    // Cleaned before the folder check, so that `..` cannot hide where the path leads:
    // `/data/x/../../etc/f` is checked as `/etc/f`.
    const QFileInfo file(QDir::cleanPath(copy.filePath));
    const QString name = file.fileName();
    // Copies are named after their takes, whose ids are fresh: the note can name nothing else.
    const bool namedAfterTake =
        isTakeCopyId(copy.takeId) && (name == copy.takeId || name.startsWith(copy.takeId + u'.'));
    if (supportFolder.isEmpty() || !file.isAbsolute() || !namedAfterTake ||
        !isInsideFolder(file.filePath(), supportFolder) ||
        linkOnTheWay(QDir::cleanPath(supportFolder), file.absolutePath())) {
        return {};
    }
    QStringList found;
    try {
        forEachPlainFileName(file.absolutePath(), [&](const QString& left) {
            // The added dot keeps out longer names: for `ID.wav`, `ID.wav.tmp` matches and
            // `ID.wav2` does not.
            if (left == name || left.startsWith(name + u'.')) {
                found.append(file.dir().filePath(left));
            }
        });
    } catch (const FileError&) {
        // A listing that fails midway also drops the names already found.
        return {};
    }
    return found;
}

} // namespace orvel
