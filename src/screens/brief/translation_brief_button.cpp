/*
 * Opens the brief on a tap, and shows only while no collection is viewed and the assistant is
 * configured, which is checked again on every change of the topics it watches.
 */
#include "screens/brief/translation_brief_button.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "screens/brief/brief_view_screen.h"
#include "views/context/state_refresher.h"

namespace orvel {

TranslationBriefButton::TranslationBriefButton(const BriefContext& app)
    : IconButton({.icon = Icon::Explore, .onTap = [&app] { BriefViewScreen::push(app); }}),
      _app(app) {
    app.ui.onLanguage(
        this, [this](const AppLocalizations& l10n) { setTooltip(l10n.translationBriefTitle()); });
    onStateChange(app, this,
                  Topic::projects | Topic::activeProject | Topic::collections | Topic::settings,
                  [this] { refresh(); });
    // Sets the visibility for the state at hand, without waiting for a change.
    refresh();
}

void TranslationBriefButton::refresh() {
    setShown(*this, !_app.state.collections().isViewingCollection() && _app.assistConfigured());
}

} // namespace orvel
