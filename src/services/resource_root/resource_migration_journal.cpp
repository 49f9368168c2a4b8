/*
 * Records a move of the resource root in the preferences and, after an interruption, finishes or
 * undoes it on the disk. Recovery reads the journal, compares its two ends and its phase with the
 * root in use, and clears the end that lost: the source once the switch went through, otherwise
 * the destination. The journal is removed only after that end is found clear, so a partial
 * clean-up can be taken up again. The wipe helpers wait for running work and list the roots that
 * the journal names.
 */
#include "services/resource_root/resource_migration_journal.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "platform/preferences/work_journal.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto wipeSettleLimit = 2s;
constexpr auto wipeSettleStep = 1ms;

/// Waits while the state says that the work runs, for at most the settle limit.
QCoro::Task<> settleAfterWipe(const ResourceStorageState& state,
                              bool (ResourceStorageState::*runs)() const) {
    // The wait can end with the work still running, so callers cannot take its end as proof that
    // the work is over.
    QElapsedTimer waited;
    waited.start();
    while ((state.*runs)() && std::chrono::milliseconds(waited.elapsed()) < wipeSettleLimit) {
        co_await guarded(&state, delay(wipeSettleStep));
    }
}

// `fromJson` refuses any other phase, so the code that later compares phases deals with these
// three alone.
bool isPhase(QStringView phase) {
    return phase == migration_phase::copy || phase == migration_phase::committing ||
           phase == migration_phase::committed;
}

// Makes spellings comparable: "/card/orvel/" and "/card/orvel" become the same text.
QString normalised(const QString& path) {
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

/// Every half-copied file below the root, not following links.
QStringList migratingTemps(const QString& root) {
    // The list is complete before a caller deletes from it, so the walk never runs over folders
    // that are changing.
    QStringList found;
    QDirIterator files(root, {u"*"_s + migratingFileSuffix.toString()},
                       QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(files.next());
    }
    return found;
}

std::optional<QStringList> textList(const Json& json) {
    if (!json.is_array()) {
        return std::nullopt;
    }
    QStringList texts;
    for (const Json& item : json) {
        if (!item.is_string()) {
            // One item that is no text voids the whole list. A shortened list would pass for a
            // full one, while none at all makes recovery leave a destination with content of its
            // own alone.
            return std::nullopt;
        }
        texts.append(QString::fromStdString(item.get<std::string>()));
    }
    return texts;
}

} // namespace

std::optional<ResourceMigrationJournal> ResourceMigrationJournal::fromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto text = [&json](const char* key) -> std::optional<QString> {
        const auto found = json.find(key);
        return found != json.end() && found->is_string()
                   ? std::optional(QString::fromStdString(found->get<std::string>()))
                   : std::nullopt;
    };
    const auto source = text("sourceContentRoot");
    const auto dest = text("destContentRoot");
    const auto phase = text("phase");
    const auto destWasEmpty = json.find("destWasEmpty");
    const auto copies = json.find("copies");
    // The copies are not required here: a journal without them, or with a malformed list, is still
    // read, with `copies` unset.
    if (!source || !dest || !phase || !isPhase(*phase) || destWasEmpty == json.end() ||
        !destWasEmpty->is_boolean()) {
        return std::nullopt;
    }
    ResourceMigrationJournal journal{
        .sourceContentRoot = configuredResourceRootPath(*source).value_or(QString()),
        .destContentRoot = configuredResourceRootPath(*dest).value_or(QString()),
        .phase = *phase,
        .destWasEmpty = destWasEmpty->get<bool>(),
        .copies = copies == json.end() ? std::nullopt : textList(*copies)};
    // One end may be empty, as when its path was refused above; recovery and the wipe list check
    // for that. With both empty there is nothing to act on.
    if (journal.sourceContentRoot.isEmpty() && journal.destContentRoot.isEmpty()) {
        return std::nullopt;
    }
    return journal;
}

Json ResourceMigrationJournal::toJson() const {
    Json json = Json::object();
    json["sourceContentRoot"] = sourceContentRoot.toStdString();
    json["destContentRoot"] = destContentRoot.toStdString();
    json["phase"] = phase.toStdString();
    json["destWasEmpty"] = destWasEmpty;
    // The key is left out when there is no list, since an empty list says something else: nothing
    // was copied yet, so recovery may go on and remove just the half-copied files.
    if (copies) {
        Json list = Json::array();
        for (const QString& copy : *copies) {
            list.push_back(copy.toStdString());
        }
        json["copies"] = std::move(list);
    }
    return json;
}

