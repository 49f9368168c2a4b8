/*
 * Shows the catalogue as one flat list of headers, books and a total, painting the rows and their
 * controls instead of making widgets for them. A ContentRowBuilder supplies a cheap outline, and
 * the model has it complete a header when its details are first needed. Sizes and tappability are
 * read from the outline, while painting, zones and spoken text use the completed row. Taps come
 * back from the view as a row or a zone id and leave as signals. A spinner clock repaints visible
 * rows whose download has no known progress.
 */
#include "screens/get_content/content_list.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "screens/get_content/download_affordance.h"
#include "screens/get_content/text_block_memo.h"
#include "utils/literals.h"
#include "views/kit/lists/in_place_list_model.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/motion.h"
#include "views/kit/theme/text_block.h"
#include "views/kit/ui.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr int sidePadding = 16;
constexpr int endPadding = 8;
constexpr int leadingWidth = 28;
// Books take this in place of leadingWidth, so their labels start 12 further in than a header's.
constexpr int bookIndent = 40;
constexpr int moreWidth = 44;
constexpr int guideWidth = 2;
constexpr int headerHeight = 72;
constexpr int tallHeaderHeight = 88;
constexpr int bookHeight = 52;
constexpr int totalHeight = 56;
// This space is part of the height of a section's last row. rowHeight() adds it, and cellsOf() and
// paintRow() take it off again, so the three have to agree.
constexpr int sectionGap = 8;
/// The deep-linked section's anchor sits this far down the view.
constexpr double anchorOffset = 0.02;
constexpr auto anchorScrollDuration = std::chrono::milliseconds(300);

const TextStyle titleStyle = type::titleSmall.weighted(700);
const TextStyle subtitleStyle = type::bodySmall.colored(colors::onSurfaceVariant);

// The places of one row's parts, shared by painting and hit zones so that what is drawn and what
// is tapped coincide.
struct Cells {
    QRect leading;
    QRect label;
    QRect text;
    QRect audio;
    QRect more;
};

// Both download cells and the menu cell are reserved even when the row has none of them, which
// keeps the controls in columns down the list. The cursor works from the start and end of the
// line, so a right-to-left row comes out mirrored.
Cells cellsOf(const QRect& rect, const ContentRow& row, Qt::LayoutDirection direction) {
    QRect content = rect;
    if (row.endsSection) {
        content.setBottom(content.bottom() - sectionGap);
    }
    RowCursor cursor(content, direction);
    cursor.takeStart(sidePadding);
    Cells cells;
    cells.leading = cursor.takeStart(row.kind == ContentRowKind::book ? bookIndent : leadingWidth);
    cursor.takeEnd(endPadding);
    cells.more = cursor.takeEnd(moreWidth);
    cells.audio = cursor.takeEnd(affordanceWidth);
    cells.text = cursor.takeEnd(affordanceWidth, 4);
    cells.label = cursor.rest();
    return cells;
}

QString spokenName(const ContentRow& row, const AppLocalizations& l10n) {
    // Without a subtitle the separator is left out too, so that no loose one is read aloud.
    return row.subtitle.isEmpty() ? row.title : row.title + l10n.listSeparator() + row.subtitle;
}

/// How far a download has come as a reader hears it: in whole tens of per cent, as the ring's
/// progress is written on the welcome's, so that a reader on the row is told of it ten times in a
/// download rather than at every step the ring takes.
QString spokenProgress(double progress) {
    constexpr int steps = 10;
    // Rounded down, so 0.37 gives 3 and is read as 30%, and 0.99 is still 90%: only a full 1
    // reaches 100%. The clamp keeps values outside 0 to 1 at 0% or 100%.
    const int tens = std::clamp(static_cast<int>(std::floor(progress * steps)), 0, steps);
    return isolated(QString::number(tens * (100 / steps)) + u'%');
}

