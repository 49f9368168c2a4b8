#include "screens/translate/take_list_view.h"

#include "providers/orvel_app_state.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/deleted_take_row.h"
#include "screens/translate/take_card.h"
#include "screens/translate/translate_context.h"
#include "utils/literals.h"
#include "views/images/user_image_strip.h"
#include "views/kit/controls/busy_overlay.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <utility>

namespace orvel {

namespace {

/// How many cards one turn of the event loop builds: one fits a frame on a modest laptop.
constexpr int newCardsPerTurn = 1;
constexpr int noTakesIconSize = 80;
constexpr int noRecordingIconSize = 64;
/// The list glides down to a take just recorded or imported.
constexpr std::chrono::milliseconds newTakeScrollTime{300};

const QString deletedPrefix = u"deleted_"_s;
const QString takePrefix = u"take_"_s;

QString rowKey(const TakeListEntry& entry) {
    return (entry.take.isDeleted() ? deletedPrefix : takePrefix) + entry.take.id;
}

/// The key of the take's other row: its card's for a removed take, and the other way round.
QString otherRowKey(const QString& key) {
    return key.startsWith(deletedPrefix) ? takePrefix + key.sliced(deletedPrefix.size())
                                         : deletedPrefix + key.sliced(takePrefix.size());
}

} // namespace

TakeListView::TakeListView(const TranslateContext& app, const Actions& actions)
    : _app(app),
      _cardActions(actions.card),
      _passage(new PassageInfoBar),
      _images(new UserImageStrip(app, UserImageStrip::Access::editable)),
      _rows(new ListedColumn([this] { showTakes(Change::listing); })),
      _scroller(new ScrollColumn({.padding = {0, 8, 0, FloatingActionButton::clearance}}, {_rows})),
      _noTakesIcon(iconView(Icon::MicNone, noTakesIconSize, faded(colors::outline, 0.4))),
      _noTakesText(new Label(
          {.style = type::bodyLarge.colored(colors::outline), .align = TextAlign::Center})),
      _noTakesArrow(iconView(Icon::SouthEast, 32, faded(colors::outline, 0.3))),
      _noTakes(buildNoTakes()),
      _body(new Surface({.color = colors::surfaceContainerLowest},
                        column({expanded(_scroller), expanded(_noTakes)}))),
      _busy(new BusyOverlay(_body)),
      _addMedia(new FloatingActionButton(this, {.color = colors::surfaceContainerHighest,
                                                .contentColor = colors::onSurface,
                                                .isSecondary = true,
                                                .onTap = actions.onAddMedia})),
      _record(new FloatingActionButton(this, {.icon = Icon::Mic,
                                              .color = colors::red,
                                              .contentColor = colors::white,
                                              .iconSize = 28,
                                              .onTap = actions.onRecord})),
      _refresher(app, this, takeListTopics | Topic::comments, [this] { refresh(); }),
      _dayTurn(app.clock) {
    _refresher.on(&_dayTurn, &DayTurn::turned);
    setLayout(column({_passage, _images, expanded(_body)}));
    _busy->keepClearOf({_noTakesIcon, _noTakesText, _noTakesArrow});
    app.ui.snackBars.keepAbove(_record);
    app.ui.snackBars.keepClearOfText(_noTakesText);
    _scroller->floatBeneath(*_addMedia);
    _scroller->floatBeneath(*_record);
    keepPlaceWhileHidden();
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _addMedia->button().setTooltip(l10n.moreActions());
        _record->button().setTooltip(l10n.newRecording());
    });
}

void TakeListView::keepPlaceWhileHidden() {
    QScrollBar* bar = _scroller->verticalScrollBar();
    // Shown again, the list is laid out before the bars that the recorder hid come back. Taller for
    // that moment, it would lose its place near its end, and come back short of it.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (_heldOffset) {
            const QScopedValueRollback restoring(_restoringOffset, true);
            bar->setValue(std::min(*_heldOffset, maximum));
        }
    });
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!_restoringOffset && value != _heldOffset) {
            _heldOffset.reset();
        }
    });
}

void TakeListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(_scrollsToEndOnShow, false)) {
        _scroller->scrollToEnd(newTakeScrollTime);
    }
}

void TakeListView::hideEvent(QHideEvent* event) {
    _heldOffset = _scroller->verticalScrollBar()->value();
    QWidget::hideEvent(event);
}

QWidget* TakeListView::buildNoTakes() {
    return boxed(column({.padding = 24, .align = Align::Center, .justify = Align::Center},
                        {_noTakesIcon, gap(16), _noTakesText, gap(8), _noTakesArrow}));
}

void TakeListView::setBusy(bool busy) {
    _busy->setVisible(busy);
    _addMedia->button().setAvailable(!busy);
}

void TakeListView::setRecordEnabled(bool enabled) {
    _record->button().setEnabled(enabled);
}

