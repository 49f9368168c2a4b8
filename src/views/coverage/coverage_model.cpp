/*
 * Turns the takes of the chosen projects into the flat rows of the coverage list, each book's
 * heading followed by its passages. A change in the app's state only emits `outdated` and, where
 * needed, drops the meter; the rows stay until `update` runs. That call measures, builds the
 * books, places passages on stages, filters them into rows and emits `updated`, in this order.
 * Lens and chip changes run it themselves. Rows point into `_books`, so the two must be replaced
 * together.
 */
#include "views/coverage/coverage_model.h"

#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/projects/stage_labels.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/reference_format.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/state_refresher.h"
#include "views/context/view_context.h"

#include <algorithm>

namespace orvel {

CoverageModel::CoverageModel(const ViewContext& app)
    : _app(app), _wantsStageLens(app.state.settings().coverageStageLens()) {
    // The meter is kept here: `update` asks the take store which books changed since the measured
    // revision and measures just those.
    onStateChange(app, this, Topic::takes, [this] { emit outdated(); });
    // Who coordinates the active project decides whether takes without a project count.
    onStateChange(app, this, Topic::activeProject | Topic::identities, [this] {
        _meter.reset();
        emit outdated();
    });
    // Projects can change in ways that do not matter here, so only a difference from the stage
    // lists last measured drops the meter.
    onStateChange(app, this, Topic::projects, [this] {
        if (stageLists() != _measuredStageLists) {
            _meter.reset();
            emit outdated();
        }
    });
}

void CoverageModel::setScope(const QList<Pericope>& passages, const QSet<QString>& projectIds) {
    _passages = passages;
    // `std::exchange` returns the former ids, so the meter is dropped only when the set of
    // projects differs. New passages alone need no fresh measuring, since `update` hands them to
    // the meter each time.
    if (std::exchange(_projectIds, projectIds) != projectIds) {
        _meter.reset();
    }
}

void CoverageModel::update() {
    // Measuring comes before the first `isStageLens` call, because `measureAfresh` sets the axis
    // that decides whether the lens is on offer.
    if (_meter) {
        measureChangedBooks();
    } else {
        measureAfresh();
    }
    // The badges were made from the takes as they stood before, so they are gathered again on
    // demand.
    _media.clear();
    // The rows point into the books, so the former ones live until no row does.
    const QList<CoverageBook> former =
        std::exchange(_books, _meter->books(_passages, isStageLens() ? Placements::included
                                                                     : Placements::skipped));
    // Must precede `listedRows`, which filters and draws the bars with the axis set here.
    if (isStageLens()) {
        placeOnStages();
    }
    // The key that identifies a row from one list to the next. Its flag keeps a book's name from
    // matching a passage's id.
    replaceRows(_rows, listedRows(), [](const Row& row) {
        return row.entry ? std::pair(true, row.entry->passage.id)
                         : std::pair(false, row.book->name);
    });
    // Emitted last, so that listeners find rows, counts and filters that belong together.
    emit updated();
}

QHash<QString, ProjectStageList> CoverageModel::stageLists() const {
    QHash<QString, ProjectStageList> lists;
    for (const QString& id : _projectIds) {
        const Project* project = _app.state.projects().projectById(id);
        // A project that is not found still gets an entry, with an empty list, so each id in scope
        // has one.
        lists.insert(id, project ? project->stages : ProjectStageList{});
    }
    return lists;
}

void CoverageModel::measureAfresh() {
    const TakeStore& takes = _app.state.takes();
    // Kept for two uses: the axis and the meter are made from it, and the constructor's handler
    // compares later lists with it.
    _measuredStageLists = stageLists();
    _projectAxis = coverageStageAxis(_measuredStageLists.values());
    _meter.emplace(takes.recordingsForProjects(_projectIds), _measuredStageLists);
    _measuredRevision = takes.revision();
}

void CoverageModel::measureChangedBooks() {
    const TakeStore& takes = _app.state.takes();
    for (const int book : takes.booksChangedSince(_measuredRevision)) {
        _meter->remeasureBook(book, takes.recordingsInBookForProjects(book, _projectIds));
    }
    // Moved on only after the loop has asked for the changes since the former revision. Setting it
    // earlier would hide those books from the query.
    _measuredRevision = takes.revision();
}

// Counts the passages of all books before any chip is applied, so the grid's totals do not shrink
// when a stage is switched off.
void CoverageModel::placeOnStages() {
    QList<std::optional<PassageWorkflowPlacement>> placements;
    for (const CoverageBook& book : std::as_const(_books)) {
        for (const CoveredPassage& entry : book.passages) {
            placements.append(entry.placement);
        }
    }
    _stageCounts = stageCountGrid(placements);

    // A take may stand beyond the end of its project's list.
    StageChipAxis axis = _projectAxis;
    // Widens a copy, so that `_projectAxis` keeps to the projects' lists and the extension goes
    // once the take does. With 4 listed stages and a take at stage 6 the count becomes 6; a
    // placement without a stage counts as 0 here and turns on `unstaged` instead.
    for (const auto& [placement, count] : _stageCounts.counts) {
        axis.count = std::max(axis.count, placement.stage.value_or(0));
        axis.unstaged = axis.unstaged || !placement.stage;
    }
    _stageFilter.setAxis(axis);
}

QList<CoverageModel::Row> CoverageModel::listedRows() const {
    QList<Row> rows;
    for (const CoverageBook& book : _books) {
        QList<Row> shown;
        for (const CoveredPassage& entry : book.passages) {
            if (isStageLens() ? _stageFilter.admits(entry.placement)
                              : _statusFilter.admits(entry.coverage)) {
                shown.append({.book = &book, .entry = &entry});
            }
        }
        // A book with no admitted passage loses its heading too. One with 3 admitted out of 10
        // gives 4 rows, the heading first.
        if (!shown.isEmpty()) {
            rows.append({.book = &book,
                         .bar = isStageLens() ? stageBarSegments(book, _stageFilter)
                                              : statusBarSegments(book)});
            rows.append(shown);
        }
    }
    return rows;
}

void CoverageModel::setStageLens(bool on) {
    // Stores the wish, not the outcome: while no project has stages, `isStageLens` stays false
    // whatever is chosen, and the choice takes effect once stages exist.
    _wantsStageLens = on;
    update();
    _app.state.settings().setCoverageStageLens(on);
}

void CoverageModel::toggleStatus(StatusFilter::Chip chip) {
    _statusFilter.toggle(chip);
    update();
}

void CoverageModel::toggleStage(StageFilter::Chip chip) {
    _stageFilter.toggle(chip);
    update();
}

void CoverageModel::openOnlyStage(StageFilter::Chip chip) {
    _stageFilter.openOnly(chip);
    update();
}

PassageMediaBadges CoverageModel::mediaOf(const Pericope& passage) const {
    // Gathered on first request and kept until the next `update`. Testing for the key, not the
    // value, means that a passage without takes is also looked up just once.
    if (!_media.contains(passage.id)) {
        const TakeList takes =
            _app.state.takes().recordingsForPericopeInProjects(passage, _projectIds);
        _media.insert(passage.id, PassageMediaBadges::of(takes));
    }
    return _media.value(passage.id);
}

QString CoverageModel::titleOf(const CoverageBook& book) const {
    return localizePericopeBookL10n(book.name, _app.l10n());
}

QString CoverageModel::summaryOf(const CoverageBook& book) const {
    return _app.l10n().coverageHeaderSummary(book.percent(), book.donePassages,
                                             book.passages.size());
}

int CoverageModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QString coverageRowTitle(const Pericope& passage) {
    // The title and the reference may come from another install's takes.
    QString title = printableLine(passage.title);
    return hasVisibleText(title) ? title : coverageRowReference(passage);
}

QString coverageRowReference(const Pericope& passage) {
    return printableLine(passage.reference);
}

QString coverageRowVerses(const AppLocalizations& l10n, int covered, int total) {
    return isolatedWithin(l10n.coverageVersesShort(covered, total),
                          u"%1 / %2"_s.arg(covered).arg(total));
}

// Puts the book's name before the reference unless it is there already: for "Ruth", both "1:3" and
// "Ruth 1:3" name the book once. Directional marks are removed from the result.
QString CoverageModel::referenceWithBook(const CoverageBook& book,
                                         const CoveredPassage& entry) const {
    const QString name = titleOf(book);
    const QString reference = coverageRowReference(entry.passage);
    if (reference.isEmpty()) {
        return name;
    }
    // A reference that could not be shortened may already begin with its book.
    return withoutDirectionalFormatting(
        reference.startsWith(name) ? reference : bookWithReference(name, reference));
}

QString CoverageModel::nameOf(const CoverageBook& book, const CoveredPassage& entry) const {
    const QString title = coverageRowTitle(entry.passage);
    // Title and reference are equal when the passage goes by its reference, which says too little
    // without its book.
    return title == coverageRowReference(entry.passage) ? referenceWithBook(book, entry) : title;
}

// Collects the parts in spoken order: stage and status, reference, verses, then badges. Under the
// status lens a partly covered passage gets no status, only its verse count further down.
QString CoverageModel::descriptionOf(const CoverageBook& book, const CoveredPassage& entry) const {
    const AppLocalizations& l10n = _app.l10n();
    const PassageCoverage& coverage = entry.coverage;
    QStringList parts;
    if (isStageLens() && entry.placement) {
        if (const auto stage = entry.placement->stage) {
            parts.append(localizedStageName(
                l10n, _stageFilter.axis().sharedList.value_or(ProjectStageList{}), *stage));
        }
        parts.append(localizedStatusLabel(l10n, entry.placement->status));
    } else if (coverage.state == CoverageState::done) {
        parts.append(
            localizedStatusLabel(l10n, coverage.lowestStatus().value_or(RecordingStatus::draft)));
    } else if (coverage.state == CoverageState::none) {
        parts.append(l10n.coverageNotYet());
    }
    // When the two are equal, `nameOf` has already given the reference with its book, and it would
    // be heard twice.
    if (coverageRowReference(entry.passage) != coverageRowTitle(entry.passage)) {
        parts.append(referenceWithBook(book, entry));
    }
    if (coverage.state == CoverageState::partial) {
        parts.append(l10n.coverageVersesShort(coverage.coveredVerses, coverage.totalVerses));
    }
    for (const PassageBadge& badge : mediaOf(entry.passage).badges(l10n)) {
        parts.append(badge.tooltip);
    }
    return parts.join(l10n.listSeparator());
}

QVariant CoverageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Row& row = rowAt(index);
    if (role == Qt::DisplayRole) {
        return row.entry ? coverageRowTitle(row.entry->passage)
                         : QString(titleOf(*row.book) + _app.l10n().listSeparator() +
                                   summaryOf(*row.book));
    }
    // The keyboard passes over the book's heading, so each passage says its book.
    if (role == Qt::AccessibleTextRole && row.entry) {
        return nameOf(*row.book, *row.entry);
    }
    // What the row shows by colour and picture alone.
    if (role == Qt::AccessibleDescriptionRole && row.entry) {
        return descriptionOf(*row.book, *row.entry);
    }
    return {};
}

// Only a passage with at least one recording is enabled; headings and passages without recordings
// get no flags. Asking for flags fills the badge cache for that passage.
Qt::ItemFlags CoverageModel::flags(const QModelIndex& index) const {
    const CoveredPassage* entry = index.isValid() ? rowAt(index).entry : nullptr;
    return entry && mediaOf(entry->passage).recordingCount > 0 ? Qt::ItemIsEnabled
                                                               : Qt::NoItemFlags;
}

} // namespace orvel
