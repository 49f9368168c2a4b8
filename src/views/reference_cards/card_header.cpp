#include "views/reference_cards/card_header.h"

namespace orvel {

Tappable* cardHeaderArea(QLayout* content, Callback onTap) {
    auto* area = new Tappable({.decoration = {.radius = 12}, .onTap = std::move(onTap)}, content);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

} // namespace orvel
