/*
 * Fits one drawn widget into a column as its sole expanded child and reads that widget's vertical
 * size policy for callers.
 */
#include "views/reference_player/reference_card.h"

#include "views/kit/layout/flex_layout.h"

namespace orvel {

ReferenceCard::ReferenceCard(ReferenceAudioPlayer& player, QWidget* card)
    : _player(player), _drawn(card) {
    setLayout(column({expanded(card)}));
}

// True for Expanding and MinimumExpanding, which carry the flag; false for Preferred and Fixed.
bool ReferenceCard::fillsColumn() const {
    return (_drawn->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

} // namespace orvel
