/*
 * Keeps one selected passage for each project scope, and one division type shared by all scopes,
 * in memory and in the key-value store. The scope is worked out from the active project at each
 * access, so a change of project swaps the passage without copying anything. Changes to the
 * passages go through the map first and then saveSelectedPericope, which writes the stored forms
 * and notifies. A change of project or interface language leads to refresh, which rewrites the
 * passage's texts in the current language. Titles of BSB sections arrive later, through a
 * coroutine that checks again whether its result still applies.
 */
#include "providers/selection/selection_store.h"

#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "providers/projects/project_store.h"
#include "providers/selection/scope_key.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "utils/async.h"
#include "utils/json_codec.h"

#include <algorithm>

namespace orvel {
namespace {

// The whole map from scope to passage, against the single passage under the next key.
const auto passagesKey = u"selected_pericope_by_project"_s;
// All that earlier versions stored, and still written for them.
const auto currentPassageKey = u"selected_pericope"_s;
const auto divisionKey = u"division_type"_s;
const auto lastStructuralKey = u"last_structural_division"_s;

bool isBsbPericope(const Pericope& pericope) {
    return pericope.id.startsWith(u"bsb-");
}

/// Whether `title` is the name that a passage without one was given, in any interface language.
bool isFallbackTitle(const QString& title) {
    // The language in which the title was given is not stored with the passage, so the name in
    // each interface language has to be tried.
    return std::ranges::any_of(interfaceLanguages(), [&title](const InterfaceLanguage& language) {
        return AppLocalizations(language).customPassageFallbackTitle() == title;
    });
}

/// Everything but the title of a BSB section, which has to be looked up.
Pericope localized(const Pericope& pericope, const QString& language) {
    Pericope result = pericope;
    // "Custom" is compared as a literal and stays as it is; it is not passed on as a book name to
    // translate.
    if (!pericope.book.isEmpty() && pericope.book != u"Custom") {
        result.book = localizeBookName(pericope.book, language);
    }
    // An index reference that cannot be turned into text leaves the stored reference in place, so
    // a passage never loses the text it had.
    result.reference = referenceOnlyFromIndexReference(pericope.indexReference, language)
                           .value_or(pericope.reference);
    if (!isBsbPericope(pericope) && !pericope.hasSectionTitle()) {
        result.title =
            formatIndexReference(pericope.indexReference, language).value_or(pericope.title);
    }
    // A passage chosen without a title of its own was given the fallback name in the language of
    // that moment, which must not stay once the interface speaks another.
    if (pericope.indexReference.isEmpty() && isFallbackTitle(pericope.title)) {
        result.title = l10nForUiLanguage(language).customPassageFallbackTitle();
    }
    return result;
}

} // namespace

bool isStructuralDivision(DivisionType division) {
    using enum DivisionType;
    return division == fia || division == bsb || division == chapter || division == ewe;
}

SelectionStore::SelectionStore(StoreCore& core, const ProjectStore& projects,
                               const SettingsStore& settings, SensitiveAssetService& assets)
    : _core(core), _projects(projects), _settings(settings), _bsbTitles(assets) {
    connect(&_projects, &ProjectStore::activeProjectChanged, this, &SelectionStore::refresh);
    connect(&_settings, &SettingsStore::uiLanguageChanged, this, &SelectionStore::refresh);
}

QCoro::Task<> SelectionStore::load() {
    // The passages come before the relocalizing, which works on the entry of the active scope and
    // does nothing when there is none.
    loadDivisions();
    loadPassages();
    co_await relocalizeSelectedPericope();
    _core.notify(Topic::selection);
}

void SelectionStore::loadDivisions() {
    if (const auto code = storedValue<QString>(_core, divisionKey)) {
        _division = divisionTypeFromCode(*code).value_or(DivisionType::fia);
        if (isStructuralDivision(_division)) {
            _lastStructural = _division;
        }
    }
    // Read second so that it wins over the guess made from the current division. With "chapter"
    // stored here and a division that is not structural stored above, the current division is the
    // latter and the last structural one is chapter.
    const auto code = storedValue<QString>(_core, lastStructuralKey);
    if (const auto last = divisionTypeFromCode(code.value_or(QString()));
        last && isStructuralDivision(*last)) {
        _lastStructural = *last;
    }
}

void SelectionStore::loadPassages() {
    _byScope = decodeValidEntries<Pericope>(storedJson(_core, passagesKey));
    // The single passage is used only when the map gave no valid entry. It is then put under the
    // scope of the project active now, which is why the projects must be loaded first.
    if (!_byScope.isEmpty()) {
        return;
    }
    if (const auto pericope = tryDecodeJson<Pericope>(storedJson(_core, currentPassageKey))) {
        _byScope.insert(scopeKey(), *pericope);
    }
}

// Changes memory only: nothing is written to the store and no topic is notified.
void SelectionStore::clear() {
    _byScope.clear();
    _division = DivisionType::fia;
}

std::optional<Pericope> SelectionStore::selectedPericope() const {
    return _byScope.get(scopeKey());
}

void SelectionStore::selectPericope(const Pericope& pericope) {
    const StoreCore::Batch batch(_core);
    // The map changes before the signal, so a directly connected slot that calls
    // selectedPericope() already gets the new passage.
    _byScope.insert(scopeKey(), pericope);
    emit selectionReplaced();
    saveSelectedPericope();
}

// Builds a passage from the reference alone. Without a pericope id, the id becomes "occurrence:"
// followed by the reference, so the same range gets the same id each time. A reference that cannot
// be formatted serves as the title itself.
void SelectionStore::selectOccurrence(const QString& indexReference, const QString& pericopeId) {
    const QString& language = _settings.uiLanguage();
    selectPericope({
        .id = pericopeId.isEmpty() ? "occurrence:"_L1 + indexReference : pericopeId,
        .book =
            localizedBookName(bookNumberFromIndexReference(indexReference).value_or(0), language),
        .reference = referenceOnlyFromIndexReference(indexReference, language).value_or(QString()),
        .title = formatIndexReference(indexReference, language).value_or(indexReference),
        .indexReference = indexReference,
    });
}

int SelectionStore::pericopeSelectionTabIndex() const {
    const Project* project = _projects.activeProject();
    // No active project and a project without a bundle type both give nullopt, which matches
    // neither comparison and ends at the understand tab.
    const auto bundleType = project ? project->bundleType : std::nullopt;
    if (bundleType == BundleType::refine) {
        return tabIndex::refine;
    }
    return bundleType == BundleType::backTranslation ? tabIndex::translate : tabIndex::understand;
}

void SelectionStore::setDivisionType(DivisionType division, Selection selection) {
    // The exchange stores the new division and compares the old one. Choosing the current division
    // again ends here, so the passage stays even with Selection::clear.
    if (std::exchange(_division, division) == division) {
        return;
    }
    const StoreCore::Batch batch(_core);
    saveValue(_core, divisionKey, codeOf(division));
    if (isStructuralDivision(division)) {
        _lastStructural = division;
        saveValue(_core, lastStructuralKey, codeOf(division));
    }
    // Only the active scope loses its passage; those of other projects stay in the map.
    if (selection == Selection::clear) {
        _byScope.remove(scopeKey());
        emit selectionReplaced();
        saveSelectedPericope();
    }
    _core.notify(Topic::selection);
}

void SelectionStore::removeProjectScope(const QString& projectId) {
    // An empty id stands for the scope used when no project is active, so it removes that passage.
    _byScope.remove(scopeKeyForProject(projectId));
    saveSelectedPericope();
}

QString SelectionStore::scopeKey() const {
    return scopeKeyForProject(_projects.activeProjectId());
}

void SelectionStore::refresh() {
    // The stored passages may not have been read yet, and saving none would erase them.
    if (_byScope.isEmpty()) {
        _core.notify(Topic::selection);
        return;
    }
    // A QCoro task runs at once up to its first suspension, so the translated book, reference and
    // title are in the map before the save below. A BSB title that comes later is saved by the
    // coroutine itself.
    launch(relocalizeSelectedPericope());
    saveSelectedPericope();
}

QCoro::Task<> SelectionStore::relocalizeSelectedPericope() {
    // A copy, as is the language below: both must outlast the wait for the title, during which the
    // map and the settings can change.
    const auto selected = selectedPericope();
    if (!selected) {
        co_return;
    }
    const QString language = _settings.uiLanguage();
    _byScope.insert(scopeKey(), localized(*selected, language));
    if (!isBsbPericope(*selected)) {
        co_return;
    }

    const auto title =
        co_await guarded(this, _bsbTitles.localizedTitle(selected->indexReference, language));
    // Looked up anew, since the entry may have been replaced or removed, or another project become
    // active, during the wait. A title for a passage with another id, or in a language no longer
    // shown, is dropped.
    Pericope* current = _byScope.find(scopeKey());
    const bool stillWanted =
        current && current->id == selected->id && language == _settings.uiLanguage();
    // The exchange puts the new title in and returns the old one, so an unchanged title causes no
    // save and no notification.
    if (stillWanted && title && std::exchange(current->title, *title) != *title) {
        saveSelectedPericope();
    }
}

void SelectionStore::saveSelectedPericope() {
    if (_byScope.isEmpty()) {
        removeValue(_core, passagesKey);
    } else {
        saveJson(_core, passagesKey, encodeJson(_byScope));
    }
    // The active scope may be empty while others hold passages. The map is then kept and only the
    // single passage is removed.
    if (const auto selected = selectedPericope()) {
        saveJson(_core, currentPassageKey, selected->toJson());
    } else {
        removeValue(_core, currentPassageKey);
    }
    _core.notify(Topic::selection);
}

} // namespace orvel
