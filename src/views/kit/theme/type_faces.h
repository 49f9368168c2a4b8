#pragma once

#include "utils/task.h"

#include <functional>

namespace orvel {

/// Gets the type scale's faces ready while `waiting` answers true, so that the first text a
/// window lays out finds them: on a worker, the system's list of fonts and the faces that the scale
/// falls back on, which every thread shares; then on this thread, one style per turn of the event
/// loop, the faces that its text is drawn with at the style's own weight.
[[nodiscard]] QCoro::Task<> prepareTypeFaces(std::function<bool()> waiting);

} // namespace orvel
