/*
 * Builds an icon button that opens the project key terms page, keeps its tooltip in the current
 * language, and is hidden while a collection is being viewed.
 */
#include "screens/key_terms/project_key_terms_header_button.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "utils/literals.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/context/view_context.h"
#include "views/kit/controls/label.h"

namespace orvel {

ProjectKeyTermsHeaderButton::ProjectKeyTermsHeaderButton(const ViewContext& app)
    : IconButton(
          {.icon = Icon::Bookmarks, .onTap = [&app] { app.navigator.showProjectKeyTerms(); }}) {
    setObjectName(u"projectKeyTermsHeader"_s);
    app.ui.onLanguage(
        this, [this](const AppLocalizations& l10n) { setTooltip(l10n.projectKeyTermsTitle()); });

    const auto followCollection = [this, &app] {
        setShown(*this, !app.state.collections().isViewingCollection());
    };
    onStateChange(app, this, Topic::collections, followCollection);
    // Run once by hand, so that the button starts with the right visibility instead of waiting for
    // the first change.
    followCollection();
}

} // namespace orvel
