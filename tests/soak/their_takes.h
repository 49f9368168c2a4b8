#pragma once

#include "soak/dice.h"
#include "soak/journal.h"

#include <QString>

namespace orvel {
class OrvelAppState;
struct Pericope;
} // namespace orvel

namespace orvel::test {

class StewardWindow;

/// The take whose file the flow damages on purpose, at most one at a time: its lack of audio is
/// no fault of the application's.
inline const QString spoiledTakeId = QStringLiteral("theirs-spoiled");

/// Copies another author's take to the user's own from its menu on Translate, as a collaborator's
/// work that a bundle brought would be. Each copy is of a take in a passage of its own, which the
/// flow adds first, so that a passage holds the original and at most one copy. While focused, it
/// sometimes damages the original's file first, and the copy must be refused with the message
/// that the file is gone.
class TheirTakes {
public:
    /// The originals' audio goes into a session folder under `recordingsFolder`.
    TheirTakes(const StewardWindow& window, QString recordingsFolder, Journal& journal, Dice& dice,
               const bool& isFocused);

    void copyOne();

private:
    /// Stores another author's take with its audio in `file`, and waits until it is saved.
    void addTheirs(const Pericope& passage, const QString& id, const QString& label,
                   const QString& file) const;
    /// Opens the menu of the take named `label` on Translate.
    void openMenuOf(const Pericope& passage, const QString& label) const;
    void copySpoiled();

    const StewardWindow& _window;
    QString _recordingsFolder;
    Journal& _journal;
    Dice& _dice;
    const bool& _isFocused;
};

/// Each acknowledged copy is there, by the user, beside its original, with audio of its own that
/// is as long as the original's; and no passage holds two copies.
void auditTheirTakes(const OrvelAppState& state, Journal& journal);

} // namespace orvel::test
