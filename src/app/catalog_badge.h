#pragma once

#include "models/projects/project_type.h"
#include "utils/task.h"
#include "utils/timestamp.h"

#include <QObject>

#include <optional>

namespace orvel {

class CatalogService;
class OrvelAppState;
struct AppScope;

/// Sets the state's count of catalogue entries new for the active project type, after reading the
/// catalogue's ledgers again and, with `refresh`, fetching it. Until the catalogue has first looked
/// at the bundle folders, a count without `refresh` takes the ledgers as stored.
[[nodiscard]] QCoro::Task<> syncCatalogBadgeCount(OrvelAppState& state, CatalogService& catalog,
                                                  bool refresh = false);

/// Keeps the main shell's count of new catalogue content in step: fetched once the start-up check
/// is over and when the application returns after two hours or more, counted again without a
/// fetch when the active project's type changes. Nothing waits for the network.
class CatalogBadge : public QObject {
    Q_OBJECT

public:
    explicit CatalogBadge(const AppScope& app);

    /// Fetches the catalogue and counts again. Failures are ignored.
    void refreshFromServer();

private:
    void onResumed();
    void onProjectsChanged();

    const AppScope& _app;
    std::optional<ProjectType> _lastProjectType;
    std::optional<Timestamp> _lastRefresh;
};

} // namespace orvel
