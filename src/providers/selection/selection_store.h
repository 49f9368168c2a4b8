#pragma once

#include "models/passages/division_type.h"
#include "models/passages/pericope.h"
#include "providers/selection/bsb_titles.h"
#include "utils/ordered_map.h"

namespace orvel {

class ProjectStore;
class SettingsStore;
class StoreCore;

/// Whether the division comes from the text's own structure, not from a project's work.
[[nodiscard]] bool isStructuralDivision(DivisionType division);

/// The passage that the tabs work on. Each project remembers its own, and its texts follow the
/// interface language.
class SelectionStore : public QObject {
    Q_OBJECT

public:
    enum class Selection { clear, keep };

    SelectionStore(StoreCore& core, const ProjectStore& projects, const SettingsStore& settings,
                   SensitiveAssetService& assets);

    /// Needs the projects and the settings loaded.
    QCoro::Task<> load();
    void clear();

    [[nodiscard]] std::optional<Pericope> selectedPericope() const;
    void selectPericope(const Pericope& pericope);
    /// Selects a verse range that was found elsewhere.
    void selectOccurrence(const QString& indexReference, const QString& pericopeId = {});
    /// The tab to show once a passage has been chosen.
    [[nodiscard]] int pericopeSelectionTabIndex() const;

    [[nodiscard]] DivisionType divisionType() const { return _division; }
    [[nodiscard]] DivisionType lastStructuralDivision() const { return _lastStructural; }
    void setDivisionType(DivisionType division, Selection selection = Selection::clear);

    void removeProjectScope(const QString& projectId);

signals:
    /// A passage was selected, or the selection was cleared. Not for a change of its texts.
    void selectionReplaced();

private:
    [[nodiscard]] QString scopeKey() const;
    void loadDivisions();
    void loadPassages();
    void refresh();
    QCoro::Task<> relocalizeSelectedPericope();
    void saveSelectedPericope();

    StoreCore& _core;
    const ProjectStore& _projects;
    const SettingsStore& _settings;
    BsbTitles _bsbTitles;
    OrderedMap<QString, Pericope> _byScope;
    DivisionType _division = DivisionType::fia;
    DivisionType _lastStructural = DivisionType::fia;
};

} // namespace orvel
