#pragma once

#include "views/kit/controls/pressable.h"

class QLayout;

namespace orvel {

/// The room between the controls of a reference card's header, and before its title.
inline constexpr int cardHeaderGap = 4;
inline constexpr int cardTitleGap = 8;

/// The top of a reference card, its header and what shows under it, which opens or closes the
/// card when tapped outside its buttons. Only the expand button takes the keyboard for it: a
/// second, nameless stop would only hold the focus before the header's own buttons.
[[nodiscard]] Tappable* cardHeaderArea(QLayout* content, Callback onTap);

/// What a header button of a card does: the card's action of the moment, read at the press, since
/// a card is handed its actions again after it made its buttons. Nothing while it has none.
[[nodiscard]] Callback pressing(const Callback& action);

/// A press on a card's play or listen button: a card that opens on play, pressed while closed,
/// opens before it plays.
void pressCardPlay(bool opensFirst, const Callback& onToggleExpanded, const Callback& onPlay);

} // namespace orvel
