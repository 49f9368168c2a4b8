/*
 * Four read-only pages lead into one another: the list of versions opens one version, which opens
 * its comparison with the version before it or its interview. The list reads the versions from the
 * assist store and reads them again on each refresh, while the later pages work on copies handed
 * to them, so a change in the store does not reach a page already open. The pages fill themselves
 * in their language handlers, which clear what stood there and build it anew. Comparisons turn
 * rows into runs of styled text, on a worker when a list is long.
 */
#include "screens/brief/brief_version_screens.h"

#include "l10n/display_text.h"
#include "models/assist/brief_diff.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/brief/brief_sections.h"
#include "views/content_views/rich_blocks.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/lists/listed_column.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>

#include <numeric>

namespace orvel {

/// A project may hold thousands of versions, so they are rows of a model, newest first, rather
/// than a widget each.
class BriefVersionRows final : public QAbstractListModel {
public:
    explicit BriefVersionRows(const ViewContext& app) : _app(app) {}

    /// `versions` oldest first, as the project keeps them.
    void setVersions(QList<BriefVersion> versions) {
        // A full reset and not an insertion: with the newest first, one new version moves every
        // older one down a row, so indexes kept from before would point at the wrong version.
        beginResetModel();
        _versions = std::move(versions);
        endResetModel();
    }

