#pragma once

#include <QString>

namespace orvel::test {

/// Leaves this process without sound cards: the sound library reads an empty set-up from
/// `folder`, so that without a sound server a player cannot fall back on the computer's own card.
void hideSoundCards(const QString& folder);

} // namespace orvel::test
