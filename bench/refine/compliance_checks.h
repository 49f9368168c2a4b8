#pragma once

namespace orvel::bench {

class Report;

/// The longest pause of the window's thread while the compliance card of a take opens on a check
/// of thousands of findings: one that the assistant sends, and one saved in the project; and
/// while the reading aloud of the longest starts, and goes on from one sentence to the next.
void reportComplianceChecks(Report& report);

} // namespace orvel::bench
