#pragma once

#include "bench/harness/benchmark.h"

#include <QString>

#include <functional>

namespace orvel::bench {

/// The longest pause of the window's thread while it paints a large picture at every frame, as
/// the raster engine does by handing the fills to the shared pool and waiting for them, and `job`
/// runs beside hashes of `largeFile` on that pool, as a second long job would be.
[[nodiscard]] Milliseconds pauseDuring(const QString& largeFile, const std::function<void()>& job);

} // namespace orvel::bench
