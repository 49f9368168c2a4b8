#include "services/images/unsent_image_journal.h"

#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/json.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {
namespace {

/// A name in the pictures' own folder: the journal can be edited from outside.
bool isOwnFileName(const QString& name) {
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

UnsentImageJournal::UnsentImageJournal(WorkJournal journal, QString folder)
    : _journal(std::move(journal)), _folder(std::move(folder)), _earlier(names()) {}

void UnsentImageJournal::note(const QString& path) {
    const QFileInfo file(path);
    QStringList noted = names();
    if (QDir(file.absolutePath()) != QDir(_folder) || noted.contains(file.fileName())) {
        return;
    }
    noted.append(file.fileName());
    write(noted);
}

void UnsentImageJournal::forget(const QString& path) {
    const QFileInfo file(path);
    QStringList noted = names();
    if (QDir(file.absolutePath()) == QDir(_folder) && noted.removeOne(file.fileName())) {
        write(noted);
    }
}

void UnsentImageJournal::sweep(const std::function<bool(const QString&)>& isReferenced,
                               const QStringList& inHand) {
    const QStringList noted = names();
    QStringList kept;
    for (const QString& name : noted) {
        const QString path = QDir(_folder).filePath(name);
        const QFileInfo file(path);
        // What this run noted may be on its way to a record, from any attaching that shares the
        // journal.
        if (!_earlier.contains(name) || inHand.contains(path)) {
            kept.append(name);
        } else if (file.isFile() && !file.isSymLink() && !isReferenced(path)) {
            deleteFileQuietly(path);
        }
    }
    _earlier.clear();
    if (kept != noted) {
        write(kept);
    }
}

QStringList UnsentImageJournal::names() const {
    // Read afresh each time: each attaching keeps a journal of its own on the same note.
    return namesIn(_journal.read());
}

void UnsentImageJournal::write(const QStringList& names) {
    if (names.isEmpty()) {
        _journal.clear();
        return;
    }
    Json list = Json::array();
    for (const QString& name : names) {
        list.push_back(name);
    }
    launch(writeNames(_journal, std::move(list)));
}

} // namespace orvel
