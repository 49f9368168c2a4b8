/*
 * Runs the tab around one PassageChooser: the selector and the search row work on it, and its
 * changed signal requests a refresh that fills the controls and the body from it. A refresh first
 * settles the loading and failed states, then fills one of five bodies and hides the other four.
 * Opening a passage goes to the navigator and editing one to _actions, which shares the same
 * chooser. After a visit to another tab the selected passage is brought into view again; _wasAway
 * remembers this until a refresh finds the tab current.
 */
#include "screens/choose/choose_screen.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/choose/choose_context.h"
#include "screens/choose/division_selector.h"
#include "screens/choose/passage_list.h"
#include "screens/choose/passage_organizer.h"
#include "screens/choose/passage_search_row.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/content_entry/get_content_entry_button.h"
#include "views/context/navigator.h"
#include "views/coverage/passage_coverage_view.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/recent_recordings_view.h"

#include <QApplication>
#include <QTimer>

namespace orvel {
namespace {

// Below the sum of these, the selector gives way to the search.
constexpr int leastSearchHeight = 88;
constexpr int leastSelectorHeight = 36;
constexpr int leastDescriptionHeight = 24;

// Space kept at the end of a body, so that its last row or text can clear the floating button.
constexpr int roomForAddButton = 96;

} // namespace

// _actions is built from _app and _chooser by its initialiser in the class, so both must stay
// declared before it. The widgets that take the chooser must likewise stay after it.
ChooseScreen::ChooseScreen(const ChooseContext& app)
    : _app(app),
      _chooser(app.state, app.passages),
      _selector(new DivisionSelector(app, _chooser)),
      _search(new PassageSearchRow(app, _chooser)),
      _list(new PassageList(app, _chooser)),
      _recent(new RecentRecordingsView(
          app, app.clock,
          [this](const RecentRecording& row) { _app.navigator.openPassage(row.pericope); })),
      _coverage(new PassageCoverageView(
          app, [this](const Pericope& pericope) { _app.navigator.openPassage(pericope); })),
      _organizer(new PassageOrganizer(app, _chooser)),
      _empty(new EmptyState),
      _wasAway(app.state.settings().currentTabIndex() != tabIndex::choose),
      _refresher(app.ui, this, [this] { refresh(); }) {
    // The five bodies stand in one column. Hidden widgets take no room in a layout, so the visible
    // one gets all that the controls leave.
    QWidget* body = boxed(
        column({column({.maxWidth = readingWidth}, {_selector, _search}), expanded(_list),
                expanded(_recent), expanded(_coverage), expanded(_organizer), expanded(_empty)}));
    body->setObjectName(u"choose-body-column"_s);
    _frame = new StateView(body);
    setLayout(column({expanded(_frame)}));
    addHeaderAction(new GetContentEntryButton(app, [this] { refresh(); }));
    _add =
        new FloatingActionButton(body, {.onTap = [this] { launch(_actions.addCustomPassage()); }});
    _list->floatBeneath(*_add);
    app.ui.snackBars.keepAbove(_add);

    _refresher.on(&_chooser, &PassageChooser::changed);
    // A narrowed choice is read from its start, so both lists go back to the top, whichever of
    // them is showing.
    connect(&_chooser, &PassageChooser::narrowed, this, [this] {
        _list->scrollToTop();
        _recent->scrollToTop();
    });
    connect(_list, &PassageList::actionsRequested, this, &ChooseScreen::showActions);
    connect(_organizer, &PassageOrganizer::moved, &_actions, &PassageActions::moveCustomPassage);
    connect(this, &StageTab::left, this, [this] {
        _wasAway = true;
        // The next tab may want the microphone.
        _search->stopListening();
    });
    connect(this, &StageTab::entered, &_refresher, &Refresher::request);
}

ChooseScreen::~ChooseScreen() {
    // Its widgets read the chooser, which as a member would otherwise go before them.
    delete _frame;
}

// The height decides whether the controls are compact, so they are brought up to date, while the
// body keeps its content. Until the catalog has loaded this is left to refresh().
void ChooseScreen::resizeEvent(QResizeEvent*) {
    if (_chooser.catalog().status() == PassageCatalog::Status::loaded) {
        refreshControls();
    }
}

void ChooseScreen::refresh() {
    PassageCatalog& catalog = _chooser.catalog();
    if (catalog.status() == PassageCatalog::Status::loading) {
        setHeader(TabHeader::loading);
        _frame->showLoading();
        return;
    }
    if (catalog.status() == PassageCatalog::Status::failed) {
        setHeader(TabHeader::none);
        _frame->showFailed(u"Could not load passages"_s, [&catalog] { catalog.reload(); });
        return;
    }
    catalog.catchUp();
    // Noted before anything is hidden: hiding the search row or the organizer takes the focus
    // away, and afterwards nobody could tell that it had been there.
    const QWidget* focused = QApplication::focusWidget();
    const bool hadFocus =
        focused && (_search->isAncestorOf(focused) || _organizer->isAncestorOf(focused));
    refreshControls();
    const QWidget* shown = fillBody();
    for (QWidget* body :
         std::initializer_list<QWidget*>{_list, _recent, _coverage, _organizer, _empty}) {
        body->setVisible(body == shown);
    }
    setHeader(TabHeader::full);
    _frame->showContent();
    keepFocusAcrossOrganizing(hadFocus);
    // isCurrent() is asked first, so a refresh behind another tab leaves the flag set and the
    // reveal waits until the tab is shown.
    if (isCurrent() && std::exchange(_wasAway, false)) {
        revealSelection();
    }
}

void ChooseScreen::refreshControls() {
    // Must come first: hasDivisions() and hasDescription() answer from what the selector last took
    // in.
    _selector->refresh();
    // Parts count only while they have something to show. With divisions and a description the
    // limit is 88 + 36 + 24 = 148, without a description 124, and without divisions 88.
    const bool compact = height() < leastSearchHeight +
                                        (_selector->hasDivisions() ? leastSelectorHeight : 0) +
                                        (_selector->hasDescription() ? leastDescriptionHeight : 0);
    _selector->setVisible(_selector->hasDivisions() && !compact);

    _search->refresh();
    _search->setCompact(compact);
    _search->setVisible(!_chooser.isOrganizing());

    _add->button().setTooltip(_app.l10n().addPassage());
    _add->setVisible(_chooser.managesCustomPassages() && !_chooser.isOrganizing());
}

// The order of the checks decides: recent goes before organizing, and organizing before coverage.
// The passages are fetched only for what remains after the first two.
QWidget* ChooseScreen::fillBody() {
    if (_chooser.division() == DivisionType::recent) {
        fillRecent();
        return _recent;
    }
    if (_chooser.isOrganizing()) {
        _organizer->refresh();
        return _organizer;
    }
    const QList<Pericope> passages = _chooser.shownPassages();
    if (_chooser.isCoverageDivision()) {
        _coverage->setPassages(passages, _app.state.collections().collectionScopeProjectIds());
        return _coverage;
    }
    _list->setBottomPadding(_chooser.division() == DivisionType::custom ? roomForAddButton : 16);
    _list->setAccessibleName(divisionName(_chooser.division(), _app.l10n()));
    // The rows go in even when there are none, so the hidden list does not keep those of the
    // previous choice.
    _list->setPassages(passages);
    if (passages.isEmpty()) {
        fillEmptyState();
        return _empty;
    }
    return _list;
}

void ChooseScreen::fillRecent() {
    RecentRecordingsView::Content content{
        .rows = _chooser.shownRecentRecordings(),
        .showProjectName = _app.state.collections().isViewingCollection(),
        .isSearching = !_chooser.searchText().isEmpty(),
    };
    if (_chooser.allowsCorrections()) {
        content.onActions = [this](const RecentRecording& row) { showActions(row.pericope); };
    }
    _recent->setContent(std::move(content));
}

void ChooseScreen::fillEmptyState() {
    const AppLocalizations& l10n = _app.l10n();
    // The add button floats over the end of the body; the texts stay clear of it.
    _empty->setBottomRoom(_chooser.managesCustomPassages() ? roomForAddButton : 0);
    // Asks for all custom passages, not for those shown. With none stored, the text is about the
    // empty division; with three stored and a search that matches none of them, the last branch
    // says that nothing was found.
    if (_chooser.division() == DivisionType::custom &&
        _chooser.catalog().passagesOf(DivisionType::custom).isEmpty()) {
        _empty->set({.icon = Icon::BookmarkAddOutlined,
                     .title = l10n.noCustomPassages(),
                     .message = l10n.customDescription()});
    } else if (_app.state.collections().isViewingCollection() && _chooser.searchText().isEmpty()) {
        _empty->set({.icon = Icon::MicOffOutlined,
                     .title = l10n.collectionNoRecordings(),
                     .color = colors::outline});
    } else {
        _empty->set(
            {.icon = Icon::SearchOff, .title = l10n.noPassagesFound(), .color = colors::outline});
    }
}

// A custom passage is handed on by its id, to be edited or removed. Any other is handed on whole,
// to have its name or reference corrected.
void ChooseScreen::showActions(const Pericope& pericope) {
    if (_chooser.division() == DivisionType::custom) {
        _actions.showCustomPassageActions(pericope.id);
    } else {
        _actions.showCorrections(pericope);
    }
}

void ChooseScreen::keepFocusAcrossOrganizing(bool hadFocus) {
    const bool organizing = _chooser.isOrganizing();
    // The exchange runs first in every case, so the mode is recorded even when the focus was
    // elsewhere. The focus moves only if the mode has changed since the last recorded one and the
    // keyboard was in one of the two widgets.
    if (std::exchange(_wasOrganizing, organizing) == organizing || !hadFocus) {
        return;
    }
    organizing ? _organizer->focusDone() : _search->focusOrganizeButton();
}

// The scroll is queued with the list as its context, so it is dropped should the list be destroyed
// before the event loop gets to it.
void ChooseScreen::revealSelection() {
    _chooser.expandBookOfSelection();
    // The list has its rows and its size only once this refresh and the layout have run.
    QTimer::singleShot(0, _list, &PassageList::scrollToSelection);
}

} // namespace orvel
