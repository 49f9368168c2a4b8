/*
 * Shows a project's recorded passages for a chosen division on one page and the assistant's
 * summary on another, or a single page where tabs do not apply. Controller signals, changes of app
 * state and a tap on a tab lead to refresh(), which works out from the current state which page,
 * actions and summary box are visible. The passages take their own path through
 * loadCoveragePassages(), a coroutine numbered by _coverageLoad so that only the latest load fills
 * the list. Texts come through retranslate(), which also reloads the passages and ends in
 * refresh().
 */
#include "screens/progress/progress_summary_screen.h"

#include "l10n/display_text.h"
#include "models/formats/time_format.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist_reports/progress_scan.h"
#include "services/assist_reports/progress_workbooks.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/passages/division_passage_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/text.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/branding/logo.h"
#include "views/brief/brief_unlock_card.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/coverage/passage_coverage_view.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pills.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <numeric>

namespace orvel {
namespace {

/// The divisions that the coverage tab offers, in the order of its segments.
constexpr DivisionType coverageDivisions[] = {DivisionType::fia, DivisionType::bsb,
                                              DivisionType::chapter, DivisionType::ewe};

// Guards segmentOf(), which has a real segment only for the divisions in the array.
bool isCoverageDivision(DivisionType division) {
    return std::ranges::find(coverageDivisions, division) != std::end(coverageDivisions);
}

// The place in coverageDivisions is the segment's index: fia gives 0, chapter gives 2. A division
// outside the array would give 4, one past the last segment, so callers pass only divisions that
// the tab offers.
int segmentOf(DivisionType division) {
    return static_cast<int>(std::ranges::find(coverageDivisions, division) -
                            std::begin(coverageDivisions));
}

/// The name of a division's segment, and of the list of its passages, as a reader hears them.
QString coverageDivisionName(DivisionType division, const AppLocalizations& l10n) {
    switch (division) {
    case DivisionType::fia:
        return l10n.divisionFia();
    case DivisionType::bsb:
        return l10n.divisionBsb();
    case DivisionType::ewe:
        return l10n.divisionEwe();
    // Chapter takes this branch, and so would a division that the tab does not offer.
    default:
        return l10n.chapterLabel();
    }
}

// Opens the tab on the division the user already works in when it has a segment, and otherwise on
// the last structural one.
DivisionType defaultCoverageDivision(const SelectionStore& selection) {
    const DivisionType current = selection.divisionType();
    return isCoverageDivision(current) ? current : selection.lastStructuralDivision();
}

/// Fewer flags than this fill more than a screen, however long each is.
constexpr int fewestFlagsListed = 8;

/// The summary's flags, of which a reply of thousands makes rows only as they come into view.
class FlagRows final : public ListedColumn {
public:
    // The base class is built before _flags and _order, so its row count is worked out from the
    // argument. The first list() waits until _order holds the places, for three flags 0, 1 and 2.
    explicit FlagRows(const QStringList& flags)
        : ListedColumn([this] { list(); }, {.spacing = 8}, From::start, perListingOf(flags)),
          _flags(flags) {
        // Two flags may read the same: a row is known by its place.
        _order.resize(flags.size());
        std::iota(_order.begin(), _order.end(), 0);
        list();
    }

private:
    // Static, since it runs while the base class is still being constructed and no member may be
    // read. Flags of 40 and 60 characters pass on a total of 100 with a count of 2, so that long
    // flags can weigh differently from short ones.
    [[nodiscard]] static int perListingOf(const QStringList& flags) {
        qsizetype characters = 0;
        for (const QString& flag : flags) {
            characters += flag.size();
        }
        return rowsListedForCharacters(characters, flags.size(), fewestFlagsListed);
    }

    // The update callback is empty because the flags of one FlagRows never change: addSummary()
    // makes a new one at each redraw.
    void list() {
        syncListed(
            _order, [](qsizetype index) { return QString::number(index); },
            [this](qsizetype index) { return flagRow(_flags.at(index)); },
            [](QWidget&, qsizetype) {});
    }

