#pragma once

#include "views/kit/controls/pressable.h"

#include <algorithm>

namespace orvel::test {

/// Whether `card` shows a button that tells what it does by `tooltip`.
inline bool showsButton(const QWidget& card, const QString& tooltip) {
    const auto buttons = card.findChildren<Pressable*>();
    return std::ranges::any_of(buttons, [&](Pressable* button) {
        return button->isVisibleTo(&card) && button->toolTip() == tooltip;
    });
}

} // namespace orvel::test
