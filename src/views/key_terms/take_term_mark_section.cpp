/*
 * Merges the cached takes of the active project with the take in the recorder into rows for one
 * term. A state change goes through loadTakes, which rebuilds the cache and then calls refresh,
 * while a report from the live session calls refresh alone. A row with a seek plays and one
 * without may offer removal; the delegate's painting, its zones and activate all test for the seek
 * first, and must keep doing so together. Rows hold no playback state, so a playback change only
 * repaints.
 */
#include "views/key_terms/take_term_mark_section.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/context/state_refresher.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {

namespace {

// Both the row height and the width of the icon slots, which keeps the tap targets square.
constexpr int rowSize = 48;
// Three rows need 144 and fit whole. Four would need 192, so from there the list stays at 176 and
// scrolls, with the fourth row partly in view.
constexpr int maxListHeight = 176;

} // namespace

class TakeTermMarkSection::Delegate final : public ListDelegate {
public:
    Delegate(const Ui& ui, const TermAudioPlayback& playback) : _ui(ui), _playback(playback) {}

    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return rowSize; }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const Row& row = RowListModel<Row>::rowAt(index);
        RowCursor cursor(rect, directionOf(painter));
        // Taken before the row is known to be playable, so that the text of playable and removable
        // rows starts at the same place.
        const QRect playSlot = cursor.takeStart(rowSize, 8);
        if (const TermMarkSeek* seek = row.occurrence.seek()) {
            drawIcon(painter, playSlot, termPlayIcon(_playback.termMarkWindowIsPlaying(*seek)),
                     colors::primary, termPlayIconSize);
        } else if (row.isRemovable) {
            drawIcon(painter, cursor.takeEnd(rowSize), Icon::DeleteOutline,
                     faded(colors::onSurfaceVariant, row.isLocked ? opacity::disabled : 1));
        }
        drawText(painter, cursor.rest(), row.occurrence.line, type::bodyMedium, {.maxLines = 2});
    }

    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        const Row& row = RowListModel<Row>::rowAt(index);
        RowCursor cursor(rect, direction);
        if (row.occurrence.seek()) {
            return {{.rect = cursor.takeStart(rowSize), .tooltip = _ui.l10n().playTooltip()}};
        }
        if (row.isRemovable) {
            // A locked row keeps its zone, because activate answers a tap on it with a notice.
            return {{.rect = cursor.takeEnd(rowSize),
                     .tooltip = _ui.l10n().deleteAction(),
                     .isAnnouncedDisabled = row.isLocked}};
        }
        return {};
    }

private:
    Ui _ui;
    const TermAudioPlayback& _playback;
};

TakeTermMarkSection::TakeTermMarkSection(const KeyTermsContext& app, TermAudioPlayback& playback,
                                         QString termId, TermDetailOptions options)
    : _app(app),
      _playback(playback),
      _termId(std::move(termId)),
      _options(std::move(options)),
      _sessionOpenedAt(app.clock.nowUtc()),
      _rows(new RowListModel<Row>),
      _list(new ListView(_rows, new Delegate(app.ui, playback))),
      _playAll(new IconButton(
          {.tooltip = app.l10n().playAllTooltip(), .kind = ButtonKind::Tonal, .onTap = [this] {
               if (_playback.isPlayingAll()) {
                   _playback.stopTermPlayback();
               } else {
                   // The seeks are gathered at the tap, so the queue follows the rows shown then
                   // and not those at construction.
                   _playback.playTermSeekQueue(seeks());
               }
           }})) {
    // The model has to exist before the list that shows it, and is handed to the list here so that
    // both go together.
    _rows->setParent(_list);
    _list->setObjectName(u"termMarkOccurrenceList"_s);
    _playAll->setObjectName(u"termMarkPlayAll"_s);
    setLayout(column({.spacing = 8}, {divider(), _list, _playAll}));

    connect(_list, &ListView::rowTapped, this, [this](const QModelIndex& index) {
        // The row is copied, since what activate sets off may lead to refresh, which replaces the
        // model's rows and would leave a reference dangling.
        activate(Row(RowListModel<Row>::rowAt(index)), false);
    });
    connect(_list, &ListView::zoneTapped, this, [this](const QModelIndex& index) {
        activate(Row(RowListModel<Row>::rowAt(index)), true);
    });
    connect(&playback, &TermAudioPlayback::changed, this, &TakeTermMarkSection::refreshPlayback);
    if (_options.liveSession) {
        connect(_options.liveSession.get(), &TermSessionPublication::changed, this,
                &TakeTermMarkSection::refresh);
    }
    onStateChange(app, this, Topic::takes | Topic::activeProject | Topic::collections,
                  [this] { loadTakes(); });
    // The connections above report later changes only, so the first rows and the button's icon are
    // set by hand.
    loadTakes();
    refreshPlayback();
}

