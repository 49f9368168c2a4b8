#pragma once

namespace orvel {

class OrvelAppState;
struct Pericope;

/// Makes the passage the selected one and shows the tab where work on it goes on.
void openPassage(OrvelAppState& state, const Pericope& pericope);

} // namespace orvel
