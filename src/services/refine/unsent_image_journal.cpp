/*
 * Keeps the bare file names of attached pictures in the journal and deletes files that nothing
 * claims. The constructor reads the stored names once; from then on the list in memory leads, and
 * noting, forgetting and sweeping write it back whole when it has changed. Paths are turned into
 * names only when they lie directly in the folder that the callback gives.
 */
#include "services/refine/unsent_image_journal.h"

#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/json.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {
namespace {

/// A name in the pictures' own folder: the journal can be edited from outside.
bool isOwnFileName(const QString& name) {
    // A name with a slash differs from its last component, as "a/b.png" does from "b.png"; the dot
    // test also refuses "..".
    return !name.isEmpty() && QFileInfo(name).fileName() == name && !name.startsWith(u'.');
}

QStringList namesIn(const std::optional<Json>& note) {
    QStringList names;
    if (note && note->is_array()) {
        for (const Json& item : *note) {
            if (item.is_string() && isOwnFileName(item.get<QString>())) {
                names.append(item.get<QString>());
            }
        }
    }
    names.removeDuplicates();
    return names;
}

QCoro::Task<> writeNames(WorkJournal journal, Json names) {
    // A disk that refuses it leaves the write pending; the picture itself stays attached.
    std::ignore = co_await journal.write(std::move(names));
}

} // namespace

UnsentImageJournal::UnsentImageJournal(WorkJournal journal, std::function<QString()> folder)
    : _journal(std::move(journal)), _folder(std::move(folder)), _names(namesIn(_journal.read())) {}

std::optional<QDir> UnsentImageJournal::folder() const {
    try {
        return QDir(_folder());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void UnsentImageJournal::note(const QString& path) {
    const QFileInfo file(path);
    // With no folder to be had, the comparison is unequal for any path, so nothing is noted.
    if (QDir(file.absolutePath()) != folder() || _names.contains(file.fileName())) {
        return;
    }
    _names.append(file.fileName());
    write();
}

void UnsentImageJournal::forget(const QString& path) {
    const QFileInfo file(path);
    if (QDir(file.absolutePath()) == folder() && _names.removeOne(file.fileName())) {
        write();
    }
}

void UnsentImageJournal::sweep(const std::function<bool(const QString&)>& isReferenced,
                               const QStringList& inHand) {
    const std::optional<QDir> pictures = folder();
    if (!pictures) {
        return;
    }
    QStringList kept;
    for (const QString& name : std::as_const(_names)) {
        const QString path = pictures->filePath(name);
        const QFileInfo file(path);
        // Compared as text, so a path in hand must be spelled as the folder's `filePath` gives it.
        if (inHand.contains(path)) {
            kept.append(name);
        } else if (file.isFile() && !file.isSymLink() && !isReferenced(path)) {
            deleteFileQuietly(path);
        }
    }
    // Names that are referenced or have no file drop out too: of a in hand, b referenced and c
    // unclaimed, c is deleted and only a stays listed.
    if (kept != _names) {
        _names = kept;
        write();
    }
}

void UnsentImageJournal::write() {
    if (_names.isEmpty()) {
        _journal.clear();
        return;
    }
    Json list = Json::array();
    for (const QString& name : std::as_const(_names)) {
        list.push_back(name);
    }
    // Both arguments are taken by value, so the coroutine still holds them after this call
    // returns.
    launch(writeNames(_journal, std::move(list)));
}

} // namespace orvel
