#pragma once

namespace orvel::bench {

class Report;

/// The longest pause of the window's thread while the compliance card of a take opens on a check
/// of thousands of findings: one that the assistant sends, and one saved in the project; and
/// while the longest is read aloud from one sentence to the next.
void reportComplianceChecks(Report& report);

} // namespace orvel::bench
