/*
 * Keeps a note of a running restore in the preference store and, when that note shows the restore
 * was cut short, takes its work back. The note travels as JSON and names the projects, folders and
 * identity that the undo has to remove. The undo works from records to files: projects with their
 * backup states, people, identity, a flush, and then the folders and waiting bundles. Its last
 * step marks the note as undone, so an undo that is itself interrupted before then starts over on
 * the next call.
 */
#include "services/backup/restore_journal.h"

#include "services/backup/recovery_package_service.h"

#include "models/projects/project.h"
#include "platform/preferences/work_journal.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/backup/backup_state_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "services/system/extract_cleanup.h"
#include "utils/async.h"
#include "utils/json_record.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSet>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRestoreJournal, "orvel.backup.restore_journal")

WorkJournal journalIn(PreferenceStore& preferences) {
    return {preferences, restoreJournalKey};
}

/// The projects, with everything that hangs on them, and their backup states.
void removeProjects(const RestoreUndoServices& app, const QStringList& ids) {
    // Deleted projects count as present too, so they are removed with the rest. An id without a
    // project still loses its backup state below.
    QSet<QString> present;
    for (const Project& project : app.state.projects().allProjectsIncludingDeleted()) {
        present.insert(project.id);
    }
    app.backupStates.ensureInitialized();
    for (const QString& id : ids) {
        if (present.contains(id)) {
            app.state.deleteProject(id);
        }
        app.backupStates.removeState(id);
    }
}

// Circles that existed before the restore are left alone; otherwise the whole set is replaced with
// an empty one. The setting for pairing people again is reset in both cases.
QCoro::Task<> removePeople(RestoreUndoServices app, bool hadTrustCircles) {
    if (!hadTrustCircles) {
        TrustCircleService circles(app.secrets, app.clock);
        co_await circles.initialize();
        if (!circles.circles().isEmpty()) {
            co_await circles.replaceCircles({});
        }
    }
    app.state.settings().setRePairPeopleAfterBackup(false);
}

// An identity with another fingerprint stays, and the local fingerprint is emptied only while it
// still names the one being taken back.
QCoro::Task<> removeIdentity(RestoreUndoServices app, QString fingerprint) {
    co_await app.identity.initialize();
    // Without its record, seeds that the restore had begun to store are no identity.
    if (const auto& identity = app.identity.identity();
        !identity || identity->fingerprint == fingerprint) {
        co_await app.identity.clearIdentity();
    }
    if (app.state.identities().localFingerprint() == fingerprint) {
        app.state.identities().setLocalFingerprint({});
    }
}

} // namespace

Json RestoreJournal::toJson() const {
    return JsonWriter()
        .set("phase", phase)
        .set("packagePath", packagePath)
        .set("fingerprint", fingerprint)
        .set("projectIds", projectIds)
        .set("folders", folders)
        .set("hadTrustCircles", hadTrustCircles)
        .take();
}

// A note with unreadable JSON, no phase or an unknown phase gives nothing, which callers see just
// as they see a missing note.
std::optional<RestoreJournal> RestoreJournal::fromJson(const Json& json) {
    try {
        const JsonReader in(json);
        RestoreJournal journal{.phase = in.require<QString>("phase"),
                               .packagePath = in.get<QString>("packagePath"),
                               .fingerprint = in.get<QString>("fingerprint"),
                               .projectIds = in.get<QStringList>("projectIds"),
                               .folders = in.get<QStringList>("folders"),
                               .hadTrustCircles = in.get<bool>("hadTrustCircles")};
        if (journal.phase != restore_phase::restoring && journal.phase != restore_phase::undone) {
            return std::nullopt;
        }
        return journal;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<RestoreJournal> readRestoreJournal(PreferenceStore& preferences) {
    const auto note = journalIn(preferences).read();
    return note ? RestoreJournal::fromJson(*note) : std::nullopt;
}

QCoro::Task<bool> writeRestoreJournal(PreferenceStore& preferences, RestoreJournal journal) {
    return journalIn(preferences).write(journal.toJson());
}

void clearRestoreJournal(PreferenceStore& preferences) {
    journalIn(preferences).clear();
}

// Gives false when there is nothing to take back and true once the undo has run to its end. Throws
// when the removals cannot be saved; the phase is then still `restoring` and no folder has been
// touched.
QCoro::Task<bool> undoUnfinishedRestore(RestoreUndoServices app) {
    auto journal = readRestoreJournal(app.preferences);
    if (!journal || journal->phase != restore_phase::restoring) {
        co_return false;
    }
    qCInfo(lcRestoreJournal) << "Taking back a restore that was cut short";
    // Every record must be read, so that the files of the comments go with the takes.
    co_await guarded(&app.state, app.state.allRecordsRead());
    removeProjects(app, journal->projectIds);
    co_await guarded(&app.state, removePeople(app, journal->hadTrustCircles));
    co_await guarded(&app.state, removeIdentity(app, journal->fingerprint));
    // The records go first, so that no file is deleted while a stored record still names it.
    if (!co_await guarded(&app.state, app.state.flush())) {
        throw std::runtime_error("Taking back the restore could not be saved");
    }
    // The closing slash keeps siblings out: with "/data/app" as the support folder,
    // "/data/app-old" does not match, nor does the support folder itself. Cleaning the path first
    // turns "/data/app/../x" into "/data/x", which is refused.
    const QString inside = QDir::cleanPath(app.state.supportFolder()) + u'/';
    for (const QString& folder : journal->folders) {
        // Only the restore's own folders, whatever the note says.
        if (QDir::cleanPath(folder).startsWith(inside)) {
            co_await guarded(&app.state, reapUnadoptedExtractDir(folder));
        }
    }
    // Deleting the bundles blocks, so it runs on another thread.
    co_await guarded(&app.state,
                     offThread([&folders = app.folders] { deleteRecoveryImportBundles(folders); }));
    // The other fields stay in the note; only the phase changes, and a later call then returns
    // false at once.
    journal->phase = restore_phase::undone;
    co_await guarded(&app.state, writeRestoreJournal(app.preferences, *journal));
    co_return true;
}

} // namespace orvel