std::optional<ResourceMigrationJournal>
readResourceMigrationJournal(const PreferenceStore& preferences) {
    const auto json = readWorkJournal(preferences, resourceMigrationJournalKey.toString());
    return json ? ResourceMigrationJournal::fromJson(*json) : std::nullopt;
}

QCoro::Task<bool> writeResourceMigrationJournal(PreferenceStore& preferences,
                                                ResourceMigrationJournal journal) {
    co_return co_await WorkJournal(preferences, resourceMigrationJournalKey.toString())
        .write(journal.toJson());
}

QCoro::Task<> clearResourceMigrationJournal(PreferenceStore& preferences) {
    preferences.remove(resourceMigrationJournalKey.toString());
    co_await preferences.flush();
}

bool resourceMigrationJournalProtectsContentRoot(const PreferenceStore& preferences,
                                                 const QString& root) {
    const auto journal = readResourceMigrationJournal(preferences);
    if (!journal) {
        return false;
    }
    // The phase picks the end to protect: for a move from /a to /b that is /b during copy and
    // committing, and /a once committed. An empty end protects nothing, even when the root asked
    // about is empty too.
    const QString owner = journal->phase == migration_phase::committed ? journal->sourceContentRoot
                                                                       : journal->destContentRoot;
    return !owner.isEmpty() && normalised(owner) == normalised(root);
}

// True means that the root was accepted, not that all is gone: the deletions report nothing here,
// so ask `resourceContentStillPresent` afterwards.
bool deleteResourceContentFilesBlocking(const QString& root) {
    const auto folder = configuredResourceRootPath(root);
    if (!folder) {
        return false;
    }
    const QDir dir(*folder);
    for (const QStringView name : resourceContentFolders) {
        if (const QString path = dir.filePath(name.toString()); QFileInfo::exists(path)) {
            deleteTreeQuietly(path);
        }
    }
    for (const QStringView name : regenerableResourceFiles) {
        if (const QString path = dir.filePath(name.toString()); QFileInfo::exists(path)) {
            deleteFileQuietly(path);
        }
    }
    // This walks the whole root, so it also catches half-copied files that lie outside the content
    // folders.
    deleteMigratingTemps(*folder);
    return true;
}

void deleteResourceContentFiles(const QString& root, ResourceStorageState& state) {
    if (deleteResourceContentFilesBlocking(root)) {
        state.bumpContentBundlesDiskGeneration();
    }
}

bool migratingTempExists(const QString& root) {
    return !migratingTemps(root).isEmpty();
}

void deleteMigratingTemps(const QString& root) {
    for (const QString& file : migratingTemps(root)) {
        deleteFileQuietly(file);
    }
}

bool deleteResourceCopies(const QString& root, const QStringList& copies) {
    bool allGone = true;
    for (const QString& copy : copies) {
        const QString path = QDir::cleanPath(QDir(root).filePath(copy));
        // An empty name would stand for the root itself, and an absolute one would make `filePath`
        // ignore the root. Skipped entries do not count as failures, so they cannot hold the
        // journal back for good.
        if (copy.isEmpty() || QDir::isAbsolutePath(copy) || linkOnTheWay(root, path)) {
            continue;
        }
        // A copy that is already gone passes, so a repeated run can succeed where an earlier one
        // was cut short.
        if (QFileInfo(path).isFile() && !QFile::remove(path)) {
            allGone = false;
        }
    }
    deleteMigratingTemps(root);
    // The half-copied files are looked for again, because their quiet deletion gives no result to
    // add to `allGone`.
    return allGone && !migratingTempExists(root);
}

bool resourceContentStillPresent(const QString& root) {
    // A root that cannot be reached counts as still holding content, so an absent card is never
    // taken for a cleared one. It is asked first, which spares the walks. Empty files add no bytes
    // and do not count, unless they are half-copied ones.
    return !resourceRootIsReachable(root) || resourceBytesConsumedSync(root) > 0 ||
           migratingTempExists(root);
}