/// What a reader hears of a row's download controls, which are drawn and not widgets: each as its
/// tooltip says, with how far it has come while it downloads and its size, in reading order.
QString spokenControls(const ContentRow& row, const AppLocalizations& l10n) {
    QStringList controls;
    for (const std::optional<Affordance>* control : {&row.text, &row.audio}) {
        // A control without a tooltip has nothing to be called by, so it is passed over, size and
        // progress included.
        if (!*control || (*control)->tooltip.isEmpty()) {
            continue;
        }
        const Affordance& shown = **control;
        QStringList parts{shown.tooltip};
        if (shown.state == AffordanceState::downloading && shown.progress) {
            parts.append(spokenProgress(*shown.progress));
        }
        if (!shown.sizeText.isEmpty()) {
            parts.append(isolated(shown.sizeText));
        }
        controls.append(parts.join(l10n.listSeparator()));
    }
    return controls.join(l10n.listSeparator());
}

// A download with known progress is left out: it changes when new rows come, not with the clock.
bool spins(const std::optional<Affordance>& affordance) {
    return affordance && affordance->state == AffordanceState::downloading && !affordance->progress;
}

} // namespace

// Holds the rows and completes them on demand. A row marked isOutline still lacks its details, so
// code that reads those goes through rowAt(), and code that runs for the whole list uses
// outlineAt() to avoid completing it.
class ContentList::Model : public InPlaceListModel {
public:
    using InPlaceListModel::InPlaceListModel;

    /// The row, worked out.
    [[nodiscard]] static const ContentRow& rowAt(const QModelIndex& index) {
        // The cast needs an index of this very model; one from a proxy would not do. The reference
        // points into _rows, so it must not be kept across setRows().
        return static_cast<const Model*>(index.model())->shownRow(index.row());
    }
    /// The row as it may stand in outline, which places it.
    [[nodiscard]] static const ContentRow& outlineAt(const QModelIndex& index) {
        return static_cast<const Model*>(index.model())->_rows.at(index.row());
    }

    void setRows(std::shared_ptr<const ContentRowBuilder> builder) {
        QList<ContentRow> rows = builder->outline();
        // A header already shown is worked out again at once, so that its change is told.
        QSet<QString> shown;
        // The keys are gathered before the rows are replaced. If the header "a" has been completed
        // and "b" has not, the new "a" is completed below and "b" stays in outline until it is
        // needed.
        for (const ContentRow& row : std::as_const(_rows)) {
            if (row.kind == ContentRowKind::header && !row.isOutline) {
                shown.insert(row.key);
            }
        }
        // The new builder has to be in place before the loop, which completes the new rows with
        // it.
        _builder = std::move(builder);
        for (ContentRow& row : rows) {
            if (row.isOutline && shown.contains(row.key)) {
                _builder->complete(row);
            }
        }
        replaceRows(_rows, std::move(rows), [](const ContentRow& row) { return row.key; });
    }
    // Completes every row before returning, which costs the work that the outline puts off.
    // Callers that need only keys or places are better served by outline().
    [[nodiscard]] const QList<ContentRow>& rows() const {
        for (qsizetype at = 0; at < _rows.size(); ++at) {
            shownRow(at);
        }
        return _rows;
    }
    [[nodiscard]] const QList<ContentRow>& outline() const { return _rows; }
    // False until the first setRows(), when there is no builder to ask.
    [[nodiscard]] bool mayBeBusy() const { return _builder && _builder->mayBeBusy(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        // The list is flat, so a valid parent, which is itself a row, has no children.
        return parent.isValid() ? 0 : static_cast<int>(_rows.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
            // A valid index means that there are rows, and those come only with a builder, so
            // _builder is set here.
            return spokenName(rowAt(index), _builder->l10n());
        case Qt::AccessibleDescriptionRole:
            return spokenControls(rowAt(index), _builder->l10n());
        case ListView::expandedRole: {
            // A section that a book scope holds open cannot be closed, so it tells no state.
            const ContentRow& row = rowAt(index);
            return row.isCollapsible ? QVariant(row.isExpanded) : QVariant();
        }
        case ListView::menuRole:
            return rowAt(index).hasMore;
        default:
            return {};
        }
    }
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Read from the outline, so asking whether a row can be tapped does not complete it.
        return index.isValid() && outlineAt(index).isTappable() ? Qt::ItemIsEnabled
                                                                : Qt::NoItemFlags;
    }

private:
    // Completes the row in place, once, though the method is const. No change is signalled, so
    // completing must leave alone what rowHeight() reads: the kind, the title and the end of the
    // section.
    const ContentRow& shownRow(qsizetype at) const {
        ContentRow& row = _rows[at];
        if (row.isOutline && _builder) {
            _builder->complete(row);
        }
        return row;
    }