    // Turns a row into a place in the stored order: with 5 versions, row 0 is index 4 and row 4 is
    // index 0. The row must be within the model. The reference holds only until the next
    // setVersions, so whoever needs the version longer takes a copy.
    [[nodiscard]] const BriefVersion& versionAt(int row) const {
        return _versions.at(_versions.size() - 1 - row);
    }
    /// The version saved before the one in `row`.
    [[nodiscard]] std::optional<BriefVersion> previousOf(int row) const {
        // One place further back than versionAt: with 5 versions, row 0 gives index 3, and row 4,
        // the oldest, gives -1 and so nothing.
        const qsizetype index = _versions.size() - 2 - row;
        return index >= 0 ? std::optional(_versions.at(index)) : std::nullopt;
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        // Rows have no children, and a flat model has to answer 0 for a valid parent, as Qt's list
        // models are expected to.
        return parent.isValid() ? 0 : static_cast<int>(_versions.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        // The delegate paints the time and the reason straight from the version, so the
        // description role is there to give assistive technology the same words that the card
        // shows.
        const BriefVersion& version = versionAt(index.row());
        if (role == Qt::DisplayRole) {
            return _app.l10n().briefVersionLabel(version.versionNumber);
        }
        if (role == Qt::AccessibleDescriptionRole) {
            const QString time = formatBriefVersionTime(version.createdAt);
            return version.reason.isEmpty() ? time : time + u'\n' + version.reason;
        }
        return {};
    }

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Enabled without being selectable: a row can be used, but does not stay marked as chosen.
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    const ViewContext& _app;
    QList<BriefVersion> _versions;
};

namespace {

constexpr FlexOptions pageColumn{.padding = 16, .spacing = 16, .maxWidth = readingWidth};

const TextStyle removedStyle = type::bodyLarge.colored(colors::error).struckOut();
const TextStyle addedStyle = type::bodyLarge.colored(colors::primary);
const TextStyle unchangedStyle = type::bodyLarge.muted();

/// How one row of a comparison reads.
struct DiffLine {
    QString text;
    TextStyle style;
};

/// Consecutive rows of one kind share a run: a brief from a file may hold lists long enough that a
/// block for each row would hold the window up.
QList<BriefTextRun> diffRuns(const QList<BriefDiffRow>& rows,
                             const std::function<DiffLine(const BriefDiffRow&)>& show) {
    // Walks the rows once, taking a whole stretch of equal marks at each step. Rows marked
    // removed, removed, added give two runs, the first with two lines. No rows give no runs.
    QList<BriefTextRun> runs;
    for (qsizetype start = 0; start < rows.size();) {
        // The first row's style stands for its whole run, so `show` must give every row of one
        // mark the same style; a style that depended on the text would be lost for the later rows.
        const DiffLine first = show(rows[start]);
        QStringList texts{first.text};
        qsizetype end = start + 1;
        for (; end < rows.size() && rows[end].mark == rows[start].mark; ++end) {
            texts.append(show(rows[end]).text);
        }
        runs.append({.text = texts.join(u'\n'), .style = first.style});
        // `end` already stands on the first row of another mark, or past the last row, so no row
        // is shown twice or left out.
        start = end;
    }
    return runs;
}

// Holds only the label at first; the caller adds the runs below it, at once or when a worker has
// made them.
FlexLayout* diffBlockColumn(const QString& label) {
    return column({.spacing = 4}, {orvel::label(label, type::labelLarge.muted())});
}

/// A brief's words as shown: an override in them, from the assistant or a file, would turn them
/// around. The versions keep them as they came.
QString shownBriefText(const QString& text) {
    return withoutDirectionalFormatting(text);
}

QStringList shownBriefItems(QStringList items) {
    // The list came by value, so writing to its items leaves the caller's list, and with it the
    // version, untouched.
    for (QString& item : items) {
        item = shownBriefText(item);
    }
    return items;
}

QWidget* textDiff(const AppLocalizations& l10n, const QString& label, const QString& older,
                  const QString& newer) {
    // Both texts are cleaned before they are compared, and not after: a difference in nothing but
    // the characters taken out would otherwise show as a change between two texts that look the
    // same.
    const QList<BriefTextRun> runs =
        diffRuns(diffBriefText(shownBriefText(older), shownBriefText(newer)),
                 [&l10n](const BriefDiffRow& diffRow) -> DiffLine {
                     switch (diffRow.mark) {
                     case BriefDiffMark::removed:
                         return {diffRow.text, removedStyle};
                     case BriefDiffMark::unchanged:
                         // Isolated, so that the full stop at the end of the team's words stays
                         // there when the words around them run the other way.
                         return {diffRow.text.isEmpty()
                                     ? l10n.briefDiffEmptyUnchanged()
                                     : l10n.briefDiffValueUnchanged(isolated(diffRow.text)),
                                 unchangedStyle};
                     default:
                         // An added row without words means that the newer text is blank. An empty
                         // line would tell the reader nothing, so a phrase says it instead, in the
                         // style of an addition.
                         return {diffRow.text.isEmpty() ? l10n.briefDiffRemoved() : diffRow.text,
                                 addedStyle};
                     }
                 });
    FlexLayout* block = diffBlockColumn(label);
    block->add(briefTextRuns(runs));
    return boxed(block);
}

/// The runs of a list's comparison, for an interface in `direction`, `unchanged` saying that it
/// is as it was. Pure, so that a worker makes those of a long list.
QList<BriefTextRun> listDiffRuns(const QStringList& older, const QStringList& newer,
                                 const QString& unchanged, Qt::LayoutDirection direction) {
    // The signs stand one under the other, as the bullets of a list do.
    return diffRuns(diffBriefList(shownBriefItems(older), shownBriefItems(newer)),
                    [&unchanged, direction](const BriefDiffRow& diffRow) -> DiffLine {
                        // Here the text of each case goes through briefListLine, which needs the
                        // direction to set the sign and the item. The direction is passed in
                        // because the function may run on a worker and reads nothing from the
                        // application.
                        switch (diffRow.mark) {
                        case BriefDiffMark::added:
                            return {briefListLine(u"+ "_s, diffRow.text, direction), addedStyle};
                        case BriefDiffMark::removed:
                            // U+2212 is the true minus sign, commonly drawn as wide as the plus,
                            // where a hyphen would be narrower and put the items out of line.
                            return {briefListLine(u"\u2212 "_s, diffRow.text, direction),
                                    removedStyle};
                        // An item that only changed its place gets a bullet, since it was neither
                        // gained nor lost, but keeps the colour of an addition so that it stands
                        // out.
                        case BriefDiffMark::reordered:
                            return {briefListLine(u"• "_s, diffRow.text, direction), addedStyle};
                        // The row's own text is left out here: the sentence in `unchanged` speaks
                        // for the list as a whole.
                        default:
                            return {unchanged, unchangedStyle};
                        }
                    });
}

/// The comparison of one of the brief's lists. Lists from a file may hold hundreds of thousands
/// of items, whose rows are then compared and set apart on a worker, and show once they come.
class ListDiffBlock final : public QWidget {
public:
    // The label is in the layout from the start, so a long list shows its heading while its rows
    // are still being made.
    ListDiffBlock(const AppLocalizations& l10n, const QString& label, const QStringList& older,
                  const QStringList& newer)
        : _rows(diffBlockColumn(label)) {
        setLayout(_rows);
        // The sentence and the direction are read here, on the interface's thread, and travel to
        // the worker as plain values, so that it touches neither the localizations nor the
        // application object.
        const QString unchanged = l10n.briefDiffUnchanged();
        const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
        // One long list is enough to send the work away, since the comparison has to go through
        // both. Two short ones are compared on the spot, so their rows are there when the block
        // first shows.
        if (!briefListMadeApart(older) && !briefListMadeApart(newer)) {
            showRuns(listDiffRuns(older, newer, unchanged, direction));
        } else {
            launch(makeRuns(older, newer, unchanged, direction));
        }
    }

private:
    // The parameters are values, not references: the coroutine goes on after the constructor has
    // returned, when the lists that the caller passed may be gone.
    QCoro::Task<> makeRuns(QStringList older, QStringList newer, QString unchanged,
                           Qt::LayoutDirection direction) {
        // Work that the page does not wait on, beside the workers that painting waits for.
        const QList<BriefTextRun> runs = co_await guarded(
            this, offThreadInBackground([older = std::move(older), newer = std::move(newer),
                                         unchanged = std::move(unchanged), direction] {
                // The captured lists belong to the worker's function, so it uses nothing of the
                // widget. The widget is touched again only after the await, which `this` guards
                // because a language change clears the blocks while a comparison may still be
                // running.
                return listDiffRuns(older, newer, unchanged, direction);
            }));
        showRuns(runs);
    }

