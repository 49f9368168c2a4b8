#include "views/reference_player/reference_card.h"

#include "views/kit/layout/flex_layout.h"

namespace orvel {

ReferenceCard::ReferenceCard(ReferenceAudioPlayer& player, QWidget* card) : _player(player) {
    setLayout(column({expanded(card)}));
}

} // namespace orvel
