/*
 * Opens the progress screen from an icon button that shows or hides itself as projects and
 * collections change.
 */
#include "screens/progress/project_progress_button.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screens/progress/progress_summary_screen.h"
#include "views/context/state_refresher.h"

namespace orvel {

// Both the tap and _app hold the context by reference, so it must outlive the button.
ProjectProgressButton::ProjectProgressButton(const ProgressContext& app)
    : IconButton({.icon = Icon::AutoGraph, .onTap = [&app] { ProgressSummaryScreen::push(app); }}),
      _app(app) {
    setObjectName(u"projectProgressButton"_s);
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        setTooltip(l10n.briefProjectProgressButton());
    });
    onStateChange(app, this, Topic::projects | Topic::activeProject | Topic::collections,
                  [this] { refresh(); });
    // Sets the first visibility, without waiting for a change of state.
    refresh();
}

void ProjectProgressButton::refresh() {
    setShown(*this, !_app.state.collections().isViewingCollection() &&
                        _app.state.projects().activeProjectType() == ProjectType::ancient);
}

} // namespace orvel