    void showRuns(const QList<BriefTextRun>& runs) {
        _rows->add(briefTextRuns(runs, withoutListLineMarks));
    }

    FlexLayout* _rows;
};

/// Each version is a card, 16 pixels from the page's edges and from the next card.
constexpr int cardGap = 16;
// The measures from here on serve both rowHeight and paintRow. A space added in only one of them
// would cut the reason off or leave a hole under it.
constexpr int cardPadding = 16;
constexpr int chevronGap = 12;
constexpr int rowLineGap = 4;
constexpr int chevronSize = 24;
/// Far more than a screen holds, and measured in a few milliseconds.
constexpr int versionRowsPerTurn = 200;
/// A reason from another install may be of any length; the version's own page shows all of it.
constexpr int reasonMaxLines = 3;
const TextStyle versionTitleStyle = type::titleMedium;
const TextStyle versionTimeStyle = type::bodyMedium.muted();
const TextStyle versionReasonStyle = type::bodyMedium;

/// A version's number, its time and its reason in a card, and a chevron at the card's end.
class VersionRowDelegate final : public ListDelegate {
public:
    // Keeps a reference to the model, which must therefore outlive every measuring and painting;
    // the history page owns it for that reason.
    explicit VersionRowDelegate(const BriefVersionRows& rows) : _rows(rows) {}

    // Adds up exactly what paintRow lays out. Without a reason that is 16 for the gap above, 32
    // for the padding, 4 between the lines, and the heights of the title and the time: 52 pixels
    // and two lines of text.
    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override {
        const BriefVersion& version = _rows.versionAt(index.row());
        int height = cardGap + 2 * cardPadding + versionTitleStyle.lineHeight() + rowLineGap +
                     versionTimeStyle.lineHeight();
        if (!version.reason.isEmpty()) {
            // Measured at the same width, in the same style and with the same limit of lines as it
            // is painted, so the wrapping comes out alike.
            height += rowLineGap + rowTextHeight(version.reason, versionReasonStyle,
                                                 textWidth(width), reasonMaxLines);
        }
        // Each card counts only the gap above it, so two neighbours stand 16 pixels apart and not
        // 32. The last one adds the gap below it, which no next card would supply.
        return height + (isLast(index) ? cardGap : 0);
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const BriefVersion& version = _rows.versionAt(index.row());
        const QRect card = cardOf(rect, index);
        drawBox(painter, card, cardDecoration);
        RowCursor line(card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding),
                       directionOf(painter));
        // The chevron takes its share before rest() is asked for, because the text gets what
        // remains. It is taken from the end in the painter's direction, so it changes sides in a
        // right-to-left interface.
        drawIcon(painter, line.takeEnd(chevronSize, chevronGap), Icon::ChevronRight,
                 colors::onSurfaceVariant, chevronSize);
        QRect text = line.rest();
        // Cuts the next line off the top of `text`. With the top at 32, a line of 24 pixels takes
        // 32 to 55 and leaves the top at 60, the 4 pixels of gap included. setTop moves only that
        // edge, so the bottom stays where it was.
        const auto take = [&text](int height) {
            const QRect taken(text.topLeft(), QSize(text.width(), height));
            text.setTop(text.top() + height + rowLineGap);
            return taken;
        };
        drawText(painter, take(versionTitleStyle.lineHeight()),
                 index.data(Qt::DisplayRole).toString(), versionTitleStyle);
        drawText(painter, take(versionTimeStyle.lineHeight()),
                 formatBriefVersionTime(version.createdAt), versionTimeStyle);
        // The reason comes last and gets all the height left, which rowHeight made large enough
        // for its wrapped lines.
        if (!version.reason.isEmpty()) {
            drawText(painter, text, version.reason, versionReasonStyle,
                     {.maxLines = reasonMaxLines});
        }
    }

