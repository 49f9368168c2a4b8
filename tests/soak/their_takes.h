#pragma once

#include "soak/dice.h"
#include "soak/journal.h"

#include <QString>

namespace orvel {
class OrvelAppState;
} // namespace orvel

namespace orvel::test {

class StewardWindow;

/// Copies another author's take to the user's own from its menu on Translate, as a collaborator's
/// work that a bundle brought would be. Each copy is of a take in a passage of its own, which the
/// flow adds first, so that a passage holds the original and at most one copy.
class TheirTakes {
public:
    /// The originals' audio goes into a session folder under `recordingsFolder`.
    TheirTakes(const StewardWindow& window, QString recordingsFolder, Journal& journal, Dice& dice);

    void copyOne();

private:
    /// Stores another author's take of the passage `number`, and waits until it is saved.
    void addTheirs(int number) const;

    const StewardWindow& _window;
    QString _recordingsFolder;
    Journal& _journal;
    Dice& _dice;
};

/// Each acknowledged copy is there, by the user, beside its original, with audio of its own that
/// is as long as the original's; and no passage holds two copies.
void auditTheirTakes(const OrvelAppState& state, Journal& journal);

} // namespace orvel::test