    // Headers are worked out as they are first shown, which changes no more than their details.
    mutable QList<ContentRow> _rows;
    std::shared_ptr<const ContentRowBuilder> _builder;
};

// Measures, paints and divides the rows into zones. It keeps no row itself, only the tooltips and
// what it has measured or laid out of their text.
class ContentList::Delegate : public ListDelegate {
public:
    // The clock is held by reference and read while painting, so it has to outlive the delegate's
    // last paint.
    explicit Delegate(const SpinnerClock& spinner) : _spinner(spinner) {}

    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override {
        const ContentRow& row = Model::outlineAt(index);
        const int gap = row.endsSection ? sectionGap : 0;
        switch (row.kind) {
        case ContentRowKind::total:
            return totalHeight;
        case ContentRowKind::book:
            return bookHeight + gap;
        case ContentRowKind::header:
            break;
        }
        // This repeats the widths that cellsOf() takes, and the two have to change together. At a
        // width of 400 it leaves 300 less two affordance widths; a title wider than that gets the
        // 88 high row, and one that just fits stays at 72.
        const int room =
            width - sidePadding - leadingWidth - endPadding - moreWidth - 2 * affordanceWidth - 4;
        const bool twoLines = titleWidth(row.title) > room;
        return (twoLines ? tallHeaderHeight : headerHeight) + gap;
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const ContentRow& row = Model::rowAt(index);
        const Qt::LayoutDirection direction = directionOf(painter);
        if (row.kind == ContentRowKind::total) {
            paintTotal(painter, rect, row, direction);
            return;
        }
        const Cells cells = cellsOf(rect, row, direction);
        // The tint stops above the section gap, so the space between two sections stays bare.
        QRect band = rect;
        if (row.endsSection) {
            band.setBottom(band.bottom() - sectionGap);
        }
        if (row.kind == ContentRowKind::book) {
            drawBox(painter, band, {.color = faded(colors::surfaceContainerHighest, 0.4)});
            QRect guide = cells.leading;
            guide.setWidth(guideWidth);
            // The guide stands 12 in from the start of the leading cell in either direction. Left
            // to right that cell begins at 16, so the line begins at 28.
            if (direction == Qt::RightToLeft) {
                guide.moveRight(cells.leading.right() - 12);
            } else {
                guide.moveLeft(cells.leading.left() + 12);
            }
            drawBox(painter, guide, {.color = colors::outlineVariant});
        }
        // Drawn over the book's tint but before the icons and text, which would otherwise be
        // covered.
        if (row.isHighlighted) {
            drawBox(painter, band, {.color = faded(colors::primaryContainer, 0.35)});
        }
        if (row.kind == ContentRowKind::header && row.isExpandable) {
            drawIcon(painter, cells.leading, row.isExpanded ? Icon::ExpandMore : Icon::ChevronRight,
                     colors::onSurfaceVariant, 24);
        }
        paintLabel(painter, cells.label, row);
        if (row.text) {
            drawAffordance(painter, cells.text, *row.text, _blocks, _spinner.time());
        }
        if (row.audio) {
            drawAffordance(painter, cells.audio, *row.audio, _blocks, _spinner.time());
        }
        if (row.hasMore) {
            drawIcon(painter, cells.more, Icon::MoreVert, colors::onSurfaceVariant, 24);
        }
    }

