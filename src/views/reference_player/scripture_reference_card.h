#pragma once

#include "views/reference_player/reference_card.h"

namespace orvel {

class ScriptureCard;

/// A Bible passage in the player: the scripture card, fed from the player, played or read aloud.
class ScriptureReferenceCard : public ReferenceCard {
    Q_OBJECT

public:
    explicit ScriptureReferenceCard(ReferenceAudioPlayer& player);

    void refresh() override;
    void refreshPosition() override;

private:
    ScriptureReferenceCard(ReferenceAudioPlayer& player, ScriptureCard* card);

    ScriptureCard* _card;
};

} // namespace orvel