    [[nodiscard]] std::optional<RowBox> rowBox(const QRect& rect,
                                               const QModelIndex& index) const override {
        // The box is the card and not the whole row, whose rectangle also takes in the gaps around
        // it.
        return RowBox{.rect = cardOf(rect, index), .radius = cardDecoration.radius};
    }

private:
    [[nodiscard]] bool isLast(const QModelIndex& index) const {
        return index.row() + 1 == _rows.rowCount({});
    }
    [[nodiscard]] QRect cardOf(const QRect& rect, const QModelIndex& index) const {
        // A row of 400 by 100 pixels gives a card 368 wide and 84 high, or 68 high if the row is
        // the last, where the gap below comes off too.
        return rect.adjusted(cardGap, cardGap, -cardGap, isLast(index) ? -cardGap : 0);
    }
    static int textWidth(int rowWidth) {
        // What paintRow has left for text: in a row of 400 pixels, 32 go to the gaps, 32 to the
        // padding and 36 to the chevron with its gap, which leaves 300.
        return rowWidth - 2 * cardGap - 2 * cardPadding - chevronGap - chevronSize;
    }

    const BriefVersionRows& _rows;
};

} // namespace

// Put together by hand rather than by the locale, so the order of the parts and the digits are the
// same in every interface language. The time zone is the one of the device at the moment of the
// call.
QString formatBriefVersionTime(Timestamp createdAt) {
    const QDateTime local = createdAt.toDateTime().toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Pads with a zero to two places, so 7 becomes "07" and 12 stays "12".
    const auto twoDigits = [](int value) { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); };
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' +
           twoDigits(date.day()) + u' ' + twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

BriefVersionHistoryScreen::BriefVersionHistoryScreen(const ViewContext& app)
    : Page(app.ui),
      _app(app),
      _rows(new BriefVersionRows(app)),
      _list(new ListView(_rows, new VersionRowDelegate(*_rows))),
      _content(new StateView(_list)) {
    // The page owns the model, which both the list and the delegate refer to.
    _rows->setParent(this);
    // Each card's height depends on how its reason wraps, and a project may hold thousands: the
    // newest, which show first, are measured first.
    _list->measureRowsInBatches(versionRowsPerTurn);
    body().add(expanded(_content));
    // The new page takes both versions by value. The reference from versionAt would not do, since
    // a refresh under the open page replaces the list it points into. The oldest row passes no
    // previous version.
    connect(_list, &ListView::rowTapped, this, [this](const QModelIndex& index) {
        _app.ui.pages.push(new BriefVersionDetailScreen(_app, _rows->versionAt(index.row()),
                                                        _rows->previousOf(index.row())));
    });
    // Language changes also need a refresh: the row labels and the empty message are worded by the
    // localizations, and resetting the model makes the list ask for them again.
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefVersionHistoryButton());
        _list->setAccessibleName(l10n.briefVersionHistoryButton());
        refresh();
    });
}

void BriefVersionHistoryScreen::refresh() {
    QList<BriefVersion> versions = _app.state.assist().activeBriefVersions();
    // Asked before the list is moved into the model, after which it can no longer be relied on to
    // tell.
    const bool none = versions.isEmpty();
    _rows->setVersions(std::move(versions));
    if (none) {
        _content->showEmpty({.message = _app.l10n().briefNoVersions()});
    } else {
        _content->showContent();
    }
}

BriefVersionDetailScreen::BriefVersionDetailScreen(const ViewContext& app, BriefVersion version,
                                                   std::optional<BriefVersion> previous)
    : Page(app.ui) {
    FlexLayout* content = column(pageColumn, {});
    body().add(expanded(new ScrollColumn({}, {content})));
    // The handler owns both versions, since it runs again whenever the language changes, long
    // after the constructor's parameters are gone. `app` is held by reference and has to outlive
    // the page.
    app.ui.onLanguage(this, [this, &app, content, version = std::move(version),
                             previous = std::move(previous)](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefVersionLabel(version.versionNumber));
        // Without this, a change of language would add a second set of sections below the first.
        content->clear();
        content->add(label(l10n.briefVersionMeta(formatBriefVersionTime(version.createdAt),
                                                 version.brief.completenessScore),
                           type::bodyMedium.muted()));
        if (!version.reason.isEmpty()) {
            content->add(briefTextRuns({{.text = version.reason, .style = type::bodyLarge}}));
        }
        addBriefSections(*content, version.brief, l10n);
        // The first version of a project has nothing before it, and so no button to compare.
        if (previous) {
            content->add(aligned(
                Align::Start,
                new Button({.text = l10n.briefCompareWithVersion(previous->versionNumber),
                            .icon = Icon::CompareArrows,
                            .kind = ButtonKind::Outlined,
                            .onTap = [&app, older = *previous, version] {
                                app.ui.pages.push(new BriefVersionDiffScreen(app, older, version));
                            }})));
        }
        // A version that holds no turns gets no button, since its transcript would be an empty
        // page.
        if (!version.history.isEmpty()) {
            content->add(
                aligned(Align::Start, new Button({.text = l10n.briefViewInterview(),
                                                  .icon = Icon::History,
                                                  .kind = ButtonKind::Outlined,
                                                  .onTap = [&app, version] {
                                                      app.ui.pages.push(
                                                          new BriefTranscriptScreen(app, version));
                                                  }})));
        }
    });
}

