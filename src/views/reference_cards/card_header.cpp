#include "views/reference_cards/card_header.h"

namespace orvel {

Tappable* cardHeaderArea(QLayout* content, Callback onTap) {
    auto* area = new Tappable({.decoration = {.radius = 12}, .onTap = std::move(onTap)}, content);
    area->setFocusPolicy(Qt::NoFocus);
    // To a reader it is the group of the header's controls, named by the card's title.
    area->setAccessibleRole(QAccessible::Grouping);
    return area;
}

Callback pressing(const Callback& action) {
    return [&action] {
        if (action) {
            action();
        }
    };
}

void pressCardPlay(bool opensFirst, const Callback& onToggleExpanded, const Callback& onPlay) {
    if (opensFirst && onToggleExpanded) {
        onToggleExpanded();
    }
    if (onPlay) {
        onPlay();
    }
}

} // namespace orvel