void TakeListView::focusRecordButton() {
    if (_record->isVisibleTo(this) && _record->button().isEnabled()) {
        _record->button().setFocus(Qt::OtherFocusReason);
    }
}

void TakeListView::pausePlayback() {
    for (const QString& key : _rows->rowKeys()) {
        static_cast<TakeRow*>(_rows->rowFor(key))->pausePlayback();
    }
}

void TakeListView::scrollToEnd() {
    // The new take is the last: every card before it comes into view on the way.
    _rows->listAll();
    // It follows a new take, which the state may not have told the list of yet.
    showTakes(Change::state);
    if (!isVisible()) {
        _heldOffset.reset();
        _scrollsToEndOnShow = true;
        return;
    }
    _scroller->scrollToEnd(newTakeScrollTime);
}

void TakeListView::refresh() {
    if (const auto passage = _app.state.selection().selectedPericope()) {
        const PassageHeading heading =
            passageHeading(*passage, _app.state.takes().currentRecordings().size(), _app.l10n());
        _passage->set({.icon = Icon::Mic, .title = heading.title, .subtitle = heading.subtitle});
        // Another passage's takes start at the top.
        if (std::exchange(_listedPassageId, passage->id) != passage->id) {
            _heldOffset.reset();
            _scrollsToEndOnShow = false;
            _rows->listFromStart();
        }
        _images->setPassage(passage->indexReference, passage->id);
    }
    showTakes(Change::state);
    _addMedia->setVisible(mayAddTakes(_app.state));
    _record->setVisible(mayAddTakes(_app.state));
}

void TakeListView::showTakes(Change change) {
    // Until the state changes, the takes are as they were.
    if (change == Change::state) {
        _entries = takeListEntries(_app.state, _app.l10n());
    }
    const QList<TakeListEntry>& entries = _entries;
    // A card takes milliseconds to build and show, so only the cards that have scrolled into view
    // are made, and a passage opened with many takes gets even those over several turns of the
    // event loop, and the window answers in between. The cards that stand stay, so that none that
    // plays is rebuilt.
    const QList<TakeListEntry> listed =
        entries.first(std::min<qsizetype>(entries.size(), _rows->listedCount()));
    QList<TakeListEntry> shown;
    int built = 0;
    for (const TakeListEntry& entry : listed) {
        if (_rows->rowFor(rowKey(entry)) || built++ < newCardsPerTurn) {
            shown.append(entry);
        }
    }
    QSet<const TakeRow*> made;
    const auto create = [this, &made](const TakeListEntry& entry) -> TakeRow* {
        TakeRow* row = entry.take.isDeleted()
                           ? static_cast<TakeRow*>(new DeletedTakeRow(_app, entry.take.id))
                           : new TakeCard(_app, entry.take.id, _cardActions);
        made.insert(row);
        return row;
    };
    // Filling a card costs about as much as making one: a passage of hundreds of takes, whose
    // cards come one a turn, would otherwise fill every card that stands at every turn.
    const auto update = [change, &made](TakeRow& row, const TakeListEntry& entry) {
        if (change == Change::state || made.contains(&row)) {
            row.setEntry(entry);
        }
    };
    const QString keyboardRow = rowHoldingKeyboard();
    _rows->syncListed(shown, rowKey, create, update, entries.size() - shown.size());
    // A take that is removed or restored changes rows: the keyboard goes with it, and not on to
    // the buttons below the list.
    if (!keyboardRow.isEmpty() && !_rows->rowFor(keyboardRow)) {
        if (auto* row = static_cast<TakeRow*>(_rows->rowFor(otherRowKey(keyboardRow)))) {
            LayerStack::focusOrKeep(*row->keyboardEntry(), Qt::OtherFocusReason);
        }
    }
    _scroller->setVisible(!entries.isEmpty());
    showNoTakes(entries.isEmpty());
    if (shown.size() < listed.size() && !std::exchange(_moreToShow, true)) {
        QTimer::singleShot(0, this, [this] {
            _moreToShow = false;
            showTakes(Change::listing);
        });
    }
}

QString TakeListView::rowHoldingKeyboard() const {
    const QWidget* focused = QApplication::focusWidget();
    for (const QString& key : _rows->rowKeys()) {
        if (focused && _rows->rowFor(key)->isAncestorOf(focused)) {
            return key;
        }
    }
    return {};
}

void TakeListView::showNoTakes(bool shown) {
    // Without the record button there is nothing to point at.
    const bool mayRecord = mayAddTakes(_app.state);
    _noTakesIcon->setIcon(mayRecord ? Icon::MicNone : Icon::MicOffOutlined);
    _noTakesIcon->setSize(mayRecord ? noTakesIconSize : noRecordingIconSize);
    _noTakesText->setText(mayRecord ? _app.l10n().tapMicToRecord()
                                    : _app.l10n().collectionNoRecordingsForPassage());
    _noTakesArrow->setVisible(mayRecord);
    _noTakes->setVisible(shown);
}

} // namespace orvel