    // The cells come from the same cellsOf() as in painting. Id 0 belongs to the expand arrow and
    // the others are ContentRowZone values, so none of the zones used here may have the value 0:
    // the constructor's handler would take it for the arrow.
    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        const ContentRow& row = Model::rowAt(index);
        if (row.kind == ContentRowKind::total) {
            return {};
        }
        const Cells cells = cellsOf(rect, row, direction);
        QList<RowZone> zones;
        const auto addAffordance = [&](const std::optional<Affordance>& affordance,
                                       const QRect& cell, ContentRowZone zone) {
            // A control that cannot be tapped still gets a zone, so that its tooltip can be shown;
            // it is just not offered as a button.
            if (affordance) {
                zones.append({.id = static_cast<int>(zone),
                              .rect = affordanceTarget(cell),
                              .tooltip = affordance->tooltip,
                              .isButton = affordance->isTappable});
            }
        };
        addAffordance(row.text, cells.text, ContentRowZone::text);
        addAffordance(row.audio, cells.audio, ContentRowZone::audio);
        if (row.hasMore) {
            zones.append({.id = static_cast<int>(ContentRowZone::more),
                          .rect = centeredIn(cells.more, QSizeF(moreWidth, 48)).toRect(),
                          .tooltip = _moreTooltip});
        }
        if (row.kind == ContentRowKind::header && row.isExpandable) {
            zones.append({.id = 0,
                          .rect = cells.leading,
                          .tooltip = row.isExpanded ? _hideTooltip : _showTooltip,
                          .isButton = false});
        }
        return zones;
    }

    // Called when the language is set or changes. It also empties both text caches, and nowhere
    // else are the measured title widths dropped.
    void setTooltips(QString more, QString hide, QString show) {
        _moreTooltip = std::move(more);
        _hideTooltip = std::move(hide);
        _showTooltip = std::move(show);
        _titleWidths.clear();
        _blocks.clear();
    }

private:
    // Every change of the rows lays out the whole list again, and a catalogue has a hundred
    // section titles: each is measured once.
    [[nodiscard]] int titleWidth(const QString& title) const {
        auto found = _titleWidths.constFind(title);
        if (found == _titleWidths.cend()) {
            found = _titleWidths.insert(title, textWidth(title, titleStyle));
        }
        return *found;
    }

    enum Place { titlePlace, subtitlePlace, bookPlace };

    void paintLabel(QPainter& painter, const QRect& cell, const ContentRow& row) const {
        const Qt::LayoutDirection direction = directionOf(painter);
        if (row.kind == ContentRowKind::book) {
            // With no text or no width there is nothing to lay out, so the memo is not asked.
            if (!row.title.isEmpty() && cell.width() > 0) {
                _blocks.block(bookPlace, row.title, type::bodySmall, cell.width(), {}, direction)
                    .draw(painter, cell);
            }
            return;
        }
        // This reference is still in use after the subtitle has been looked up, so the memo must
        // not move or drop one place's block when asked for another's.
        const TextBlock& title = _blocks.block(titlePlace, row.title, titleStyle, cell.width(),
                                               {.maxLines = 2}, direction);
        const TextBlock& subtitle =
            _blocks.block(subtitlePlace, row.subtitle, subtitleStyle, cell.width(), {}, direction);
        // Title, a space of 2 and subtitle are centred as one block: heights of 20 and 16 make 38,
        // which in a cell 72 high starts 17 down.
        const int height = title.size().height() + 2 + subtitle.size().height();
        const int top = cell.top() + (cell.height() - height) / 2;
        title.draw(painter, QRectF(cell.left(), top, cell.width(), title.size().height()));
        subtitle.draw(painter, QRectF(cell.left(), top + title.size().height() + 2, cell.width(),
                                      subtitle.size().height()));
    }

    static void paintTotal(QPainter& painter, const QRect& rect, const ContentRow& row,
                           Qt::LayoutDirection direction) {
        RowCursor cursor(rect, direction);
        cursor.takeStart(sidePadding);
        drawIcon(painter, cursor.takeStart(24, 12), Icon::Storage, colors::onSurfaceVariant, 20);
        drawText(painter, cursor.rest(), row.title,
                 type::bodyMedium.colored(colors::onSurfaceVariant), {.maxLines = 1});
    }

    const SpinnerClock& _spinner;
    QString _moreTooltip;
    QString _hideTooltip;
    QString _showTooltip;
    mutable QHash<QString, int> _titleWidths;
    TextBlockMemo _blocks;
};

