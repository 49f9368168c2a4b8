#pragma once

#include "views/kit/ui.h"

namespace orvel {

class Navigator;
class OrvelAppState;

/// What any view of the application's state may reach: the window's kit, the state it shows, and
/// the way to other screens. A screen's or view's own context adds the few services that it uses.
/// The window makes one of each, which outlives every view: keep a `const` reference. A flow may
/// take a copy.
struct ViewContext {
    Ui ui;
    OrvelAppState& state;
    Navigator& navigator;

    [[nodiscard]] const AppLocalizations& l10n() const { return ui.l10n(); }
};

} // namespace orvel
