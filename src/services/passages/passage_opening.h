#pragma once

namespace orvel {

class OrvelAppState;
struct Pericope;

/// Makes the passage the selected one, with the take to refine where that is where work on it
/// goes on, and says which of `tabIndex` that is.
[[nodiscard]] int selectPassageForWork(OrvelAppState& state, const Pericope& pericope);

} // namespace orvel
