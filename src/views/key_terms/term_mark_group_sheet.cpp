#include "views/key_terms/term_mark_group_sheet.h"

#include "l10n/display_text.h"
#include "models/term_marks/passage_key_terms.h"
#include "models/term_marks/term_mark_edits.h"
#include "services/key_terms/active_glossary.h"
#include "utils/async.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/sheet.h"
#include "views/term_marks/term_mark_geometry.h"

#include <QWidget>

#include <numeric>

namespace orvel {

namespace {

ListRow* makeMarkRow(Sheet& sheet, const TakeTermMark& mark, const TermMarkCaption& caption) {
    const QString text = trim(caption.text);
    auto* markRow = new ListRow(
        {.title = text,
         .icon = Icon::Bookmark,
         .iconColor = colors::tertiary,
         .trailing = label(formatAudioPositionMs(mark.positionMs), type::bodyMedium.muted()),
         .titleStyle = caption.isSourceWord ? type::bodyLarge.italic() : type::bodyLarge,
         .padding = {24, 8},
         .dense = true,
         .onTap = [&sheet, mark] { sheet.finish(mark); }});
    // The caption reads in its own direction, but stays next to its bookmark.
    const Qt::LayoutDirection direction = contentTextDirection({}, text);
    Label& title = markRow->title();
    title.setTextDirection(direction);
    title.setAlign(direction == title.layoutDirection() ? TextAlign::Start : TextAlign::End);
    // Marks of one term differ only by their place, and a mark without a caption has nothing else.
    markRow->setAccessibleName(termMarkFlagSemanticsLabel({mark.termId, mark.positionMs, text}));
    markRow->setObjectName(u"term-group-row-%1-%2"_s.arg(mark.termId).arg(mark.positionMs));
    return markRow;
}

/// The marks of one flag, of which a group of thousands makes rows only as they come into view.
class MarkRows final : public ListedColumn {
public:
    MarkRows(Sheet& sheet, const OrvelAppState& state, const QList<TakeTermMark>& marks)
        : ListedColumn([this] { list(); }), _sheet(sheet), _state(state), _marks(marks) {
        // Two marks of one term at one place would share a name: a row is known by its place.
        _order.resize(marks.size());
        std::iota(_order.begin(), _order.end(), 0);
        list();
    }

private:
    void list() {
        syncListed(
            _order, [](int index) { return QString::number(index); },
            [this](int index) {
                const TakeTermMark& mark = _marks.at(index);
                return makeMarkRow(_sheet, mark, termMarkGroupCaption(_state, mark));
            },
            [](ListRow&, int) {});
    }

    Sheet& _sheet;
    const OrvelAppState& _state;
    QList<TakeTermMark> _marks;
    QList<int> _order;
};

} // namespace

TermMarkCaption termMarkGroupCaption(const OrvelAppState& state, const TakeTermMark& mark) {
    const ProjectKeyTerm* term = liveKeyTerm(state, mark.termId);
    const PassageTermOption option = term ? passageTermOptionFor(*term, {}) : PassageTermOption();
    const TermFlagPaint paint = termFlagPaint(term ? &option : nullptr, mark.sourceLabel);
    return {paint.text, paint.isSourceWord};
}

QCoro::Task<std::optional<TakeTermMark>> showTermMarkGroupSheet(const KeyTermsContext& app,
                                                                const QList<TakeTermMark>& marks) {
    if (marks.isEmpty()) {
        return readyTask(std::optional<TakeTermMark>());
    }
    Sheet& sheet = app.ui.sheets.open({.padding = {0, 0, 0, 16}, .spacing = 0, .maxHeight = 0.6});
    sheet.header().add(padded({24, 0, 24, 4}, sectionLabel(app.l10n().termMarksInTakeHeading())));
    sheet.add(new MarkRows(sheet, app.state, marks));
    return sheet.result<TakeTermMark>();
}

QCoro::Task<> openGroupedTermMark(const KeyTermsContext& app, QWidget* view,
                                  QList<TakeTermMark> marks, std::optional<QString> passageInView,
                                  QString recordingId, std::function<void(qint64)> seek) {
    if (!view->isVisible()) {
        co_return;
    }
    std::optional<TakeTermMark> mark;
    if (marks.size() == 1) {
        mark = marks.front();
    } else {
        mark = co_await guarded(view, showTermMarkGroupSheet(app, marks));
    }
    // The player and the take may have gone from the screen while the sheet was up.
    if (mark && view->isVisible()) {
        seek(mark->positionMs);
        co_await showTakeTermMarkSheet(
            app, *mark, {.passageInView = passageInView, .focusRecordingId = recordingId});
    }
}

} // namespace orvel
