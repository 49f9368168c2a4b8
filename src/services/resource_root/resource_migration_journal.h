#pragma once

#include "utils/json_fwd.h"
#include "utils/task.h"

#include <QString>
#include <QStringList>

#include <optional>

// A move of the resource root notes where it stands in the preferences, so that a crash, a power
// cut or a removed card can be resolved at the next start: the copy is undone, or the move that
// had switched over is finished. Content that was at the destination before the move is never
// deleted, nor a root that cannot be reached.

namespace orvel {

class AppFolders;
class PreferenceStore;
class ResourceStorageState;

inline constexpr QStringView resourceMigrationJournalKey = u"resource_migration_journal";

struct ResourceMigrationJournal {
    /// Validated and normalised; empty when the stored text was not a usable path.
    QString sourceContentRoot;
    QString destContentRoot;
    /// "copy", "committing" or "committed".
    QString phase;
    bool destWasEmpty = false;
    /// The files, by their paths in the root, that the move brings to a destination where none
    /// was: what undoing it at a destination that held content of its own deletes. None in a
    /// journal that an earlier version wrote, whose copy into such a destination stays.
    std::optional<QStringList> copies;

    /// None for anything but an object of the four keys with their types and a known phase, or
    /// when neither root is usable. A list of copies that is not one of texts reads as none.
    [[nodiscard]] static std::optional<ResourceMigrationJournal> fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ResourceMigrationJournal&) const = default;
};

namespace migration_phase {
inline constexpr QStringView copy = u"copy";
inline constexpr QStringView committing = u"committing";
inline constexpr QStringView committed = u"committed";
} // namespace migration_phase

/// A damaged journal reads as none.
[[nodiscard]] std::optional<ResourceMigrationJournal>
readResourceMigrationJournal(const PreferenceStore& preferences);
/// True once the journal is durable.
[[nodiscard]] QCoro::Task<bool> writeResourceMigrationJournal(PreferenceStore& preferences,
                                                              ResourceMigrationJournal journal);
[[nodiscard]] QCoro::Task<> clearResourceMigrationJournal(PreferenceStore& preferences);
/// Whether a pending move still owns the root, which must then be left alone.
[[nodiscard]] bool resourceMigrationJournalProtectsContentRoot(const PreferenceStore& preferences,
                                                               const QString& root);

/// Deletes the content folders, the catalogue's copies and half-copied files of a root, and
/// nothing else of it. Blocks; best effort. Raises the disk generation.
void deleteResourceContentFiles(const QString& root, ResourceStorageState& state);
/// The same without the generation, for a worker. False when the path is not usable.
bool deleteResourceContentFilesBlocking(const QString& root);
/// True also when the root cannot be reached, since then nothing can be confirmed. Blocks.
[[nodiscard]] bool resourceContentStillPresent(const QString& root);
[[nodiscard]] bool migratingTempExists(const QString& root);
void deleteMigratingTemps(const QString& root);
/// Deletes the files that a move copied into a root, given by their paths in it, and the
/// half-copied ones; a path that leads out of the root, or through a link, is passed over. True
/// when none of them is left. Blocks; best effort.
bool deleteResourceCopies(const QString& root, const QStringList& copies);

/// Resolves a move that a crash cut short. Does nothing while a move runs in this process. True
/// when it took back a copy that had not been switched to, which the user is told. It deletes in no
/// folder but the internal root or one named "orvel_resources", whatever the journal names.
[[nodiscard]] QCoro::Task<bool> recoverInterruptedResourceMigration(PreferenceStore& preferences,
                                                                    const AppFolders& folders,
                                                                    ResourceStorageState& state);
/// Waits up to 2 seconds for a running move to notice that the wipe has started.
[[nodiscard]] QCoro::Task<> settleResourceMigrationAfterWipe(const ResourceStorageState& state);
/// Waits up to 2 seconds for the writes into the root that began before the wipe to end.
[[nodiscard]] QCoro::Task<> settleRootWritesAfterWipe(const ResourceStorageState& state);
/// The two roots of an unfinished move, which the wipe deletes as well: only such as can be a root,
/// `internalRoot` or a folder named "orvel_resources", whatever the journal names.
[[nodiscard]] QStringList resourceMigrationWipeDirectories(const PreferenceStore& preferences,
                                                           const QString& internalRoot);

} // namespace orvel
