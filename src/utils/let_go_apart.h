#pragma once

#include "utils/async.h"

#include <memory>
#include <optional>
#include <type_traits>

namespace orvel {

/// Frees `value` on a background worker: a value of thousands of parts, such as a whole project's
/// state or a content index, takes longer than a frame to free.
template <typename T>
void letGoApart(T&& value) {
    auto held = std::make_shared<std::optional<std::decay_t<T>>>(std::forward<T>(value));
    launch(offThreadInBackground([held] { held->reset(); }));
}

} // namespace orvel
