#include "services/passages/custom_passage_editor.h"

#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/passages/passage_catalog.h"
#include "utils/text.h"

namespace orvel {

CustomPassageEditor::CustomPassageEditor(OrvelAppState& state, const Clock& clock,
                                         PassageCatalog& catalog)
    : _state(state), _clock(clock), _catalog(catalog) {}

std::optional<CustomPassage> CustomPassageEditor::find(const QString& id) const {
    const QList<CustomPassage> passages = service().passages();
    const auto found = std::ranges::find(passages, id, &CustomPassage::id);
    return found == passages.end() ? std::nullopt : std::make_optional(*found);
}

bool CustomPassageEditor::hasDuplicateName(const CustomPassage& candidate) const {
    const auto nameOf = [language = _state.settings().uiLanguage()](const CustomPassage& passage) {
        // Without the isolate that sets a reference apart after a right-to-left book's name, so
        // that a title typed as the reference reads names the same passage.
        QString name = collapseWhitespace(passage.displayTitleForLanguage(language)).toLower();
        name.removeIf(isDirectionMark);
        return name;
    };
    const QString name = nameOf(candidate);
    return std::ranges::any_of(service().passages(), [&](const CustomPassage& other) {
        return other.id != candidate.id && nameOf(other) == name;
    });
}

void CustomPassageEditor::add(const CustomPassage& passage) {
    service().add(passage);
    _state.takes().registerPassageProgressFlag(passage.id, passage.countsTowardProgress);
    finishChange();
}

void CustomPassageEditor::update(const CustomPassage& passage) {
    // A passage removed while its form was open is not brought back, nor its takes restamped.
    if (!find(passage.id)) {
        return;
    }
    service().update(passage);
    _state.takes().restampCountsTowardProgress(passage.id, passage.countsTowardProgress);
    finishChange();
}

bool CustomPassageEditor::remove(const QString& id) {
    if (!_state.takes().recordingsFor(id).isEmpty()) {
        return false;
    }
    service().remove(id);
    finishChange();
    return true;
}

void CustomPassageEditor::move(int from, int to) {
    QList<Pericope> order = _catalog.passagesOf(DivisionType::custom);
    if (from == to || std::min(from, to) < 0 || std::max(from, to) >= order.size()) {
        return;
    }
    order.move(from, to);
    const auto anchor = to + 1 < order.size() ? std::make_optional(order[to + 1].id) : std::nullopt;
    service().moveActiveBefore(anchor, order[to].id);
    // The service holds the catalogue's list, now in this order: it need not be made again.
    finishChange(std::move(order));
}

CustomPassageService& CustomPassageEditor::service() const {
    return _catalog.customPassagesOf(_state.projects().activeProjectId());
}

void CustomPassageEditor::finishChange(std::optional<QList<Pericope>> edited) {
    const Project* active = _state.projects().activeProject();
    const Timestamp now = _clock.now();
    // A record that the stamp leaves as it was tells nobody of anything.
    if (!active || active->updatedAt == now) {
        _catalog.refreshCustomPassages(std::move(edited));
        return;
    }
    Project stamped = *active;
    stamped.updatedAt = now;
    // What shows the passages follows the project's record, as every list of takes does: the
    // stamp brings the new list to the screen, which draws it once rather than twice.
    _catalog.takeEditedCustomPassages(std::move(edited));
    _state.projects().updateProject(std::move(stamped));
}

} // namespace orvel
