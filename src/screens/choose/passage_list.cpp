/*
 * Paints the rows that the model describes and turns taps into actions: a header opens or closes
 * its book through the chooser, a passage opens through the navigator, and its zones open a text
 * or ask for the actions. Scrolling runs through `_offset`, which writes each value to the scroll
 * bar. Opening a book takes two steps: `tapRow` notes the book, and the next `setPassages` scrolls
 * to it once the new rows are laid out.
 */
#include "screens/choose/passage_list.h"

#include "l10n/display_text.h"
#include "providers/orvel_app_state.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/choose/passage_list_model.h"
#include "services/passages/passage_chooser.h"

#include "screens/choose/choose_context.h"
#include "views/context/navigator.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace orvel {
namespace {

constexpr int headerHeight = 56;
constexpr std::chrono::milliseconds revealDuration{300};

/// How far down to scroll a viewport `height` high so that the span from `top` to `bottom` in it
/// shows whole, or from its top as far as the viewport reaches. Nothing while it already shows.
int revealShift(int top, int bottom, int height) {
    if (top < 0) {
        return top;
    }
    // In a viewport 600 high, a span from 500 to 700 moves by 100, so its end just shows. One from
    // 500 to 1300 would need 700, but stops at 500 with its top at the edge. One from 100 to 300
    // gives 0.
    return std::min(std::max(bottom - height, 0), top);
}

// Space is taken from both ends inwards and the name gets what is left, so the order of the calls
// is the layout. From the end come the arrow, the recorded fraction with its microphone, then the
// count; with nothing recorded, the count moves up to the arrow.
void drawBookHeader(QPainter& painter, const QRect& rect, const BookHeader& header) {
    if (header.expanded) {
        drawBox(painter, rect.adjusted(0, 2, 0, -2),
                {.color = colors::surfaceContainer, .radius = rect.x() > 0 ? 10.0 : 0.0});
    } else {
        drawRowRule(painter, rect);
    }
    RowCursor line(rect, directionOf(painter));
    line.takeStart(16);
    line.takeEnd(8);
    drawIcon(painter, line.takeStart(18, 8), Icon::MenuBook, colors::primary, 18);
    drawIcon(painter, line.takeEnd(24, 4), header.expanded ? Icon::ExpandLess : Icon::ExpandMore,
             colors::outline);
    if (header.recordedCount > 0) {
        constexpr TextStyle style = type::labelSmall.semiBold().colored(colors::primary);
        const QString fraction = header.fraction();
        drawText(painter, line.takeEnd(textWidth(fraction, style), 2), fraction, style);
        drawIcon(painter, line.takeEnd(14, 8), Icon::Mic, colors::primary, 14);
    }
    constexpr TextStyle countStyle = type::labelMedium.semiBold().colored(colors::outline);
    const QString count = QString::number(header.passageCount);
    drawText(painter, line.takeEnd(textWidth(count, countStyle), 8), count, countStyle);
    drawText(painter, line.rest(), isolatedName(header.book), type::titleMedium.bold());
}

// Each method asks for a header first, because a header row has no passage to read. A header also
// has no zones.
class PassageDelegate : public ListDelegate {
public:
    PassageDelegate(const PassageListModel& model, const AppLocalizations& l10n)
        : _model(model), _l10n(l10n) {}

    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override {
        return _model.isHeader(index.row()) ? headerHeight : _model.tileHeight(index.row(), width);
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        if (_model.isHeader(index.row())) {
            drawBookHeader(painter, rect, _model.headerAt(index.row()));
        } else {
            _model.tileAt(index.row()).draw(painter, rect);
        }
    }

    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        return _model.isHeader(index.row())
                   ? QList<RowZone>()
                   : _model.tileAt(index.row()).zones(rect, direction, _l10n);
    }

private:
    const PassageListModel& _model;
    const AppLocalizations& _l10n;
};

} // namespace

PassageList::PassageList(const ChooseContext& app, PassageChooser& chooser)
    : PassageList(app, chooser, new PassageListModel(app, chooser)) {}

// The model is made before this constructor runs, since the base and the delegate need it before
// `_model` is set. `setParent` then hands its ownership to the list.
PassageList::PassageList(const ChooseContext& app, PassageChooser& chooser, PassageListModel* model)
    : ListView(model, new PassageDelegate(*model, app.l10n())),
      _app(app),
      _chooser(chooser),
      _model(model),
      _offset(this, 0, [this] { verticalScrollBar()->setValue(qRound(_offset.value())); }) {
    model->setParent(this);
    connect(this, &ListView::rowTapped, this,
            [this](const QModelIndex& index) { tapRow(index.row()); });
    connect(this, &ListView::zoneTapped, this,
            [this](const QModelIndex& index, int zoneId) { tapZone(index.row(), zoneId); });
    connect(this, &ListView::rowMenuRequested, this,
            [this](const QModelIndex& index) { requestActions(index.row()); });
}

