#include "services/images/unsent_image_journal.h"

#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/json_record.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orvel {
namespace {

/// A name in the pictures' own folder: the journal can be edited from outside.
bool isOwnFileName(const QString& name) {
    return !name.isEmpty() && QFileInfo(name).fileName() == name && !name.startsWith(u'.');
}

QList<UnsentImageJournal::Entry> entriesIn(const std::optional<Json>& note) {
    QList<UnsentImageJournal::Entry> entries;
    if (!note || !note->is_array()) {
        return entries;
    }
    for (const Json& item : *note) {
        // A bare name is one that a run before runs were told apart noted.
        const JsonReader reader = JsonReader::orEmpty(item);
        UnsentImageJournal::Entry entry{
            .name = item.is_string() ? item.get<QString>()
                                     : reader.tryGet<QString>("name").value_or(QString()),
            .run = reader.tryGet<QString>("run").value_or(QString())};
        if (isOwnFileName(entry.name) &&
            std::ranges::find(entries, entry.name, &UnsentImageJournal::Entry::name) ==
                entries.end()) {
            entries.append(std::move(entry));
        }
    }
    return entries;
}

QCoro::Task<> writeEntries(WorkJournal journal, Json entries) {
    // A disk that refuses it leaves the write pending; the picture itself stays attached.
    std::ignore = co_await journal.write(std::move(entries));
}

Json listOf(const QList<UnsentImageJournal::Entry>& entries) {
    Json list = Json::array();
    for (const UnsentImageJournal::Entry& entry : entries) {
        list.push_back(JsonWriter().set("name", entry.name).set("run", entry.run).take());
    }
    return list;
}

} // namespace

UnsentImageJournal::UnsentImageJournal(WorkJournal journal, std::function<QString()> folder,
                                       QString run)
    : _journal(std::move(journal)), _folder(std::move(folder)), _run(std::move(run)) {}

std::optional<QDir> UnsentImageJournal::folder() const {
    try {
        return QDir(_folder());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<> UnsentImageJournal::note(QString path) {
    const QFileInfo file(path);
    QList<Entry> noted = entries();
    if (QDir(file.absolutePath()) != folder() ||
        std::ranges::find(noted, file.fileName(), &Entry::name) != noted.end()) {
        co_return;
    }
    noted.append({.name = file.fileName(), .run = _run});
    // A disk that refuses it leaves the write pending; the picture is stored all the same.
    std::ignore = co_await _journal.write(listOf(noted));
}

void UnsentImageJournal::forget(const QString& path) {
    const QFileInfo file(path);
    QList<Entry> noted = entries();
    if (QDir(file.absolutePath()) == folder() &&
        noted.removeIf([&](const Entry& entry) { return entry.name == file.fileName(); }) > 0) {
        write(noted);
    }
}

void UnsentImageJournal::sweep(const std::function<bool(const QString&)>& isReferenced,
                               const QStringList& inHand) {
    const std::optional<QDir> pictures = folder();
    if (!pictures) {
        return;
    }
    const QList<Entry> noted = entries();
    QList<Entry> kept;
    for (const Entry& entry : noted) {
        const QString path = pictures->filePath(entry.name);
        const QFileInfo file(path);
        // What this run stored may be on its way to a record, from any attaching that shares the
        // journal, and a tab made again later sweeps again.
        if (entry.run == _run || inHand.contains(path)) {
            kept.append(entry);
        } else if (file.isFile() && !file.isSymLink() && !isReferenced(path)) {
            deleteFileQuietly(path);
        }
    }
    if (kept.size() != noted.size()) {
        write(kept);
    }
}

QList<UnsentImageJournal::Entry> UnsentImageJournal::entries() const {
    // Read afresh each time: each attaching keeps a journal of its own on the same note.
    return entriesIn(_journal.read());
}

void UnsentImageJournal::write(const QList<Entry>& entries) {
    if (entries.isEmpty()) {
        _journal.clear();
        return;
    }
    launch(writeEntries(_journal, listOf(entries)));
}

} // namespace orvel
