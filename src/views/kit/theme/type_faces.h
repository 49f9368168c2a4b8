#pragma once

#include "utils/task.h"

#include <functional>

namespace orvel {

/// Reads, on a worker, the system's list of fonts and the faces that the type scale falls back on,
/// which every thread shares. No text is laid out before the list is read, so the sooner this
/// starts, the sooner the first window is drawn.
[[nodiscard]] QCoro::Task<> loadFontList();

/// Gets the type scale's faces ready while `waiting` answers true, so that the first text a
/// window lays out finds them: first `loadFontList()`, which finds the list read if that was
/// started before; then on this thread, one style per turn of the event loop, the faces that its
/// text is drawn with at the style's own weight.
[[nodiscard]] QCoro::Task<> prepareTypeFaces(std::function<bool()> waiting);

} // namespace orvel
