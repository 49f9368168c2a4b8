#pragma once

namespace orvel::bench {

class Report;

/// How long a formula of a later answer waits behind an answer whose formulas run past the
/// drawing budget, against the time that one long formula may hold the typesetter.
void reportFormulas(Report& report);

} // namespace orvel::bench
