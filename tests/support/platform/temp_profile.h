#pragma once

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "support/platform/scripted_disk.h"

#include <QTemporaryDir>

#include <optional>

namespace orvel::test {

/// One install's real folders and open preference store, in a folder that goes with the object.
class TempProfile {
public:
    TempProfile();
    /// The profile kept in `base`, which outlives the object, so that a process of its own can
    /// open it again; an empty `base` is a temporary one.
    explicit TempProfile(const QString& base);
    ~TempProfile();

    [[nodiscard]] const AppFolders& folders() const { return _folders; }
    [[nodiscard]] PreferenceStore& preferences() { return *_preferences; }
    /// What lies under the preference store. Refused writes are retried every 20 ms.
    [[nodiscard]] ScriptedDisk& disk() { return *_disk; }

    /// Closes the store as an exit would, and opens a new one on the same file and a sound disk.
    /// Whatever refers to the old store must be gone.
    PreferenceStore& reopenPreferences();
    /// The same, but leaves the opening to the test.
    PreferenceStore& closePreferences();
    /// From the next opening on, the store leaves these lists on the disk until they are wanted,
    /// as the application's own store does.
    void readListsLate(QStringList lists) { _listsReadLate = std::move(lists); }

    /// A path in the application support folder.
    [[nodiscard]] QString supportPath(const QString& relativePath = {}) const;
    /// A path outside all of the application's folders.
    [[nodiscard]] QString outsidePath(const QString& relativePath) const;

private:
    std::optional<QTemporaryDir> _temporary;
    QString _root;
    AppFolders _folders;
    QStringList _listsReadLate;
    std::shared_ptr<ScriptedDisk> _disk;
    std::unique_ptr<PreferenceStore> _preferences;
};

/// The folders of a profile kept in `base`, which a process of its own can open again.
[[nodiscard]] AppFolders profileFoldersIn(const QString& base);

/// A profile kept in `base`, as a process of its own opens it again: its folders and its open
/// preference store.
struct ReopenedProfile {
    explicit ReopenedProfile(const QString& base);

    AppFolders folders;
    PreferenceStore preferences;
};

/// Writes a small file, making its folder, and gives its path back.
QString makeFile(const QString& path, const QByteArray& bytes = "x");

} // namespace orvel::test