    // The summary is the assistant's text: a direction override in it would turn the words around.
    [[nodiscard]] static QWidget* flagRow(const QString& flag) {
        return boxed(row({.spacing = 8, .align = Align::Start},
                         {iconView(Icon::FlagOutlined, 18, colors::tertiary),
                          expanded(new Label({.text = withoutDirectionalFormatting(flag),
                                              .style = type::bodyMedium}))}));
    }

    QStringList _flags;
    QList<qsizetype> _order;
};

// The topics that redraw the screen. A change of active project is also followed separately in
// listenToServices(), because it needs new data and not just a redraw.
constexpr Topics summaryTopics = Topic::takes | Topic::projects | Topic::activeProject |
                                 Topic::assist | Topic::settings | Topic::identities;

} // namespace

void ProgressSummaryScreen::push(const ProgressContext& app) {
    app.ui.pages.push(new ProgressSummaryScreen(app));
}

// The members are initialised in the order of the header, not of this list. _coverageDivision is
// declared before _coveragePage, so createCoverageTab() can read it. The create functions also
// assign widget pointers declared further down; those must have no default initialiser, which
// would run afterwards and overwrite the pointer. The context is kept by reference and must
// outlive the screen.
ProgressSummaryScreen::ProgressSummaryScreen(const ProgressContext& app)
    : Page(app.ui),
      _app(app),
      _controller(new ProgressSummaryController(app.state, app.clock, app.makeAssistant, this)),
      _workbooks(
          new ProgressWorkbooks(app.state, app.clock, app.makeWorkbooks(), app.fileDelivery, this)),
      _coverageDivision(defaultCoverageDivision(app.state.selection())),
      _more(
          appBar().addAction({.icon = Icon::MoreVert, .onTap = [this] { showCoverageActions(); }})),
      _copy(appBar().addAction({.icon = Icon::ContentCopy, .onTap = [this] { copySummary(); }})),
      _regenerate(
          appBar().addAction({.icon = Icon::Refresh, .onTap = [this] { _controller->refresh(); }})),
      _tabs(new TabBar({.onPrimary = true,
                        .unchosenOnPrimary = 0.5,
                        .wholeTabIndicator = true,
                        .onChanged = [this](int index) { chooseTab(index); }})),
      _coveragePage(createCoverageTab()),
      _summaryPage(createSummaryTab()) {
    setObjectName(u"progressSummaryScreen"_s);
    _tabBand = new Surface({.color = colors::primary});
    _tabBand->setLayout(column({_tabs}));
    body().add(_tabBand);
    // Both pages are added as expanding children, and refresh() shows exactly one of them, which
    // then has the space below the tab band.
    body().add(expanded(_coveragePage));
    body().add(expanded(_summaryPage));

    // The signals are connected before start(), so a change that the controller reports while
    // starting is not missed.
    listenToServices();
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) { retranslate(l10n); });
    _controller->start();
}

void ProgressSummaryScreen::listenToServices() {
    connect(_controller, &ProgressSummaryController::changed, this,
            &ProgressSummaryScreen::refresh);
    connect(_controller, &ProgressSummaryController::failedOverSummary, this,
            [this] { snack(_app.l10n().progressUnreachableCached()); });
    // Keeps a second export from being started from the menu while one runs. refreshActions() sets
    // only the button's visibility, which is a separate matter from this.
    connect(_workbooks, &ProgressWorkbooks::exportingChanged, this,
            [this](bool exporting) { _more->setAvailable(!exporting); });
    connect(_workbooks, &ProgressWorkbooks::finished, this, [this](WorkbookOutcome outcome) {
        snack(outcome == WorkbookOutcome::delivered ? _app.l10n().collectionShareDataExported()
                                                    : _app.l10n().exportFailed());
    });
    onStateChange(_app, this, summaryTopics, [this] { refresh(); });
    // The summary and the passages both belong to the active project, so a switch starts the
    // controller again and reloads the list. The new load also overtakes one still running for the
    // previous project.
    onStateChange(_app, this, Topic::activeProject, [this] {
        _controller->start();
        launch(loadCoveragePassages());
    });
}

