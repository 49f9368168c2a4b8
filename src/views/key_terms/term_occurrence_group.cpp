/*
 * Shows a term's passages as a folding list: the references are outlined into book headings and
 * passages, cut to a preview until the user asks for all, and turned into rows that a delegate
 * measures and paints. Changed options reach refresh() through the refresher, while toggle() and
 * the show-all row call it directly. Each refresh starts the row making over, and makeRows() fills
 * the model a batch at a time, with a timer carrying on from the shared count `_made`. fitList()
 * then sets the list's height from its rows and the window.
 */
#include "views/key_terms/term_occurrence_group.h"

#include "l10n/display_text.h"
#include "models/term_occurrences/occurrence_outline.h"
#include "scripture/book_names.h"
#include "scripture/reference_format.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>
#include <QResizeEvent>

namespace orvel {

namespace {

constexpr double listShareOfWindow = 0.28;
constexpr int leastListHeight = 120;
constexpr int maxListHeight = 280;

constexpr int sidePadding = 16;
constexpr int iconSize = 20;
constexpr int iconGap = 12;
constexpr int leastRowHeight = 48;
constexpr int verticalPadding = 6;
constexpr double unavailableOpacity = 0.55;
/// Far more than the list shows, and measured in a few milliseconds.
constexpr int rowsMeasuredPerTurn = 200;
/// Far more than the list shows, and made in a few milliseconds.
constexpr qsizetype rowsMadePerTurn = 200;

constexpr TextStyle bookStyle = type::labelLarge.bold().colored(colors::primary);
constexpr TextStyle verseStyle = type::bodySmall.muted();

} // namespace

// An empty reference marks a book's heading; the other rows are passages. rowHeight() and
// paintRow() must keep to the same paddings, styles and text width, or the verses would wrap to
// another height than the one measured for them.
class TermOccurrenceGroup::Delegate final : public ListDelegate {
public:
    explicit Delegate(QString contentLanguage) : _contentLanguage(std::move(contentLanguage)) {}

    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override {
        const Row& row = RowListModel<Row>::rowAt(index);
        if (row.reference.isEmpty()) {
            // The 8 above and 2 below are what paintRow() takes off a heading's rect.
            return 8 + bookStyle.lineHeight() + 2;
        }
        // The width that paintRow() has left beside the icon: of 400, it is 400 - 32 - 20 - 12 =
        // 336.
        const int verses = verseHeight(row, width - 2 * sidePadding - iconSize - iconGap);
        return std::max(leastRowHeight,
                        type::bodyMedium.lineHeight() + verses + 2 * verticalPadding);
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const Row& row = RowListModel<Row>::rowAt(index);
        RowCursor cursor(rect.adjusted(sidePadding, 0, -sidePadding, 0), directionOf(painter));
        if (row.reference.isEmpty()) {
            drawText(painter, cursor.rest().adjusted(0, 8, 0, -2), row.title, bookStyle);
            return;
        }
        painter.setOpacity(row.isTappable() ? 1 : unavailableOpacity);
        drawIcon(painter, cursor.takeStart(iconSize, iconGap),
                 row.kind == LocalReferenceKind::ownRecording ? Icon::Mic : Icon::MenuBook,
                 colors::onSurfaceVariant, iconSize);

        const QRect texts = cursor.rest();
        const int upper = type::bodyMedium.lineHeight();
        const int lower = verseHeight(row, texts.width());
        // Centres the title and the verses as one block: in a row of 48, a title 20 high without
        // verses starts 14 below the top.
        const int top = texts.y() + (texts.height() - upper - lower) / 2;
        drawText(painter, QRect(texts.x(), top, texts.width(), upper), row.title, type::bodyMedium);
        drawText(
            painter, QRect(texts.x(), top + upper, texts.width(), lower), row.verseText, verseStyle,
            {.maxLines = 0, .direction = contentTextDirection(_contentLanguage, row.verseText)});
    }

private:
    [[nodiscard]] static int verseHeight(const Row& row, int width) {
        return row.verseText.isEmpty() ? 0 : textHeight(row.verseText, verseStyle, width);
    }