BriefVersionDiffScreen::BriefVersionDiffScreen(const ViewContext& app, const BriefVersion& older,
                                               const BriefVersion& newer)
    : Page(app.ui) {
    FlexLayout* blocks = column(pageColumn, {});
    body().add(expanded(new ScrollColumn({}, {blocks})));
    // Only the briefs and their numbers are copied: the parameters are references that need not
    // live beyond the constructor, and the interview is not compared.
    app.ui.onLanguage(this, [this, blocks, from = older.brief, to = newer.brief,
                             olderNumber = older.versionNumber,
                             newerNumber = newer.versionNumber](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefDiffTitle(olderNumber, newerNumber));
        blocks->clear();
        // Inside this helper `older` and `newer` are the two lists, not the versions of the same
        // names.
        const auto listDiff = [&l10n](const QString& label, const QStringList& older,
                                      const QStringList& newer) {
            return new ListDiffBlock(l10n, label, older, newer);
        };
        // Each block is added whether or not its field changed, so the page keeps the same shape
        // for any two versions.
        blocks->add(listDiff(l10n.briefSectionStakeholders(), from.stakeholders, to.stakeholders));
        blocks->add(
            textDiff(l10n, l10n.briefSectionAudience(), from.targetAudience, to.targetAudience));
        blocks->add(textDiff(l10n, l10n.briefSectionApproach(), from.translationPhilosophy,
                             to.translationPhilosophy));
        blocks->add(textDiff(l10n, l10n.briefSectionStyle(), from.styleRegister, to.styleRegister));
        blocks->add(listDiff(l10n.briefSectionKeyTerms(), from.keyTerms, to.keyTerms));
        blocks->add(listDiff(l10n.briefSectionCulturalAdaptations(), from.culturalAdaptations,
                             to.culturalAdaptations));
    });
}

// Keeps its own copy of the turns, which nothing changes afterwards; listTurns relies on that.
BriefTranscriptScreen::BriefTranscriptScreen(const ViewContext& app, const BriefVersion& version)
    : Page(app.ui), _app(app), _turns(version.history) {
    FlexLayout* turns = column({.padding = 16, .spacing = 12, .maxWidth = readingWidth}, {});
    body().add(expanded(new ScrollColumn({}, {turns})));
    app.ui.onLanguage(
        this, [this, turns, number = version.versionNumber](const AppLocalizations& l10n) {
            appBar().setTitle(l10n.briefVersionInterviewTitle(number));
            // A long interview shows its first turns at once, and makes the others as
            // they scroll into view.
            turns->clear();
            // clear() has just dropped the former column, so `_rows` must point to the new one
            // before listTurns uses it. The column also gets listTurns as its callback, to list
            // again when more turns are due.
            _rows = new ListedColumn([this] { listTurns(); }, {.spacing = 12},
                                     ListedColumn::From::start, turnsListedAtOnce(_turns));
            turns->add(_rows);
            listTurns();
        });
}

void BriefTranscriptScreen::listTurns() {
    // The turns go by their positions: 3 turns give 0, 1, 2, and an empty interview gives an empty
    // list. The whole range is passed each time, and the column decides how much of it to make.
    QList<int> turns(_turns.size());
    std::iota(turns.begin(), turns.end(), 0);
    // A position is enough of a key because the turns never move or change. For the same reason
    // the last function, which would bring an existing bubble up to date, has nothing to do.
    _rows->syncListed(
        turns, [](int turn) { return QString::number(turn); },
        [this](int turn) { return new BriefTurnBubble(_turns[turn], _app.l10n()); },
        [](BriefTurnBubble&, int) {});
}

} // namespace orvel
