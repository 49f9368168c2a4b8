#pragma once

#include "utils/json_fwd.h"
#include "utils/task.h"

#include <QStringList>

#include <optional>

// A restore from a recovery package brings an identity, projects, their takes and the trust circles
// in many steps. While it runs, a note in the preferences says what it may have brought, so that a
// restore that a crash cut short is taken back whole at the next start and offered again, instead
// of the window opening on half of it as if the install were set up.

namespace orvel {

class AppFolders;
class Clock;
class IdentityService;
class ManagedCloudBackupStateService;
class OrvelAppState;
class PreferenceStore;
class SecureStore;

inline constexpr QLatin1StringView restoreJournalKey("first_run_restore_journal");

namespace restore_phase {
/// The restore runs, or ran until a crash.
inline constexpr QLatin1StringView restoring("restoring");
/// The next start took it back; the welcome has yet to say so.
inline constexpr QLatin1StringView undone("undone");
} // namespace restore_phase

struct RestoreJournal {
    QString phase;
    QString packagePath;
    /// The restored identity's.
    QString fingerprint;
    /// The projects that were not on the device before, which taking the restore back deletes.
    QStringList projectIds;
    /// The extraction folders that held nothing before.
    QStringList folders;
    /// Without circles before, taking the restore back leaves none.
    bool hadTrustCircles = false;

    [[nodiscard]] Json toJson() const;
    /// None for anything but an object with a known phase.
    [[nodiscard]] static std::optional<RestoreJournal> fromJson(const Json& json);
    bool operator==(const RestoreJournal&) const = default;
};

[[nodiscard]] std::optional<RestoreJournal> readRestoreJournal(PreferenceStore& preferences);
/// True once the note is durable.
[[nodiscard]] QCoro::Task<bool> writeRestoreJournal(PreferenceStore& preferences,
                                                    RestoreJournal journal);
/// Queued behind every write before it, so that it leaves the disk only after what it guarded.
void clearRestoreJournal(PreferenceStore& preferences);

/// What taking a restore back changes.
struct RestoreUndoServices {
    OrvelAppState& state;
    const AppFolders& folders;
    PreferenceStore& preferences;
    IdentityService& identity;
    SecureStore& secrets;
    ManagedCloudBackupStateService& backupStates;
    const Clock& clock;
};

/// Takes back a restore that a crash cut short: its projects with their takes, comments and files,
/// the bundles it had decrypted to import, their backup states, the trust circles it brought and
/// its identity, unless another one has taken its place. The note stays, as "undone", for the
/// welcome to tell the user and to offer the restore again. True when there was such a restore. A
/// step that fails keeps the note, and the next start tries again.
[[nodiscard]] QCoro::Task<bool> undoUnfinishedRestore(RestoreUndoServices app);

} // namespace orvel
