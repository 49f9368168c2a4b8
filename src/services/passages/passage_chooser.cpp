/*
 * Works out which passages and takes the list shows, by running the catalogue's lists through the
 * recording filter and then the search. The division lives in the application's selection; search,
 * filter, order and open books are kept here. Nothing shown is cached, so the rows are worked out
 * anew at each call. A change in the catalogue or the summaries is passed on as `changed`, and
 * `narrowed` goes out where the list must return to its top.
 */
#include "services/passages/passage_chooser.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "services/passages/passage_search.h"

namespace orvel {

PassageChooser::PassageChooser(OrvelAppState& state, const PassageServices& services)
    : _state(state),
      _catalog(state, services.customPassages, services.divisionPassages),
      _summaries(state) {
    // `canOrganize` counts the custom passages, so organizing is judged only on loaded lists.
    // During a load or after a failure the mode stays as it was.
    const auto follow = [this] {
        if (_catalog.status() == PassageCatalog::Status::loaded) {
            _organizing = _organizing && canOrganize();
        }
        emit changed();
    };
    connect(&_catalog, &PassageCatalog::changed, this, follow);
    connect(&_summaries, &PassageSummaries::changed, this, follow);
    // The books are named anew, so the open ones close: the list starts again at its first book.
    connect(&_catalog, &PassageCatalog::relocalized, this, &PassageChooser::narrowed);
    // Organizing ends before `showEverything` emits, so its listeners already see the mode off.
    connect(&_catalog, &PassageCatalog::scopeChanged, this, [this] {
        _organizing = false;
        showEverything();
    });
}

DivisionType PassageChooser::division() const {
    return _state.selection().divisionType();
}

void PassageChooser::chooseDivision(DivisionType division) {
    _state.selection().setDivisionType(division);
    emit narrowed();
}

bool PassageChooser::isCoverageDivision() const {
    return _state.collections().isViewingCollection() && isStructuralDivision(division());
}

bool PassageChooser::allowsCorrections() const {
    const DivisionFacts facts = _catalog.facts();
    return facts.isScripture && !facts.isCollection;
}

bool PassageChooser::managesCustomPassages() const {
    const DivisionFacts facts = _catalog.facts();
    return division() == DivisionType::custom && facts.mayManageCustomPassages &&
           !facts.isCollection;
}

void PassageChooser::setSearchText(const QString& text) {
    // The exchange stores the new text and hands back the old one, so setting the same text again
    // emits nothing.
    if (std::exchange(_searchText, text) != text) {
        narrow();
    }
}

bool PassageChooser::offersFilter() const {
    return division() != DivisionType::project && division() != DivisionType::recent &&
           !isCoverageDivision();
}

void PassageChooser::cycleFilter() {
    using enum RecordingFilter;
    _filter = _filter == all ? hasRecordings : _filter == hasRecordings ? noRecordings : all;
    narrow();
}

// Search and filter are both reset before the first signal, so a listener that reads them sees the
// final state. Open books and the order of the takes stay.
void PassageChooser::showEverything() {
    _searchText.clear();
    _filter = RecordingFilter::all;
    emit searchReset();
    emit changed();
}

void PassageChooser::toggleRecentOrder() {
    _oldestFirst = !_oldestFirst;
    narrow();
}

QList<Pericope> PassageChooser::shownPassages() const {
    QList<Pericope> passages = _catalog.passagesOf(division());
    // Where its button is gone, a filter could hide everything with no way to see why.
    if (_filter != RecordingFilter::all && offersFilter()) {
        const bool wantsTakes = _filter == RecordingFilter::hasRecordings;
        // With `hasRecordings`, a passage of 0 takes gives false != true and goes; with
        // `noRecordings` it gives false != false and stays.
        passages.removeIf([&](const Pericope& pericope) {
            return (_summaries.of(pericope).takeCount > 0) != wantsTakes;
        });
    }
    return searchPassages(passages, _searchText);
}

RecentRows PassageChooser::shownRecentRecordings() const {
    const RecentRows rows = _catalog.recentRecordings().matching(_searchText);
    return _oldestFirst ? rows.reversed() : rows;
}

// A search leaves the set of open books alone, so clearing it brings back the books that were open
// before.
bool PassageChooser::isBookExpanded(const QString& book) const {
    return !_searchText.isEmpty() || _expandedBooks.contains(bookKey(book));
}

void PassageChooser::toggleBook(const QString& book) {
    if (const QString key = bookKey(book); !_expandedBooks.remove(key)) {
        _expandedBooks.insert(key);
    }
    emit changed();
}

void PassageChooser::expandBookOfSelection() {
    const auto selected = _state.selection().selectedPericope();
    if (!selected) {
        return;
    }
    // Looks in the narrowed list, so a selected passage hidden by the filter or the search opens
    // nothing.
    const QList<Pericope> shown = shownPassages();
    if (const auto row = std::ranges::find(shown, selected->id, &Pericope::id);
        row != shown.end()) {
        _expandedBooks.insert(bookKey(row->book));
        emit changed();
    }
}

bool PassageChooser::canOrganize() const {
    return managesCustomPassages() && _catalog.passagesOf(DivisionType::custom).size() >= 2;
}

void PassageChooser::setOrganizing(bool organizing) {
    _organizing = organizing;
    if (organizing) {
        showEverything();
    } else {
        emit changed();
    }
}

// The division's code is part of the key, so a book opened in one division stays closed in
// another.
QString PassageChooser::bookKey(const QString& book) const {
    return codeOf(division()) + u':' + book;
}

void PassageChooser::narrow() {
    emit changed();
    emit narrowed();
}

} // namespace orvel
