/*
 * Flattens the passages into rows, headers and passages alike, and answers what the list asks of
 * them. `setPassages` fixes the division, the selection and whether rows have actions; counts,
 * badges and statuses are fetched from the chooser and the app state when a row is asked for. A
 * row without a passage is a header, so `isHeader` has to be checked before `passageAt`. The full
 * groups are kept beside the rows, because a closed book's passages have no rows but still count
 * in its header.
 */
#include "screens/choose/passage_list_model.h"

#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/formats/time_format.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/choose/choose_context.h"
#include "services/passages/passage_chooser.h"
#include "utils/literals.h"

namespace orvel {
namespace {

using Form = PassageRowTile::Form;

/// Whether a titled row names its reference under its title.
bool showsReference(const Pericope& pericope) {
    return !pericope.reference.isEmpty() && pericope.hasSectionTitle();
}

PassageBadges takeBadges(const PassageSummary& summary, const AppLocalizations& l10n) {
    PassageBadges badges;
    if (summary.takeCount > 0) {
        badges << PassageBadge::takes(summary.takeCount, l10n);
    }
    if (!summary.backTranslationTakeId.isEmpty()) {
        badges << PassageBadge::backTranslation(l10n);
    }
    if (!summary.transcriptionTakeId.isEmpty()) {
        badges << PassageBadge::transcription(l10n);
    }
    if (summary.unreadCount > 0) {
        badges << PassageBadge::unreadComments(summary.unreadCount, l10n);
    }
    return badges;
}

// Gives one badge at most: a passage that is both newly imported and exported shows as newly
// imported.
PassageBadges workflowBadges(const PassageMarks& marks, const QString& pericopeId,
                             const AppLocalizations& l10n) {
    if (marks.isNewlyImported(pericopeId)) {
        return {PassageBadge::newlyImported(l10n)};
    }
    return marks.isExported(pericopeId) ? PassageBadges{PassageBadge::exported(l10n)}
                                        : PassageBadges();
}

} // namespace

QString BookHeader::fraction() const {
    return u"%1/%2"_s.arg(recordedCount).arg(passageCount);
}

QString BookHeader::description(const AppLocalizations& l10n) const {
    return l10n.bookPassagesRecorded(recordedCount, passageCount);
}

// Just the two counts are passed on, so a custom row has no back translation or transcription
// badge even when the summary names such takes. The reference is written with its book, as no
// header above the row gives it.
PassageRowTile customPassageTile(const Pericope& pericope, const PassageSummary& summary,
                                 const AppLocalizations& l10n) {
    return {
        .form = Form::titled,
        .reference = showsReference(pericope)
                         ? formatPericopeBookReference(pericope.book, l10n, pericope.reference)
                         : QString(),
        .title = pericope.title,
        .trailing =
            takeBadges({.takeCount = summary.takeCount, .unreadCount = summary.unreadCount}, l10n),
    };
}

PassageListModel::PassageListModel(const ChooseContext& app, const PassageChooser& chooser)
    : _app(app), _chooser(chooser) {}

void PassageListModel::setPassages(const QList<Pericope>& passages) {
    // Set first, because `rowsOf` reads it to decide on headers.
    _division = _chooser.division();
    const bool isMine = _division == DivisionType::custom;
    // Custom passages have actions unless a collection is being viewed, project passages when the
    // chooser allows corrections, and other divisions have none.
    _hasActions = isMine ? !_app.state.collections().isViewingCollection()
                         : _division == DivisionType::project && _chooser.allowsCorrections();
    _selectedId = _app.state.selection().selectedPericope().value_or(Pericope()).id;

    // Custom passages form a single group with an empty book, which keeps them in the order given.
    QList<BookGroup> groups = isMine ? QList<BookGroup>{{{}, passages}} : groupByBook(passages);
    QList<Row> rows = rowsOf(groups);
    // Replaced before the rows, so that a header asked for while they change already finds its new
    // group.
    _groups = std::move(groups);
    // The key says which kind of row it is as well as its name, so a header never matches a
    // passage whose id equals the book's name.
    replaceRows(_rows, std::move(rows), [](const Row& row) {
        return row.passage ? std::pair(true, row.passage->id) : std::pair(false, row.book);
    });
    // What a row says of its takes is looked up as it is painted.
    if (!_rows.isEmpty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

// A closed book gives its header alone: with A closed over 3 passages and B open over 2, the rows
// are A, B and B's two passages. Custom passages have no header to open, so they are added without
// asking the chooser.
QList<PassageListModel::Row> PassageListModel::rowsOf(const QList<BookGroup>& groups) const {
    const bool hasHeaders = _division != DivisionType::custom;
    QList<Row> rows;
    for (const auto& [book, passages] : groups) {
        if (hasHeaders) {
            rows.append({book});
        }
        if (!hasHeaders || _chooser.isBookExpanded(book)) {
            for (const Pericope& passage : passages) {
                rows.append({book, passage});
            }
        }
    }
    return rows;
}

QList<Pericope> PassageListModel::passagesOf(const QString& book) const {
    const auto group = std::ranges::find(_groups, book, &BookGroup::book);
    return group == _groups.end() ? QList<Pericope>() : group->passages;
}

// Lookups use the book as the chooser knows it, and just the returned name is localized. The
// counts come from the whole group and so stay the same when the book is closed.
BookHeader PassageListModel::headerAt(int row) const {
    const QString& book = _rows.at(row).book;
    const QList<Pericope> passages = passagesOf(book);
    // Takes without a reference have no book, and passages of the team's own carry "Custom": both
    // read as the label of own passages in the language shown.
    return {.book = localizePericopeBookL10n(book.isEmpty() ? u"Custom"_s : book, _app.l10n()),
            .passageCount = static_cast<int>(passages.size()),
            .recordedCount = _chooser.summaries().countRecorded(passages),
            .expanded = _chooser.isBookExpanded(book)};
}

// The row must not be a header, as there the optional is empty. The reference is good until the
// rows are next replaced.
const Pericope& PassageListModel::passageAt(int row) const {
    return *_rows.at(row).passage;
}

// Builds what the passage alone can tell, without looking up its takes. This is enough for a row's
// name, and `tileAt` adds the rest.
PassageRowTile PassageListModel::bareTile(const Pericope& pericope) const {
    const AppLocalizations& l10n = _app.l10n();
    if (_division == DivisionType::custom) {
        return customPassageTile(pericope, {}, l10n);
    }
    if (_division == DivisionType::fia) {
        return {.form = Form::titled,
                .reference = showsReference(pericope) ? pericope.reference : QString(),
                .title = pericope.title};
    }
    PassageRowTile tile = PassageRowTile::ofWork(pericope, l10n);
    tile.form = _division == DivisionType::project ? Form::work : Form::chip;
    return tile;
}

PassageRowTile PassageListModel::tileAt(int row) const {
    const AppLocalizations& l10n = _app.l10n();
    const Pericope& pericope = passageAt(row);
    const PassageSummary summary = _chooser.summaries().of(pericope);
    PassageRowTile tile;
    // Custom rows get no workflow badges, which is why they don't go through the branch below.
    if (_division == DivisionType::custom) {
        tile = customPassageTile(pericope, summary, l10n);
    } else {
        tile = bareTile(pericope);
        tile.trailing = workflowBadges(_app.state.takes().marks(), pericope.id, l10n) +
                        takeBadges(summary, l10n);
    }
    // Status and time belong to the `work` form, and a passage without activity shows neither.
    if (tile.form == Form::work && summary.lastActivity) {
        tile.status = summary.highestStatus;
        tile.detail = formatRelativeTime(*summary.lastActivity, _app.clock.now(), l10n);
    }
    // Appended after the others, so the actions come last in the row.
    if (_hasActions) {
        tile.trailing << PassageBadge::actions(l10n);
    }
    // With nothing selected the id is empty; the check keeps a passage with an empty id from
    // looking selected.
    tile.selected = !_selectedId.isEmpty() && pericope.id == _selectedId;
    return tile;
}

// Has to agree with the forms that `bareTile` picks: `titled` for custom and fia, `work` for
// project, `chip` for the rest. It measures from the passage, so laying out the list looks up no
// takes.
int PassageListModel::tileHeight(int row, int width) const {
    if (_division == DivisionType::custom || _division == DivisionType::fia) {
        const Pericope& pericope = passageAt(row);
        return PassageRowTile::titledHeight(pericope.title, showsReference(pericope), width);
    }
    return _division == DivisionType::project ? PassageRowTile::workHeight
                                              : PassageRowTile::chipHeight;
}

// A passage in a closed book has no row, so it gives -1 as an unknown id does.
int PassageListModel::rowOf(const QString& pericopeId) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (!isHeader(row) && passageAt(row).id == pericopeId) {
            return row;
        }
    }
    return -1;
}

// Relies on a book's rows standing together. A header at 4 with passages at 5 to 7 ends before row
// 8 and gives 4 and 7; closed, it gives 4 and 4. Custom lists have no headers and give nothing.
std::optional<std::pair<int, int>> PassageListModel::rowsOfBook(const QString& book) const {
    const auto header = std::ranges::find_if(
        _rows, [&book](const Row& row) { return !row.passage && row.book == book; });
    if (header == _rows.end()) {
        return std::nullopt;
    }
    const auto end = std::find_if(std::next(header), _rows.end(),
                                  [&book](const Row& row) { return row.book != book; });
    return std::pair(static_cast<int>(header - _rows.begin()),
                     static_cast<int>(end - _rows.begin()) - 1);
}

int PassageListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: as Qt expects of such a model, a valid parent has no rows under it.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant PassageListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // The name comes from the bare tile, while the description below needs the full one with
        // its take lookups.
        return isHeader(row) ? readableName(headerAt(row).book) : bareTile(passageAt(row)).name();
    case Qt::AccessibleDescriptionRole:
        return isHeader(row) ? headerAt(row).description(_app.l10n())
                             : tileAt(row).description(_app.l10n());
    case ListView::menuRole:
        return _hasActions && !isHeader(row);
    case ListView::expandedRole:
        // A passage gets an invalid value instead of false, which would call it a closed book.
        return isHeader(row) ? QVariant(_chooser.isBookExpanded(bookAt(row))) : QVariant();
    default:
        return {};
    }
}

} // namespace orvel