// The scroll callback uses _view, which is made only in the body, so no scrolling may be started
// before that.
ContentList::ContentList()
    : _model(new Model(this)), _scroll(this, 0, [this] {
          _view->verticalScrollBar()->setValue(static_cast<int>(std::lround(_scroll.value())));
      }) {
    auto* delegate = new Delegate(_spinner);
    _view = new ListView(_model, delegate);
    connect(&_spinner, &SpinnerClock::moved, this, &ContentList::repaintSpinners);
    // Room under the last row, clear of anything that floats over the list.
    _view->setBottomPadding(80);
    setLayout(column({expanded(_view)}));
    onLanguageOnceShown(this, [delegate](const AppLocalizations& l10n) {
        delegate->setTooltips(l10n.moreActions(), l10n.hideBooks(), l10n.showBooks());
    });

    connect(_view, &ListView::rowTapped, this, [this](const QModelIndex& index) {
        // Book rows and the total are ignored here; a book's own controls answer through
        // zoneTapped.
        if (const ContentRow& row = Model::rowAt(index); row.kind == ContentRowKind::header) {
            emit headerTapped(row);
        }
    });
    connect(_view, &ListView::zoneTapped, this, [this](const QModelIndex& index, int zone) {
        // The row is copied, so it stays whole even if a listener sets new rows while it handles
        // the signal.
        const ContentRow row = Model::rowAt(index);
        if (zone == 0) {
            emit headerTapped(row);
        } else {
            emit zoneTapped(row, static_cast<ContentRowZone>(zone));
        }
    });
    connect(_view, &ListView::rowMenuRequested, this, [this](const QModelIndex& index) {
        if (const ContentRow row = Model::rowAt(index); row.hasMore) {
            emit menuRequested(row);
        }
    });
}

void ContentList::setRows(std::shared_ptr<const ContentRowBuilder> builder) {
    _model->setRows(std::move(builder));
    // Has to follow the change of rows, as it asks the new builder whether anything may be
    // running.
    followSpinners();
}

const QList<ContentRow>& ContentList::rows() const {
    return _model->rows();
}

void ContentList::scrollToRow(const QString& key) {
    // The outline is enough to find a key, so no header is completed for the search. The first
    // match wins, and an unknown key scrolls nowhere.
    const QList<ContentRow>& rows = _model->outline();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).key != key) {
            continue;
        }
        QScrollBar* bar = _view->verticalScrollBar();
        // rowRect() is relative to the viewport, so the scroll value is added to get a place in
        // the whole list. A row at -100 with the bar at 500 lies at 400; in a view 600 high the
        // target is 12 less, 388, kept within the bar's range.
        const int top = _view->rowRect(_model->index(row)).top() + bar->value();
        const int target = std::clamp(
            top - static_cast<int>(_view->viewport()->height() * anchorOffset), 0, bar->maximum());
        // The animation is first set to where the bar now stands, since the user may have scrolled
        // since it last ran.
        _scroll.jumpTo(bar->value());
        _scroll.animateTo(target, anchorScrollDuration);
        return;
    }
}

void ContentList::followSpinners() {
    // Only work under way spins; rows out of view need not be worked out to know it.
    _spinner.setRunning(_model->mayBeBusy());
}

void ContentList::repaintSpinners() {
    const QRect shown = _view->viewport()->rect();
    for (int row = 0; row < _model->rowCount({}); ++row) {
        const QModelIndex index = _model->index(row);
        const QRect rect = _view->rowRect(index);
        // Tested before rowAt(), so a tick of the clock does not complete headers that are out of
        // view.
        if (!rect.intersects(shown)) {
            continue;
        }
        if (const ContentRow& worked = Model::rowAt(index);
            spins(worked.text) || spins(worked.audio)) {
            // Only this row's area is repainted, which keeps each tick cheap while the rest of the
            // list stands still.
            _view->viewport()->update(rect);
        }
    }
}

} // namespace orvel