namespace {

/// Whether the preferences had switched to the destination before the move was cut short.
bool switchWentThrough(const ResourceMigrationJournal& journal, const QString& active) {
    // The committing phase counts as well, since a kill can fall between the switch of the
    // preference and the note that it is committed. During copy it does not, even if the
    // destination is in use.
    return active == normalised(journal.destContentRoot) && journal.phase != migration_phase::copy;
}

// Untouched leaves disk and journal alone, leftovers keeps the journal for another try, and
// cleared allows its removal.
enum class Recovery { untouched, leftovers, cleared };

/// Finishes or undoes the move on the disk. Blocks.
Recovery resolveOnDisk(const ResourceMigrationJournal& journal, const QString& active,
                       const QString& internal) {
    const QString dest = normalised(journal.destContentRoot);
    const QString source = normalised(journal.sourceContentRoot);
    QString target;
    // Only what the move brought there, when the destination held content of its own.
    std::optional<QStringList> copies;
    if (switchWentThrough(journal, active)) {
        target = source;
    } else {
        // Content that was at the destination before the move is never deleted.
        if (journal.phase == migration_phase::committed || active == dest ||
            (!journal.destWasEmpty && !journal.copies)) {
            // Reached when a committed move's destination is not in use, when the destination is
            // in use during copy, or when it had content and no list tells the copies from it.
            return Recovery::untouched;
        }
        target = dest;
        // For a destination that was empty, `copies` stays unset and all resource content there is
        // cleared below.
        if (!journal.destWasEmpty) {
            copies = journal.copies;
        }
    }
    // The root in use is never cleared, whatever a damaged journal names as the other end.
    if (!resourceRootIsReachable(target) || isSameFolder(target, active) ||
        !canBeAResourceRoot(target, internal)) {
        // The journal survives this, so a later call can try again once the card is back.
        return Recovery::untouched;
    }
    if (copies) {
        return deleteResourceCopies(target, *copies) ? Recovery::cleared : Recovery::leftovers;
    }
    deleteResourceContentFilesBlocking(target);
    return resourceContentStillPresent(target) ? Recovery::leftovers : Recovery::cleared;
}

} // namespace

QCoro::Task<bool> recoverInterruptedResourceMigration(PreferenceStore& preferences,
                                                      const AppFolders& folders,
                                                      ResourceStorageState& state) {
    // The journal belongs to the running move, and its half-copied files must not be deleted under
    // it.
    if (state.migrationRunning()) {
        co_return false;
    }
    const auto journal = readResourceMigrationJournal(preferences);
    if (!journal) {
        co_return false;
    }
    // Both paths are worked out before the worker starts and are handed to it by value, so it
    // touches neither the preferences nor the folders object.
    const QString active = normalised(orvelResourceRootDirectory(preferences, folders));
    const QString internal = normalised(folders.orvelApplicationSupportDirectory());
    // A card that is going away can hold a call on it for long, so the disk is asked on a worker.
    const Recovery done =
        co_await guarded(&state, offThread([journal = *journal, active, internal] {
            return resolveOnDisk(journal, active, internal);
        }));
    if (done == Recovery::untouched) {
        co_return false;
    }
    // Leftovers count too, since part of the content may be gone and views of the old generation
    // would be stale.
    state.bumpContentBundlesDiskGeneration();
    // A move that started while the disk was asked notes where it stands in a journal of its own.
    if (done == Recovery::leftovers || state.migrationRunning() ||
        readResourceMigrationJournal(preferences) != journal) {
        // The journal stays: it still has files to answer for, or it is no longer the one that was
        // resolved.
        co_return false;
    }
    co_await clearResourceMigrationJournal(preferences);
    // True only for a move that was undone. From /a to /b in copy with /a in use, an empty /b is
    // cleared and this gives true; in committing with /b in use, /a is cleared and this gives
    // false.
    co_return !switchWentThrough(*journal, active);
}

QCoro::Task<> settleResourceMigrationAfterWipe(const ResourceStorageState& state) {
    // The task keeps a reference to the state, which therefore has to outlive it.
    return settleAfterWipe(state, &ResourceStorageState::migrationRunning);
}

QCoro::Task<> settleRootWritesAfterWipe(const ResourceStorageState& state) {
    return settleAfterWipe(state, &ResourceStorageState::rootWritesRunning);
}

QStringList resourceMigrationWipeDirectories(const PreferenceStore& preferences,
                                             const QString& internalRoot) {
    QStringList roots;
    if (const auto journal = readResourceMigrationJournal(preferences)) {
        for (const QString& root : {journal->sourceContentRoot, journal->destContentRoot}) {
            // Each end is checked by itself, so a journal that names an unfit folder adds nothing
            // for it while the other end is still listed.
            if (!root.isEmpty() && canBeAResourceRoot(normalised(root), normalised(internalRoot))) {
                roots.append(root);
            }
        }
    }
    return roots;
}

} // namespace orvel