void ProgressSummaryScreen::retranslate(const AppLocalizations& l10n) {
    appBar().setTitle(l10n.briefProjectProgressButton(), Icon::AutoGraph);
    _more->setTooltip(l10n.moreActions());
    _copy->setTooltip(l10n.copyButton());
    _regenerate->setTooltip(l10n.assistRegenerate());
    _tabs->setChoices({{.text = l10n.progressCoverageTab(), .icon = Icon::DonutLarge},
                       {.text = l10n.progressSummaryTab(), .icon = Icon::AutoAwesome}});
    // The order must match coverageDivisions, since a segment is turned into a division by its
    // index alone. Moving an icon here without moving the array's entry would load another
    // division than the one shown.
    _divisions->setChoices(
        {{.icon = Icon::Hearing, .tooltip = coverageDivisionName(DivisionType::fia, l10n)},
         {.icon = Icon::MenuBook, .tooltip = coverageDivisionName(DivisionType::bsb, l10n)},
         {.icon = Icon::FormatListNumbered,
          .tooltip = l10n.divisionChapter(),
          .accessibleName = coverageDivisionName(DivisionType::chapter, l10n)},
         {.icon = Icon::Public, .tooltip = coverageDivisionName(DivisionType::ewe, l10n)}});
    // The segments show only icons: a reader hears them as the choices of the tab they head.
    _divisions->setAccessibleName(l10n.progressCoverageTab());
    _coverage->setEmptyMessage(l10n.progressNoRecordings());
    // A running wait gets new labels in place. Making a new indicator would begin its count again.
    if (_wait) {
        _wait->setLabels(l10n.assistGenerating(), l10n.assistStillWorking(), l10n.aiWaitCancel());
    }
    // The card takes its message when it is made, so a change of language replaces it. An earlier
    // dismissal holds, because _unlockDismissed belongs to the screen and not to the card.
    createUnlockCard();
    // Passage titles are in the interface language.
    launch(loadCoveragePassages());
    // Comes after createUnlockCard(), because the new card's visibility is decided in
    // showSummary().
    refresh();
}

bool ProgressSummaryScreen::isScripture() const {
    return _app.state.projects().activeProjectType() == ProjectType::ancient;
}

QWidget* ProgressSummaryScreen::createCoverageTab() {
    _divisions = new SegmentedButton(
        {.selected = segmentOf(_coverageDivision),
         .showsCheck = false,
         .onChanged = [this](int segment) { selectCoverageDivision(coverageDivisions[segment]); }});
    _divisions->setObjectName(u"progressDivisions"_s);
    // The spinner and the list share one place: loadCoveragePassages() shows the one and hides the
    // other. The list starts hidden because it has no passages yet.
    _coverageSpinner = boxed(centered(new ProgressRing));
    _coverage =
        new PassageCoverageView(_app, [this](const Pericope& passage) { openPassage(passage); });
    auto* page = new QWidget;
    page->setLayout(
        column({column({.padding = {16, 12, 16, 4}, .align = Align::Center}, {_divisions}),
                expanded(_coverageSpinner), expanded(_coverage)}));
    _coverage->hide();
    return page;
}

QWidget* ProgressSummaryScreen::createSummaryTab() {
    auto* scroll = new ScrollColumn({.padding = 16, .maxWidth = readingWidth});
    _summaryContent = &scroll->content();
    _summaryScroll = scroll;
    _unlockBox = column({.padding = {16, 16, 16, 0}, .maxWidth = readingWidth}, {});
    auto* page = new QWidget;
    // An empty holder, which showWait() fills with a new indicator for each wait and clears
    // afterwards.
    _waitLine = centered(nullptr);
    _waitBox = boxed(_waitLine);
    _message = new Label({.align = TextAlign::Center});
    _failure =
        new Label({.style = type::bodyLarge.colored(colors::error), .align = TextAlign::Center});
    _messageBox =
        boxed(centered(column({.padding = 32, .maxWidth = readingWidth}, {_message, _failure})));
    // The wait, the message and the scrolling summary are three expanding boxes for the same
    // space. showSummary() keeps exactly one visible, while the unlock card above them comes and
    // goes independently.
    page->setLayout(
        column({_unlockBox, expanded(_waitBox), expanded(_messageBox), expanded(scroll)}));
    return page;
}