    QString _contentLanguage;
};

TermOccurrenceGroup::TermOccurrenceGroup(const Ui& ui, TermOccurrenceGroupOptions options)
    : _ui(ui),
      _options(std::move(options)),
      _header(new SectionHeader(
          {.icon = Icon::MenuBook, .collapsed = true, .onToggle = [this] { toggle(); }})),
      _rows(new RowListModel<Row>),
      _list(new ListView(_rows, new Delegate(_options.contentLanguage))),
      _showAllRow(new ListRow({.icon = Icon::ExpandMore,
                               .iconColor = colors::primary,
                               .titleStyle = type::bodyMedium.semiBold().colored(colors::primary),
                               .dense = true,
                               .onTap = [this] {
                                   _showAll = true;
                                   refresh();
                               }})) {
    _rows->setParent(_list);
    // Each row is as tall as its verses wrap, and a common term occurs in thousands of passages.
    _list->measureRowsInBatches(rowsMeasuredPerTurn);
    _header->setObjectName(u"term-occurrence-header"_s);
    _list->setObjectName(u"term-occurrence-list"_s);
    _showAllRow->setObjectName(u"term-occurrence-show-all"_s);
    setLayout(column({_header, expanded(_list), _showAllRow}));
    _list->viewport()->installEventFilter(this);
    // At an interval of 0 the timer fires again once the event loop has handled what was waiting,
    // so input and painting get their turn between batches.
    _making.setInterval(0);
    connect(&_making, &QTimer::timeout, this, [this] {
        makeRows(_rows->rows());
        fitList();
    });

    connect(_list, &ListView::rowTapped, this, [this](const QModelIndex& index) {
        // The row is a copy, which stays valid whatever `onOpen` does to the model. Its reference
        // is resolved again, so that the hit is that of the tap and not of the time the row was
        // made.
        if (const Row row = RowListModel<Row>::rowAt(index); row.isTappable() && _options.onOpen) {
            _options.onOpen(_options.resolver.resolve(row.reference));
        }
    });
}

void TermOccurrenceGroup::setReferences(const QStringList& references) {
    // The same references again change nothing, so a list shown in full stays that way.
    if (references != _options.references) {
        _options.references = references;
        _showAll = false;
        _refresher.request();
    }
}

void TermOccurrenceGroup::setFillsHeight(bool fills) {
    if (std::exchange(_options.fillsHeight, fills) == fills) {
        return;
    }
    // Lifts the fixed height that fitList() may have set, which holds both limits. The other way
    // round, the refresh below reaches fitList(), which fixes the height again.
    if (fills) {
        _list->setMinimumHeight(leastListHeight);
        _list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    _refresher.request();
}

TermOccurrenceGroup::Row TermOccurrenceGroup::passageRow(const QString& reference) const {
    // Without a lookup, or when it has no verses at hand, the text is empty and the row shows its
    // title alone.
    const auto verses = _options.verseText ? _options.verseText(reference) : std::nullopt;
    return {.title =
                formatIndexReference(reference, _ui.localization.language()).value_or(reference),
            .reference = reference,
            .verseText = trim(verses.value_or(QString())),
            .kind = _options.resolver.resolve(reference).kind};
}

TermOccurrenceGroup::Row TermOccurrenceGroup::rowOf(const OccurrenceOutlineItem& item) const {
    // A heading gets no reference, and its kind stays `none`, so a tap on it does nothing.
    return item.isBookHeading()
               ? Row{.title = localizedBookName(item.book, _ui.localization.language())}
               : passageRow(item.reference);
}

// Carries on at `_made`, writing over the rows that stand there and appending past their end. Of
// 450 passages, three calls make 200, 200 and 50 rows; the timer runs after the first two and is
// stopped by the third. `rows` must not be longer than `_shown`, since nothing here cuts it.
void TermOccurrenceGroup::makeRows(QList<Row> rows) {
    for (const qsizetype end = std::min(_shown.size(), _made + rowsMadePerTurn); _made < end;
         ++_made) {
        Row row = rowOf(_shown[_made]);
        if (_made < rows.size()) {
            rows[_made] = std::move(row);
        } else {
            rows.append(std::move(row));
        }
    }
    _rows->setRows(std::move(rows));
    _list->setRowsStillComing(_made < _shown.size());
    if (_made < _shown.size()) {
        _making.start();
    } else {
        _making.stop();
    }
}

// In a window 800 high the share is 224, in one of 300 it is raised from 84 to 120, and in one of
// 1200 it is lowered from 336 to 280. A list whose rows need only 96 gets 96.
void TermOccurrenceGroup::fitList() {
    if (_options.fillsHeight) {
        return;
    }
    // A few passages take only their rows, so that the text above keeps the room.
    const int share =
        std::clamp(qRound(window()->height() * listShareOfWindow), leastListHeight, maxListHeight);
    _list->setFixedHeight(std::min(share, _list->sizeHint().height()));
}

bool TermOccurrenceGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        // Rows that wrap at another width need another height, and the list's share of the window
        // follows the window's height.
        if ((watched == _list->viewport() && resize->size().width() != resize->oldSize().width()) ||
            (watched == window() && resize->size().height() != resize->oldSize().height())) {
            fitList();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TermOccurrenceGroup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is known for certain only once the group shows. Qt keeps one entry for a filter
    // installed twice, so showing again is harmless, and eventFilter() ignores a window that the
    // group has since left.
    if (window() != this) {
        window()->installEventFilter(this);
    }
}

void TermOccurrenceGroup::toggle() {
    _collapsed = !_collapsed;
    // A section opened again starts from the preview. The refresh runs before the callback, which
    // therefore finds the list already shown or hidden.
    _showAll = false;
    refresh();
    if (_options.onExpansionChanged) {
        _options.onExpansionChanged(!_collapsed);
    }
}

void TermOccurrenceGroup::refresh() {
    const QStringList& references = _options.references;
    const bool isOpen = !_collapsed && !references.isEmpty();
    const QString title = _ui.l10n().projectKeyTermPassageCount(references.size());
    _header->setTitle(title);
    // A screen reader that enters the list hears what it lists, as the header says it.
    _list->setAccessibleName(title);
    _header->setCollapsed(_collapsed);
    _header->setVisible(!references.isEmpty());

    // A closed section has an empty outline: makeRows() then clears the model and stops the timer,
    // and no verses are looked up.
    const auto outline = isOpen ? occurrenceOutline(references) : QList<OccurrenceOutlineItem>();
    _shown = _showAll ? outline : occurrencePreview(outline);
    _made = 0;
    // The rows made before stand until theirs are made again, and keep the keyboard's place.
    QList<Row> rows = _rows->rows();
    // Cuts off old rows past the new end: of 500 rows, 50 stay when 50 passages are shown.
    rows.resize(std::min(rows.size(), _shown.size()));
    makeRows(std::move(rows));
    _list->setVisible(isOpen);
    fitList();
    _showAllRow->setTitle(_ui.l10n().showAllOccurrenceRefs());
    // Shown only while the preview leaves something out; a closed section compares 0 with 0 and
    // hides it.
    _showAllRow->setVisible(_shown.size() < outline.size());
}

} // namespace orvel
