/*
 * Compares what the journal says the user holds with what is on disk and at the backend, after a
 * start: queued and confirmed uploads, installed content bundles, imported takes and exports. Each
 * audit prints its findings as "FAULT" lines and goes on. The audits of backup and content then
 * write the settled state back into the journal, where the next audit takes it as its starting
 * point, so they depend on running once after each round of changes.
 */
#include "soak/holdings_audit.h"

#include "platform/preferences/preference_store.h"
#include "platform/preferences/sqlite_connection.h"
#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "soak/their_takes.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <iostream>
#include <set>

namespace orvel::test {
namespace {

const QString backupQueueKey = u"managed_cloud_backup_upload_queue"_s;

// Only prints, so one audit can report several faults.
void fault(const QString& what) {
    std::cout << "FAULT " << qUtf8Printable(what) << std::endl;
}

// An empty string means no queue and is not parsed. Entries without a textual `objectPath` are
// skipped, so the result can be shorter than the queue.
QStringList objectPathsIn(const QString& queue) {
    QStringList paths;
    if (queue.isEmpty()) {
        return paths;
    }
    const Json entries = parseJson(QStringView(queue));
    for (const Json& entry : entries) {
        if (entry.is_object() && entry.value("objectPath", Json()).is_string()) {
            paths.append(QString::fromStdString(entry["objectPath"].get<std::string>()));
        }
    }
    return paths;
}

// Unlike `objectPathsIn`, this gives one string for each entry, empty where there is no error, so
// that positions match the queue's.
QStringList lastErrorsIn(const QString& queue) {
    QStringList errors;
    if (queue.isEmpty()) {
        return errors;
    }
    for (const Json& entry : parseJson(QStringView(queue))) {
        errors.append(entry.is_object() && entry.value("lastError", Json()).is_string()
                          ? QString::fromStdString(entry["lastError"].get<std::string>())
                          : QString());
    }
    return errors;
}

QStringList subfolders(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

/// The folders with a manifest under a content root, by catalogue id: the installed bundles,
/// and those being extracted or put aside while a new copy replaces them, which an install
/// leaves whole too.
QMultiHash<QString, QString> bundleFolders(const QString& root) {
    // Several folders can share an id, because the book's folder name is cut at its first dot:
    // `mrk` and `mrk.x` of publisher `p` in language `en` both come under `p-en-mrk`.
    QMultiHash<QString, QString> bundles;
    const QString content = root + u"/content_bundles"_s;
    for (const QString& publisher : subfolders(content)) {
        for (const QString& language : subfolders(content + u'/' + publisher)) {
            const QString languageFolder = content + u'/' + publisher + u'/' + language;
            for (const QString& book : subfolders(languageFolder)) {
                const QString folder = languageFolder + u'/' + book;
                if (QFileInfo::exists(folder + u"/manifest.json"_s)) {
                    bundles.insert(publisher + u'-' + language + u'-' + book.section(u'.', 0, 0),
                                   folder);
                }
            }
        }
    }
    return bundles;
}

/// What is wrong with an installed bundle against the archive it came from, or nothing. Shipped
/// audio may have moved on into the media cache; everything else must be there as it was.
std::optional<QString> flawOf(const QString& folder, const QString& archive) {
    // Checks in two passes: first that the archive's files are in the folder with the same bytes,
    // then that the folder holds nothing else. The first flaw found is returned.
    if (!QFileInfo::exists(archive)) {
        return u"no such bundle is served"_s;
    }
    ZipReader reader(archive);
    std::set<QString> expected;
    for (const ZipEntry& entry : reader.entries()) {
        if (!entry.isFile) {
            continue;
        }
        expected.insert(entry.name);
        const QString path = folder + u'/' + entry.name;
        const bool isAudio = entry.name.startsWith(u"audio/"_s);
        if (!QFileInfo::exists(path)) {
            // Audio may be absent, but audio that is present still has to match the archive.
            if (isAudio) {
                continue;
            }
            return entry.name + u" is missing"_s;
        }
        if (readFile(path) != reader.read(entry, entry.size)) {
            return entry.name + u" differs"_s;
        }
    }
    // Hidden files are listed too, so that leftovers with a leading dot are not missed.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = QDir(folder).relativeFilePath(files.next());
        if (!expected.contains(name)) {
            return name + u" does not belong to it"_s;
        }
    }
    return std::nullopt;
}

} // namespace

QStringList storedBackupQueue(const QString& preferencesPath) {
    // Read-only: opening the store would fold the log that a kill left beside the file into it,
    // and the start that follows would never meet that log.
    SqliteConnection connection(preferencesPath, SqliteConnection::Access::readOnly);
    auto queue = connection.prepare("SELECT value FROM preferences WHERE key = ? AND type = 1");
    // No row reads as an empty queue.
    return objectPathsIn(queue.bind(backupQueueKey).step() ? QString::fromUtf8(queue.bytes(0))
                                                           : QString());
}

QStringList backupQueueIn(const PreferenceStore& preferences) {
    return objectPathsIn(preferences.getString(backupQueueKey).value_or(QString()));
}

QStringList backupQueueErrorsIn(const PreferenceStore& preferences) {
    return lastErrorsIn(preferences.getString(backupQueueKey).value_or(QString()));
}

// Follows the uploads that waited at the last audit: each must still wait, be confirmed, or have
// been replaced by a newer one. Uploads already confirmed must not be sent or queued again.
void auditBackup(const QStringList& queued, const BackendRecord& record, Journal& journal) {
    const Holdings before = journal.holdings();
    // A checkpoint or inventory holds the whole project, so a newer one of its project and kind,
    // in their folder, replaces one that waited: the older leaves the queue unsent.
    const auto wasReplaced = [&](const QString& objectPath) {
        const QString folder = QFileInfo(objectPath).path();
        // Newer means in the same folder and not yet queued at the last audit. If `p/a` waited
        // then and `p/b` waits now, `p/a` counts as replaced; the newer one may also have been
        // confirmed already.
        const auto isNewer = [&](const QString& other) {
            return QFileInfo(other).path() == folder &&
                   std::ranges::find(before.queued, other.toStdString()) == before.queued.end();
        };
        return std::ranges::any_of(queued, isNewer) ||
               std::ranges::any_of(record.confirmed.keys(), isNewer);
    };
    for (const std::string& path : before.queued) {
        const QString objectPath = QString::fromStdString(path);
        if (queued.contains(objectPath) || before.sent.contains(path)) {
            continue;
        }
        // `value` gives 0 for a path that the backend has no entry for.
        if (record.confirmed.value(objectPath) == 0) {
            if (!wasReplaced(objectPath)) {
                fault(u"the upload %1 left the queue unconfirmed"_s.arg(objectPath));
            }
            continue;
        }
        // Keeps the number of uploads seen at confirmation. Two uploads before it are no fault,
        // but a count of three at a later audit is.
        journal.note(
            [&](Holdings& holdings) { holdings.sent[path] = record.uploads.value(objectPath); });
    }
    // The holdings are read anew, so the uploads noted just above are checked as well.
    for (const auto& [path, uploads] : journal.holdings().sent) {
        const QString objectPath = QString::fromStdString(path);
        if (record.uploads.value(objectPath) != uploads) {
            fault(u"the upload %1 was sent again after it was confirmed"_s.arg(objectPath));
        }
        if (queued.contains(objectPath)) {
            fault(u"the upload %1 is queued again after it was confirmed"_s.arg(objectPath));
        }
    }
    for (auto confirmed = record.confirmed.cbegin(); confirmed != record.confirmed.cend();
         ++confirmed) {
        if (confirmed.value() > 1) {
            fault(u"%1 was confirmed %2 times"_s.arg(confirmed.key()).arg(confirmed.value()));
        }
    }
    // Replaces the list as a whole, for the next audit to compare with.
    journal.note([&](Holdings& holdings) {
        holdings.queued.clear();
        for (const QString& path : queued) {
            holdings.queued.push_back(path.toStdString());
        }
    });
    std::cout << "BACKUP " << queued.size() << " queued, " << record.confirmed.size()
              << " confirmed" << std::endl;
}

void auditContent(const StewardPlaces& places, const PreferenceStore& preferences,
                  Journal& journal) {
    const QString chosen = preferences.getString(u"resource_root_path"_s).value_or(QString());
    const bool prefersInternal =
        preferences.getBool(u"prefer_internal_resource_root"_s).value_or(false);
    // An empty root stands for the internal place, which also wins over a chosen folder when it is
    // preferred.
    const Root active = chosen.isEmpty() || prefersInternal ? Root() : chosen.toStdString();
    const Holdings holdings = journal.holdings();
    // A change of root that was under way may have ended either way, so both the old and the new
    // root are accepted.
    const bool isExpected =
        active == holdings.root || (holdings.isChangingRoot && active == holdings.nextRoot);
    if (!isExpected) {
        fault(
            u"content lies in \"%1\", not where it was put"_s.arg(QString::fromStdString(active)));
    }

    QHash<Root, QSet<QString>> found;
    // Both places are searched whichever is active, since a bundle may have stayed behind in the
    // other.
    for (const Root& root : {Root(), places.chosenFolder.toStdString()}) {
        const QMultiHash<QString, QString> folders = bundleFolders(rootFolder(places, root));
        for (auto bundle = folders.cbegin(); bundle != folders.cend(); ++bundle) {
            // A folder with a dot in its name has to be whole like the rest, but does not count as
            // the installed bundle.
            if (!bundle.value().section(u'/', -1).contains(u'.')) {
                found[root].insert(bundle.key());
            }
            const auto flaw = flawOf(bundle.value(), places.contentFolder + u"/bundles/"_s +
                                                         bundle.key() + u".zip"_s);
            if (flaw) {
                fault(u"the bundle %1 is half installed: %2"_s.arg(bundle.value(), *flaw));
            }
        }
    }
    journal.note([&](Holdings& settled) {
        const Root from = settled.root;
        settled.root = active;
        // Needs the old root and the flag of the change, so it is worked out after `from` is saved
        // and before the flag is cleared.
        const bool moved = settled.isChangingRoot && settled.movesContent && active != from;
        settled.isChangingRoot = false;
        for (auto& [id, root] : settled.bundles) {
            const QString bundle = QString::fromStdString(id);
            // A bundle follows the move only if it is found in the new root. Otherwise its old
            // root stands, and the check below looks for it there.
            if (moved && root == from && found[active].contains(bundle)) {
                root = active;
            }
            if (!found[root].contains(bundle)) {
                fault(u"the installed bundle %1 is gone from \"%2\""_s.arg(
                    bundle, rootFolder(places, root)));
            }
        }
    });
}

void auditImportsAndExports(const OrvelAppState& state, Journal& journal) {
    QSet<QString> present;
    for (const TranslationRecording& take : state.takes().recordingsForProjectId(QString())) {
        present.insert(take.id);
        // The size is 0 for a missing file as well as for an empty one, so this covers both.
        if (QFileInfo(take.filePath).size() == 0 && take.id != spoiledTakeId) {
            fault(u"the take %1 has no audio"_s.arg(take.id));
        }
    }
    const Holdings holdings = journal.holdings();
    for (const std::string& id : holdings.importedTakes) {
        if (!present.contains(QString::fromStdString(id))) {
            fault(u"the imported take %1 is gone"_s.arg(QString::fromStdString(id)));
        }
    }
    auto exports = holdings.exports;
    // `insert` keeps entries that are already there, so for a path in both lists the flag from
    // `exports` counts.
    exports.insert(holdings.recoveryPackages.begin(), holdings.recoveryPackages.end());
    for (const auto& [path, isAcknowledged] : exports) {
        const QString file = QString::fromStdString(path);
        if (!QFileInfo::exists(file)) {
            // An export that was not acknowledged may be missing, but if its file exists, it has
            // to be readable to the end.
            if (isAcknowledged) {
                fault(u"the export %1 is gone"_s.arg(file));
            }
            continue;
        }
        try {
            ZipReader reader(file);
            for (const ZipEntry& entry : reader.entries()) {
                if (entry.isFile) {
                    // The bytes are dropped; reading is done for the exception that a damaged
                    // entry raises. Each archive has its own `try`, so a broken one does not end
                    // the check of the others.
                    std::ignore = reader.read(entry, entry.size);
                }
            }
        } catch (const std::exception& error) {
            fault(u"the export %1 is broken: %2"_s.arg(file, QString::fromUtf8(error.what())));
        }
    }
}

} // namespace orvel::test