void ProgressSummaryScreen::createUnlockCard() {
    _unlockBox->clear();
    _unlock = new BriefUnlockCard({.message = _app.l10n().briefUnlockProgressTitle(),
                                   .onQuickStart = [this] { _app.navigator.showBriefQuickStart(); },
                                   .onDismiss =
                                       [this] {
                                           // The card is only hidden by the refresh, not removed,
                                           // since its own callback is still running. The
                                           // dismissal lasts as long as this screen and is not
                                           // stored here.
                                           _unlockDismissed = true;
                                           refresh();
                                       }});
    _unlockBox->add(_unlock);
}

void ProgressSummaryScreen::chooseTab(int index) {
    // Choosing the current tab again changes nothing. The check also ends the round trip should
    // setSelected() in refresh() report the choice back.
    if (index != _tabIndex) {
        _tabIndex = index;
        refresh();
    }
}

bool ProgressSummaryScreen::offersSummary() const {
    // A stricter question than the one hasTabs() asks: the Summary tab can be there for a kept
    // summary while the copy and regenerate actions are not offered.
    return _app.state.assist().assistConfigured();
}

bool ProgressSummaryScreen::hasTabs() const {
    // Where the assistant is switched off, the Summary tab still shows the summary kept from
    // before; an install without the assistant's backend shows nothing of it.
    return isScripture() && _app.state.assist().isBackendConfigured();
}

bool ProgressSummaryScreen::showsCoverage() const {
    // Without tabs a scripture project shows its coverage whatever _tabIndex says, so an index
    // left at summaryTab cannot strand the user on a page with no way back. A project of another
    // type gets the summary even though _tabIndex starts at coverageTab.
    return isScripture() && (_tabIndex == coverageTab || !hasTabs());
}

// Safe to call at any time and as often as needed, because it only derives the view from state.
// The summary is brought up to date even while the coverage page is in front, so changing tabs has
// nothing left to load.
void ProgressSummaryScreen::refresh() {
    const bool onCoverage = showsCoverage();
    _tabBand->setVisible(hasTabs());
    _tabs->setSelected(_tabIndex);
    _coveragePage->setVisible(onCoverage);
    _summaryPage->setVisible(!onCoverage);
    refreshActions();
    showSummary();
}

void ProgressSummaryScreen::refreshActions() {
    const bool onCoverage = showsCoverage();
    // Without the assistant there is nothing to ask again, and nothing is offered of it.
    const bool onSummary = !onCoverage && offersSummary();
    // The menu holds only exports, so it is left out when the project has no takes to export.
    _more->setVisible(onCoverage && _controller->projectHasTakes());
    // A summary being made again stays under the wait, and can still be copied.
    _copy->setVisible(onSummary && _controller->summary().has_value());
    // Stays visible but disabled during a request, so the action neither jumps away nor starts a
    // second request.
    _regenerate->setVisible(onSummary);
    _regenerate->setEnabled(!_controller->isLoading());
}