void TakeTermMarkSection::setListName(const QString& name) {
    _list->setAccessibleName(name);
}

// Empty both when the sheet was opened without a live session and when the session currently
// publishes no value; the rows then come from stored takes alone.
std::optional<LiveTake> TakeTermMarkSection::liveTake() const {
    if (!_options.liveSession || !_options.liveSession->value()) {
        return std::nullopt;
    }
    return LiveTake{.session = *_options.liveSession->value(),
                    .id = _options.focusRecordingId,
                    .createdAt = _sessionOpenedAt,
                    .indexReference = _options.passageInView.value_or(QString()),
                    .pericopeId = _options.sessionPericopeId};
}

// Follows the order of the rows and skips those without a seek, so an empty result means that
// there is nothing to play.
QList<TermMarkSeek> TakeTermMarkSection::seeks() const {
    QList<TermMarkSeek> seeks;
    for (const Row& row : _rows->rows()) {
        if (const TermMarkSeek* seek = row.occurrence.seek()) {
            seeks.append(*seek);
        }
    }
    return seeks;
}

void TakeTermMarkSection::loadTakes() {
    _takes.clear();
    for (const TranslationRecording& take : _app.state.takes().recordingsForProjectId(
             _app.state.projects().activeProjectId(), {.includeSource = false})) {
        _takes.append(termMarkTakeViewOf(take));
    }
    refresh();
}

void TakeTermMarkSection::refresh() {
    QList<Row> rows;
    // While a collection is viewed the rows stay empty, which hides the whole section through the
    // same path as a term without marks.
    if (!_app.state.collections().isViewingCollection()) {
        const TermOccurrenceQuery query{.termId = _termId,
                                        .live = liveTake(),
                                        .language = _app.ui.localization.language(),
                                        .takeNumberText = [this](qint64 number) {
                                            return _app.l10n().recordingNumber(number);
                                        }};
        for (const TermOccurrenceRow& occurrence : termSheetOccurrenceRows(_takes, query)) {
            const bool isRemovable = occurrence.sessionMark() && _options.onRemove;
            // The lock is read behind isRemovable, so that query.live is not dereferenced without
            // a live take. This relies on session marks coming only from the live take passed in
            // the query.
            rows.append(
                {occurrence, isRemovable, isRemovable && query.live->session.rewriteInFlight});
        }
    }
    _list->setFixedHeight(
        static_cast<int>(std::min<qsizetype>(maxListHeight, rows.size() * rowSize)));
    // Has to come before setRows, which moves the rows away.
    setShown(*this, !rows.isEmpty());
    _rows->setRows(std::move(rows));
    // Has to come after setRows, because seeks reads the model and not the local list.
    _playAll->setVisible(!seeks().isEmpty());
}

void TakeTermMarkSection::refreshPlayback() {
    _playAll->setIcon(_playback.isPlayingAll() ? Icon::Stop : Icon::PlaylistPlay);
    _list->viewport()->update();
}

void TakeTermMarkSection::activate(const Row& row, bool onButton) {
    // A playable row reacts the same to a tap on its text or its button. Removal needs the button
    // itself, so a tap on the text deletes nothing.
    if (const TermMarkSeek* seek = row.occurrence.seek()) {
        _playback.toggleTermMarkWindow(*seek);
    } else if (onButton && row.isLocked) {
        _rewriteNotice.show(_app.ui);
    } else if (onButton) {
        // Both dereferences hold because a row without a seek has a button only if it is
        // removable, which takes a session mark and a set onRemove.
        _options.onRemove(*row.occurrence.sessionMark());
    }
}

} // namespace orvel
