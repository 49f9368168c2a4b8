#include "app/catalog_badge.h"

#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/content/catalog/catalog_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "views/context/app_lifecycle.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBadge, "orvel.catalog_badge")

constexpr auto refreshInterval = std::chrono::hours(2);

QCoro::Task<> ignoringFailure(QCoro::Task<> task) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        qCInfo(logBadge) << "The catalogue badge was not brought up to date:" << error.what();
    }
}

} // namespace

QCoro::Task<> syncCatalogBadgeCount(OrvelAppState& state, CatalogService& catalog, bool refresh) {
    if (catalog.isInitialized()) {
        co_await guarded(&catalog, catalog.reloadLocalState());
    } else if (refresh) {
        co_await guarded(&catalog, catalog.initialize());
    } else {
        // A count while the application starts takes the ledgers as stored: the bundle folders
        // are read once the first screen shows, and the fetch that follows counts again.
        co_await guarded(&catalog, catalog.loadStoredState());
    }
    if (refresh) {
        co_await guarded(&catalog, catalog.refresh());
    }
    state.settings().setCatalogUpdateCount(
        catalog.newSinceSeenForProjectType(state.projects().activeProjectType()));
}

CatalogBadge::CatalogBadge(const AppScope& app) : _app(app) {
    connect(&app.lifecycle, &AppLifecycle::resumed, this, &CatalogBadge::onResumed);
    connect(&app.state, &OrvelAppState::changed, this, [this](Topics topics) {
        if (topics & (Topic::projects | Topic::activeProject)) {
            onProjectsChanged();
        }
    });
}

void CatalogBadge::refreshFromServer() {
    _lastRefresh = _app.clock.now();
    _lastProjectType = _app.state.projects().activeProjectType();
    launch(guarded(this, ignoringFailure(syncCatalogBadgeCount(_app.state, _app.catalog, true))));
}

void CatalogBadge::onResumed() {
    // The window becomes active as it first shows, while the start-up check still runs: the
    // fetch that follows the check is then still to come, and would read the bundle folders
    // before the first screen.
    if (_lastRefresh && _app.clock.now() - *_lastRefresh >= refreshInterval) {
        refreshFromServer();
    }
}

void CatalogBadge::onProjectsChanged() {
    const ProjectType type = _app.state.projects().activeProjectType();
    if (_lastProjectType == type) {
        return;
    }
    _lastProjectType = type;
    launch(guarded(this, ignoringFailure(syncCatalogBadgeCount(_app.state, _app.catalog))));
}

} // namespace orvel
