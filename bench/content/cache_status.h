#pragma once

namespace orvel::bench {

/// A status query of the media cache and the catalogue badge's count, with 20,000 cached files
/// against 20. True when the larger cache takes at most 1.2 times as long.
[[nodiscard]] bool benchCacheStatus();

} // namespace orvel::bench
