#pragma once

#include "views/kit/controls/state_view.h"

namespace orvel {

struct Ui;

enum class StartupFailure {
    /// The stored work, or the folder that holds it, cannot be read.
    unreadableStore,
    /// The computer's store of secrets does not answer, as while it waits to be unlocked.
    unreadableSecrets,
    profileInUse,
};

/// Says why the user's work cannot be opened, and offers to try again.
[[nodiscard]] QWidget* startupFailureView(const Ui& ui, StartupFailure failure, Callback retry);

} // namespace orvel
