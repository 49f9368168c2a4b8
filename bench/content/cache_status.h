#pragma once

namespace orvel::bench {

class Report;

/// A status query of the media cache and the catalogue badge's count, with 20,000 cached files
/// against 20. The larger cache may take at most 1.2 times as long.
void benchCacheStatus(Report& report);

} // namespace orvel::bench
