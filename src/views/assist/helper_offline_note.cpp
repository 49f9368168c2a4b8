/*
 * Lays out an icon and a muted label in a padded row; the label is kept so that its text can be
 * replaced later, and it takes the width left.
 */
#include "views/assist/helper_offline_note.h"

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

HelperOfflineNote::HelperOfflineNote(const QString& text)
    : _text(label(text, type::bodySmall.muted())) {
    setLayout(row({.padding = {16, 8}, .spacing = 8},
                  {new IconView({.icon = Icon::CloudOff, .size = 18}), expanded(_text)}));
}

void HelperOfflineNote::setText(const QString& text) {
    _text->setText(text);
}

} // namespace orvel
