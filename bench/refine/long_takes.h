#pragma once

namespace orvel::bench {

class Report;

/// The longest pause of the window's thread while the Refine tab opens a take of thousands of
/// verses, against one of a thousand.
void reportLongTakes(Report& report);

} // namespace orvel::bench