void PassageList::setPassages(const QList<Pericope>& passages) {
    // Noted before the rows change. If the focused row disappears, the focus goes to the same
    // position or the last row: row 7 in a list cut to 5 becomes row 4. An empty list gives -1, an
    // invalid index, and so no current row.
    const int focusedRow = hasFocus() ? currentIndex().row() : -1;
    _model->setPassages(passages);
    if (focusedRow >= 0 && !currentIndex().isValid()) {
        setCurrentIndex(_model->index(std::min(focusedRow, _model->rowCount() - 1)));
    }
    // Taken out as it is read, so a later refresh of the passages doesn't scroll to the book
    // again.
    if (const auto book = std::exchange(_openedBook, std::nullopt)) {
        // The new rows have their places only once the layout has run.
        QTimer::singleShot(0, this, [this, book = *book] { revealBook(book); });
    }
}

void PassageList::scrollToSelection() {
    const auto selected = _app.state.selection().selectedPericope();
    const int row = selected ? _model->rowOf(selected->id) : -1;
    if (row < 0) {
        return;
    }
    // Pending layout has to run first, or the row's place and the bar's maximum could be those of
    // the old rows.
    executeDelayedItemsLayout();
    const QScrollBar& bar = *verticalScrollBar();
    // `rowRect` counts from the top of the viewport, so the scrolled distance is added: at 200, a
    // row at 350 lies at 550. If the bar ends at 500, the row stops short of the top.
    const int target = std::min(bar.value() + rowRect(_model->index(row)).top(), bar.maximum());
    // The user may have scrolled since the last animation, so the tween starts from where the bar
    // is now.
    _offset.jumpTo(bar.value());
    _offset.animateTo(target, revealDuration);
}

void PassageList::tapRow(int row) {
    if (_model->isHeader(row)) {
        const QString book = _model->bookAt(row);
        // Noted before the toggle, which changes the answer of `isBookExpanded` and may lead to
        // `setPassages`. Closing a book clears the note, so nothing is scrolled.
        _openedBook = _chooser.isBookExpanded(book) ? std::nullopt : std::optional(book);
        _chooser.toggleBook(book);
    } else {
        // Passes a copy, because `passageAt` refers into the model's rows and those can be
        // replaced.
        _app.navigator.openPassage(Pericope(_model->passageAt(row)));
    }
}

void PassageList::revealBook(const QString& book) {
    // The reveal runs from a timer, so the book may have left the list by now.
    const auto rows = _model->rowsOfBook(book);
    if (!rows) {
        return;
    }
    executeDelayedItemsLayout();
    const int top = rowRect(_model->index(rows->first)).top();
    // `QRect::bottom` is the last pixel inside: a row 56 high at 0 ends at 55, and the span needs
    // 56.
    const int bottom = rowRect(_model->index(rows->second)).bottom() + 1;
    const int shift = revealShift(top, bottom, viewport()->height());
    if (shift == 0) {
        return;
    }
    const QScrollBar& bar = *verticalScrollBar();
    _offset.jumpTo(bar.value());
    _offset.animateTo(std::clamp(bar.value() + shift, 0, bar.maximum()));
}

void PassageList::tapZone(int row, int zoneId) {
    const auto zone = static_cast<PassageZone>(zoneId);
    if (zone == PassageZone::actions) {
        requestActions(row);
        return;
    }
    const Pericope pericope = _model->passageAt(row);
    const PassageSummary summary = _chooser.summaries().of(pericope);
    // Zones other than `backTranslation` use the transcription's take. When no recording has that
    // id, the tap does nothing.
    if (const auto take = _app.state.takes().recordingById(zone == PassageZone::backTranslation
                                                               ? summary.backTranslationTakeId
                                                               : summary.transcriptionTakeId)) {
        _app.navigator.openVerseText(pericope, *take, verseTextSectionOf(zone));
    }
}

void PassageList::requestActions(int row) {
    // Menu requests can come from a header too, which has no passage to send.
    if (_model->rowsHaveActions() && !_model->isHeader(row)) {
        emit actionsRequested(_model->passageAt(row));
    }
}

} // namespace orvel
