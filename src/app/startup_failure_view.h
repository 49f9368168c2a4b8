#pragma once

#include "views/kit/controls/state_view.h"

namespace orvel {

struct Ui;

enum class StartupFailure { unreadableStore, profileInUse };

/// Says why the user's work cannot be opened, and offers to try again.
[[nodiscard]] QWidget* startupFailureView(const Ui& ui, StartupFailure failure, Callback retry);

} // namespace orvel
