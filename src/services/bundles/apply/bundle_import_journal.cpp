#include "services/bundles/apply/bundle_import_journal.h"

#include "platform/preferences/work_journal.h"
#include "providers/orvel_app_state.h"
#include "providers/store/media_index.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcImportJournal, "orvel.sharing.import_journal")

WorkJournal journalIn(PreferenceStore& preferences) {
    return {preferences, bundleImportJournalKey};
}

QCoro::Task<bool> writeFolders(PreferenceStore& preferences, QStringList folders) {
    if (folders.isEmpty()) {
        journalIn(preferences).clear();
        co_return true;
    }
    Json list = Json::array();
    for (const QString& folder : folders) {
        list.push_back(folder);
    }
    co_return co_await journalIn(preferences).write(std::move(list));
}

struct Swept {
    int deleted = 0;
    int kept = 0;
};

/// Deletes the files below `folder` that `keep` does not want, then the folders left empty, the
/// import's own folder included. Blocks.
Swept deleteUnclaimedFiles(const QString& folder, const std::function<bool(const QString&)>& keep) {
    Swept swept;
    QStringList folders{folder};
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot |
                             QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (entries.fileInfo().isDir()) {
            folders.append(path);
        } else if (keep(path)) {
            ++swept.kept;
        } else if (QFile::remove(path)) {
            ++swept.deleted;
        }
    }
    // The deepest first, so that a parent is empty once its children have gone.
    std::ranges::sort(folders, std::greater{}, &QString::size);
    for (const QString& path : folders) {
        QDir().rmdir(path);
    }
    return swept;
}

/// Whether `folder` is one that an import extracts into: directly in the recordings folder of
/// `supportFolder`, and reached through no link.
bool isImportFolder(const QString& supportFolder, const QString& folder) {
    const QString support = QDir::cleanPath(supportFolder);
    const QFileInfo place(QDir::cleanPath(folder));
    return place.path() == support + u"/recordings"_s &&
           place.fileName().startsWith(bundleImportFolderPrefix) &&
           !linkOnTheWay(support, place.filePath());
}

} // namespace

QStringList unfinishedBundleImports(PreferenceStore& preferences) {
    QStringList folders;
    if (const auto note = journalIn(preferences).read(); note && note->is_array()) {
        for (const Json& folder : *note) {
            if (folder.is_string() && !folder.get<QString>().isEmpty()) {
                folders.append(folder.get<QString>());
            }
        }
    }
    return folders;
}

QCoro::Task<bool> noteBundleImportStarted(PreferenceStore& preferences, QString folder) {
    QStringList folders = unfinishedBundleImports(preferences);
    if (!folders.contains(folder)) {
        folders.append(folder);
    }
    co_return co_await writeFolders(preferences, folders);
}

void noteBundleImportEnded(PreferenceStore& preferences, const QString& folder) {
    QStringList folders = unfinishedBundleImports(preferences);
    if (folders.removeAll(folder) > 0) {
        launch(writeFolders(preferences, folders));
    }
}

QCoro::Task<bool> resolveUnfinishedBundleImports(OrvelAppState& state,
                                                 PreferenceStore& preferences) {
    const QStringList folders = unfinishedBundleImports(preferences);
    if (folders.isEmpty()) {
        co_return false;
    }
    co_await guarded(&state, state.initialLoadComplete());
    const MediaIndex& media = state.media();
    if (state.isStoreUnreadable() || media.hasUnreadRecords()) {
        co_return false;
    }
    const auto keepAudio = media.audioReferencePredicate();
    const auto keepImage = media.imageReferencePredicate();
    bool undone = false;
    for (const QString& folder : folders) {
        // Only an import's own folder, whatever the note says.
        if (isImportFolder(state.supportFolder(), folder)) {
            const Swept swept =
                co_await guarded(&state, offThreadInBackground([folder, keepAudio, keepImage] {
                    return deleteUnclaimedFiles(folder, [&](const QString& path) {
                        return keepAudio(path) || keepImage(path);
                    });
                }));
            // The takes, comments and pictures of a bundle are stored together: once one of
            // its files is named, the import went through, and what it left is only swept.
            if (swept.kept == 0 && swept.deleted > 0) {
                qCInfo(lcImportJournal) << "Took back an import that was cut short:" << folder;
                undone = true;
            }
        }
        noteBundleImportEnded(preferences, folder);
    }
    co_return undone;
}

} // namespace orvel