void ProgressSummaryScreen::showSummary() {
    if (_unlock) {
        const AssistStore& assist = _app.state.assist();
        _unlock->setVisible(!_unlockDismissed &&
                            shouldShowBriefUnlock(assist, assist.isBackendConfigured()));
    }
    const bool loading = _controller->isLoading();
    const auto& summary = _controller->summary();
    const bool failed = _controller->failure() != SummaryFailure::none;
    // Called before the box is shown, so that the wait's indicator is in place when the box
    // appears.
    showWait(loading);
    // While loading this passes false even if the last request failed. That resets _failureHeard,
    // so a retry that fails in the same way is announced again.
    showFailure(!loading && failed);
    // The three conditions exclude each other and cover every case. Loading shows the wait; a
    // failure, or no summary, shows the message; a summary without a failure shows the scroll.
    _waitBox->setVisible(loading);
    _messageBox->setVisible(!loading && (failed || !summary));
    _summaryScroll->setVisible(!loading && !failed && summary);
    // The old contents stay untouched in the hidden scroll during a wait and are rebuilt when it
    // ends.
    if (loading) {
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    // Cleared in each case once nothing is loading, so a project without a summary does not keep
    // the previous one's widgets.
    _summaryContent->clear();
    if (summary && !failed) {
        addSummary(*_summaryContent, *summary);
    } else if (!failed) {
        // Passages without a summary point to the assistant as the reason; with a count of zero
        // there is nothing to summarise. After a failure neither text is needed, as showFailure()
        // has filled _failure.
        _message->setText(_controller->passageCount() > 0 ? l10n.briefAssistantUnavailable()
                                                          : l10n.progressNoRecordings());
        _message->setTextStyle(type::bodyLarge.muted());
    }
}

// The failure and the neutral message share one box, and exactly one of them shows. Passing false
// also arms the announcement for the next failure.
void ProgressSummaryScreen::showFailure(bool failed) {
    _message->setVisible(!failed);
    if (!failed) {
        _failureHeard = false;
        _failure->hide();
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    // A wait that the user ended is told apart from the other failures, which share one text.
    const QString text = _controller->failure() == SummaryFailure::cancelled
                             ? l10n.assistCancelled()
                             : l10n.briefAssistantUnreachable();
    _failure->setText(text);
    // A reader hears how the wait ended, once: a redraw for another reason shows the same failure.
    makeAlertHeardOnce(*_failure, text, !std::exchange(_failureHeard, true));
    _failure->show();
}

void ProgressSummaryScreen::showWait(bool loading) {
    // The wait counts from when it began, whatever changes meanwhile.
    if (loading == (_wait != nullptr)) {
        return;
    }
    // The indicator leaves the layout before the pointer is dropped. _wait doubles as the record
    // of whether a wait is showing: retranslate() uses it only when it is not null, and the check
    // above compares it with the new state.
    _waitLine->clear();
    _wait = nullptr;
    if (!loading) {
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    _wait = new AiWaitIndicator(_app.ui, _app.clock,
                                {.indicator = new PulsingFade(orvelLogo(22)),
                                 .label = l10n.assistGenerating(),
                                 .slowLabel = l10n.assistStillWorking(),
                                 .cancelLabel = l10n.aiWaitCancel(),
                                 .onCancel = [this] { _controller->cancel(); },
                                 .gap = 10,
                                 .clockCheck = _app.waitClockCheck});
    _waitLine->add(_wait);
}

void ProgressSummaryScreen::addSummary(FlexLayout& content,
                                       const ProgressSummaryCacheEntry& summary) {
    const AppLocalizations& l10n = _app.l10n();
    // Without a known time the whole header is left out, and with it the tags for an outdated
    // summary and for its language.
    if (summary.checkedAt != unknownTimestamp) {
        content.add(checkedHeader(summary));
        content.add(gap(16));
    }
    // The summary is the assistant's text: a direction override in it would turn the words around.
    if (!summary.narrative.isEmpty()) {
        content.add(new Label(
            {.text = withoutDirectionalFormatting(summary.narrative), .style = type::bodyLarge}));
    }
    if (summary.flags.isEmpty()) {
        return;
    }
    // The flags come last and bring their own heading, so a summary without flags ends after the
    // narrative with no empty section.
    content.add(gap(24));
    content.add(new Label({.text = l10n.progressFlagsHeader(), .style = type::labelLarge}));
    content.add(gap(8));
    content.add(new FlagRows(summary.flags));
}

// The age is worked out from the clock when the header is built, so it moves on only at the next
// redraw. The text expands and pushes the tags to the end of the line.
QWidget* ProgressSummaryScreen::checkedHeader(const ProgressSummaryCacheEntry& summary) const {
    const AppLocalizations& l10n = _app.l10n();
    FlexLayout* line = row({.spacing = 8}, {});
    line->add(expanded(
        row({.spacing = 6},
            {iconView(Icon::Schedule, 16, colors::outline),
             expanded(new Label(
                 {.text = formatProgressLastChecked(summary.checkedAt, _app.clock.now(), l10n),
                  .style = type::bodySmall.colored(colors::outline)}))})));
    if (_controller->isOutOfDate()) {
        auto* tag = new Tag({.text = l10n.progressOutOfDate(),
                             .color = colors::onTertiaryContainer,
                             .fill = colors::tertiaryContainer,
                             .padding = {8, 2},
                             .radius = 12});
        tag->setObjectName(u"progressOutOfDate"_s);
        line->add(tag);
    }
    // The summary keeps the language it was written in when the interface changes. A summary in
    // "fr" under an "en" interface gets a tag, one in "en" gets none, and neither does one whose
    // language is empty.
    const QString& uiLanguage = _app.state.settings().uiLanguage();
    if (!summary.language.isEmpty() && summary.language != uiLanguage) {
        auto* tag = new Tag({.text = contentLanguageEndonym(summary.language),
                             .icon = Icon::Language,
                             .color = colors::onSecondaryContainer,
                             .fill = colors::secondaryContainer,
                             .iconSize = 12,
                             .padding = {8, 2},
                             .radius = 12});
        tag->setObjectName(u"progressSummaryLanguage"_s);
        line->add(tag);
    }
    return boxed(line);
}

void ProgressSummaryScreen::copySummary() {
    // Looked up again at the tap, as the button reflects only the last refresh. A summary that is
    // being remade can still be copied, since this does not ask whether a request is running.
    if (const auto& summary = _controller->summary()) {
        copyToClipboard(
            _app.ui, progressSummaryPlainText({summary->narrative, summary->flags}, _app.l10n()));
    }
}

void ProgressSummaryScreen::showCoverageActions() {
    const AppLocalizations& l10n = _app.l10n();
    // The delivery view is looked up inside each action, when the export starts, and not when the
    // sheet opens.
    launch(showActionSheet(
        _app.ui, this,
        {{.icon = Icon::TableChart,
          .label = l10n.progressExportData(),
          .action = [this] { launch(_workbooks->exportPassages(deliveryViewFor(_app.ui, this))); }},
         {.icon = Icon::Summarize, .label = l10n.progressExportChapterData(), .action = [this] {
              launch(_workbooks->exportChapters(deliveryViewFor(_app.ui, this)));
          }}}));
}

void ProgressSummaryScreen::selectCoverageDivision(DivisionType division) {
    // Choosing the same division again would only hide a finished list behind the spinner.
    if (division == _coverageDivision) {
        return;
    }
    // Set before the load, which takes its own copy of the division as it starts.
    _coverageDivision = division;
    launch(loadCoveragePassages());
}

QCoro::Task<> ProgressSummaryScreen::loadCoveragePassages() {
    // The number is this load's ticket. If load 1 waits for fia and the user picks bsb, load 2
    // raises the counter; when load 1 resumes, 1 is not 2, and it leaves without touching the list
    // or the spinner, which now belong to load 2.
    const int load = ++_coverageLoad;
    // The division and project are copied before the wait, so that the passages, the list's name
    // and the project id all describe the same request.
    const DivisionType division = _coverageDivision;
    const QString projectId = _app.state.projects().activeProjectId();
    _divisions->setSelected(segmentOf(division));
    _coverage->hide();
    _coverageSpinner->show();
    // Stays empty for a project that is not scripture. Such a call does not wait, but it has
    // raised the counter, so a load still running for a scripture project cannot fill the list
    // afterwards.
    QList<Pericope> passages;
    if (isScripture()) {
        passages = co_await guarded(
            this, _app.divisionPassages.load(division, _app.state.settings().uiLanguage()));
        // A load that a later one overtook is dropped: the user has meanwhile chosen another
        // division, project or language, whose list may well have been ready sooner.
        if (load != _coverageLoad) {
            co_return;
        }
    }
    _coverage->setPassages(passages, {projectId});
    _coverage->setListName(coverageDivisionName(division, _app.l10n()));
    _coverageSpinner->hide();
    _coverage->show();
}

void ProgressSummaryScreen::openPassage(const Pericope& passage) {
    // The passage is a reference handed over by the list on this screen, so it is used before the
    // screen is dismissed.
    _app.navigator.openPassage(passage);
    dismiss();
}

void ProgressSummaryScreen::snack(const QString& text) {
    // Earlier messages are cleared first, so the latest outcome does not wait behind them.
    _app.ui.snackBars.clear();
    _app.ui.snackBars.show(text);
}

} // namespace orvel
