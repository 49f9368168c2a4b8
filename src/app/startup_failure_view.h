#pragma once

#include "views/kit/controls/state_view.h"

#include <optional>

namespace orvel {

class AppFolders;
struct Ui;

enum class StartupFailure {
    /// The stored work, or the folder that holds it, cannot be read.
    unreadableStore,
    /// The disk that holds the stored work has no room for what opening it writes.
    noRoom,
    /// The computer's store of secrets does not answer, as while it waits to be unlocked.
    unreadableSecrets,
    profileInUse,
    /// A newer release wrote the stored work, and only such a release can open it.
    newerVersion,
};

/// Why the stored work in the profile folder did not open, when the store gave no reason a user
/// can act on: SQLite reports a disk without room for its log as a failure to read.
[[nodiscard]] StartupFailure unopenedStoreFailure(std::optional<qint64> freeBytes);
[[nodiscard]] StartupFailure unopenedStoreFailure(const AppFolders& folders);

/// What the page about a failed start may do.
struct StartupFailureActions {
    Callback retry;
    Callback close;
};

/// Says why the user's work cannot be opened, and offers to try again; or, when only a newer
/// release can open it and trying again would fail again, to close the application.
[[nodiscard]] QWidget* startupFailureView(const Ui& ui, StartupFailure failure,
                                          StartupFailureActions actions);

} // namespace orvel
