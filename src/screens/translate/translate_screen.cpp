/*
 * Shows the takes of the selected passage or, in the same column, a recorder with a reference
 * player. State changes come in through subscriptions: one runs refresh(), which decides what is
 * visible, another runs showReferences(), which works out what is offered for listening. The
 * recorder is driven by the signals of RecorderHosting: `opened` builds its widgets, `closed` lets
 * them go, and `_panel` and `_recorderView` are null outside that span. Imports report back
 * through signals too. At the start a coroutine waits for the loading, asks about takes left over
 * and then tidies the sessions.
 */
#include "screens/translate/translate_screen.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/recorder_reference_layout.h"
#include "screens/translate/reference_selector.h"
#include "screens/translate/take_list_view.h"
#include "screens/translate/take_sheets.h"
#include "screens/translate/translate_context.h"
#include "services/readers/bible/bible_service.h"
#include "services/translate/take_permissions.h"
#include "utils/async.h"
#include "views/context/navigator.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/images/image_crop_screen.h"
#include "views/images/media_source_sheet.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/no_passage_selected.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/recorder/recording_panel.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/speech/playback_notices.h"

#include <QApplication>
#include <QScopeGuard>

namespace orvel {

namespace {

constexpr std::chrono::seconds markerOfferDuration{10};
/// How much of a note shows above or beside the recorder before it scrolls.
constexpr int portraitNoteTextHeight = 96;
constexpr int landscapeNoteTextHeight = 140;

// There is no default case, so a compiler that checks enum switches can point out a notice added
// later. `failed` leaves the switch and shares the general text at the end with a value that
// matches no case.
QString messageFor(ImportNotice notice, const AppLocalizations& l10n) {
    switch (notice) {
    case ImportNotice::notOnDevice:
        return l10n.importFileNotOnDevice();
    case ImportNotice::noMarkersFound:
        return l10n.noMarkersFound();
    case ImportNotice::imageAdded:
        return l10n.imageReferenceAdded();
    case ImportNotice::failed:
        break;
    }
    return l10n.importFailed();
}

} // namespace

// Members are initialised in the order of the header: `_filing` has to come before `_recorder` and
// `_imports`, which are given it, and `_noPassage` and `_list` before `_views`. The refresher is
// declared last, as its callback uses the widgets and `_panel`.
TranslateScreen::TranslateScreen(const TranslateContext& app)
    : _app(app),
      _filing(app.state, app.recording),
      _recorder(app.state, app.recording, _filing),
      _imports(app.state, app.recording, app.fileDialogs, _filing, app.images),
      _showAll(new IconButton({.onTap =
                                   [&settings = app.state.settings()] {
                                       // Only the setting is written here. The icon, its fading
                                       // and its tooltip follow when Topic::settings runs
                                       // refresh().
                                       settings.setShowInclusiveRecordings(
                                           !settings.showInclusiveRecordings());
                                   }})),
      _noPassage(new NoPassageSelected(app, Icon::Mic)),
      _list(new TakeListView(app, {.onRecord = [this] { _recorder.openNewTake(); },
                                   .onAddMedia = [this] { showMediaSheet(); },
                                   .card = cardActions()})),
      _views(column({expanded(_noPassage), expanded(_list)})),
      _references(app.state, app.referenceReaders),
      _refresher(app, this,
                 Topic::selection | Topic::activeProject | Topic::collections | Topic::settings,
                 [this] { refresh(); }) {
    setLayout(_views);
    addHeaderAction(_showAll);
    connectRecorder();
    connectImports();
    connect(this, &StageTab::left, _list, &TakeListView::pausePlayback);
    // A new visit may offer the terms again. Within one visit the flag keeps the many runs of
    // showReferences() from asking twice.
    connect(this, &StageTab::left, this, [this] { _endUserTermsOffered = false; });
    connect(this, &StageTab::entered, this, [this] { _references.reloadReferenceServices(); });
    connect(&_references, &TranslateReferences::contentChanged, this,
            &TranslateScreen::showReferences);
    // The settings count because they hold the current tab: a switch to this one runs
    // showReferences(), which may then offer the terms. With no recorder open the call ends at
    // once.
    onStateChange(app, this,
                  Topic::referenceAudio | Topic::takes | Topic::selection | Topic::activeProject |
                      Topic::settings,
                  [this] { showReferences(); });
    // Another tab may ask for any take's texts: they may be changed only where its card would.
    app.navigator.setVerseTextOpener(this, [this](const VerseTextRequest& request) {
        // The standing is read at each request, since it may have changed since the last one. The
        // last argument below is a negation: true, for reading only, when the take's details may
        // not be edited.
        const TakeStanding standing = takeStandingOf(_app.state, request.take);
        showSectionTexts(_app, request.take, request.section,
                         !takePermissionsFor(standing).editDetails);
    });
    // Comes last because the coroutine starts running inside this call, up to its first wait.
    launch(offerPendingTake());
}

// With no recorder open the pointer is null and the delete does nothing. Otherwise the view takes
// itself out of its parent's children as it goes, so the base class does not delete it a second
// time.
TranslateScreen::~TranslateScreen() {
    // It calls the members, which go before the child widgets do.
    delete _recorderView;
}

// Called while `_list` is still being built, so it may only put callbacks together and must not
// touch the widgets.
TakeCardActions TranslateScreen::cardActions() {
    return {.editAudio = [this](const TranslationRecording& take) { _recorder.openEditor(take); },
            .importMarkers =
                [this](const TranslationRecording& take) {
                    launch(_imports.importSectionMarkers(take.id));
                }};
}

// Taps only call `_recorder`. The widgets are built and let go when its signals come back, so a
// request that opens no session leaves the list in place.
void TranslateScreen::connectRecorder() {
    connect(&_recorder, &RecorderHosting::opened, this, &TranslateScreen::showRecorder);
    connect(&_recorder, &RecorderHosting::closed, this, &TranslateScreen::removeRecorder);
    connect(&_recorder, &RecorderHosting::takeAdded, _list, &TakeListView::scrollToEnd);
    connect(&_recorder, &RecorderHosting::undoOffered, this, &TranslateScreen::offerUndo);
    connect(&_recorder, &RecorderHosting::undoWithdrawn, this,
            [this] { _app.ui.snackBars.clear(); });
    // The offer outlasts a change of tab, and with the recorder open there is no way back to it.
    connect(&_recorder, &RecorderHosting::reopening, this,
            [this] { _app.navigator.showTab(tabIndex::translate); });
    connect(&_recorder, &RecorderHosting::undoDeferred, this,
            [this] { _app.ui.snackBars.show(_app.l10n().discardedTakeGone()); });
    connect(&_recorder, &RecorderHosting::undoLost, this,
            [this] { _app.ui.snackBars.show(_app.l10n().discardedTakeNotKept()); });
    // An open panel gets the new terms in place. Without one there is nothing to do, as the next
    // panel starts from fresh options.
    onStateChange(_app, this, Topic::keyTerms | Topic::projects, [this] {
        if (_panel) {
            _panel->setTermOptions(_recorder.termOptions());
        }
    });
}

void TranslateScreen::connectImports() {
    connect(&_imports, &PassageImports::importingChanged, this, &TranslateScreen::showBusy);
    connect(&_imports, &PassageImports::audioImported, this, &TranslateScreen::offerMarkers);
    // The same signal also runs offerMarkers(). Qt calls the slots in the order of connection, so
    // the offer is put up before the list scrolls.
    connect(&_imports, &PassageImports::audioImported, _list, &TakeListView::scrollToEnd);
    connect(&_imports, &PassageImports::noticed, this, [this](ImportNotice notice) {
        _app.ui.snackBars.show(messageFor(notice, _app.l10n()));
    });
    connect(&_imports, &PassageImports::conversionFailed, this, [this](std::exception_ptr error) {
        presentImportFailure(_app.ui, this, error, _app.l10n().importFailed());
    });
    connect(&_imports, &PassageImports::markersImported, this,
            [this](int count) { _app.ui.snackBars.show(_app.l10n().markersImported(count)); });
}

// Works everything out from the state and `_panel`, so it can run at any time, but `_panel` has to
// be set or cleared before the call. With a panel, both views are hidden and the header goes.
// Without one, exactly one view shows: the list if a passage is selected, otherwise the hint.
void TranslateScreen::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const bool hasPassage = _app.state.selection().selectedPericope().has_value();
    const bool showsAll = _app.state.settings().showInclusiveRecordings();
    _showAll->setIcon(showsAll ? Icon::Layers : Icon::LayersClear);
    _showAll->setColor(faded(colors::onPrimary, showsAll ? 1 : 0.5));
    _showAll->setTooltip(showsAll ? l10n.showingAllPassages() : l10n.showingThisOnly());
    setShown(*_showAll, hasPassage);
    _noPassage->setMessage(_app.state.collections().isViewingCollection()
                               ? l10n.collectionChoosePassageHint()
                               : l10n.choosePassageFirstHint());
    _noPassage->setVisible(!_panel && !hasPassage);
    _list->setVisible(!_panel && hasPassage);
    setHeader(_panel ? TabHeader::none : TabHeader::full);
}

// Imports and the recovery share one busy sign, which goes only when both are over: an import that
// ends during the recovery leaves it on.
void TranslateScreen::showBusy() {
    _list->setBusy(_imports.isImporting() || _recovering);
    // Until the recovery has given up the marker, a new session could not survive a crash.
    _list->setRecordEnabled(!_recovering);
}

void TranslateScreen::showRecorder() {
    _list->pausePlayback();
    const RecorderOptions options = _recorder.options();
    RecorderHost host = withTermSheets(_recorder.host(), _app, options);
    // The old callback is moved into the capture before the new one is assigned, so the wrapper
    // does not call itself. The check of `_recorderView` covers a call that comes before the
    // layout exists or after removeRecorder() has let go of it.
    host.onMicActiveChanged = [this, follow = std::move(host.onMicActiveChanged)](bool active) {
        if (_recorderView) {
            _recorderView->lock().setLocked(active);
        }
        if (follow) {
            follow(active);
        }
    };
    _panel = new RecordingPanel(_app.recorder, options, std::move(host));
    // A choice goes to the store only. The player changes when Topic::referenceAudio brings it
    // back through showReferences().
    auto* selector = new ReferenceSelector([this](const ReferenceAudio& reference) {
        _app.state.referenceAudio().setActiveReferenceAudio(reference);
    });
    _recorderView = new RecorderReferenceLayout(_panel, selector);
    // A turn changes the text height and whether the player fills its place, and both are worked
    // out anew on the way through showReferences().
    connect(_recorderView, &RecorderReferenceLayout::orientationChanged, this,
            &TranslateScreen::showReferences);
    // The list goes first: laid out once more without the bars that the recorder hides, it would
    // lose its place.
    refresh();
    _views->add(expanded(_recorderView));
    showReferences();
}

// The pointers are cleared before refresh(), which would otherwise still see a panel and keep the
// list hidden. A late callback then finds no `_recorderView` while the old one waits for its
// deletion.
void TranslateScreen::removeRecorder() {
    _referencePlayer = nullptr;
    _panel = nullptr;
    bool heldFocus = false;
    if (RecorderReferenceLayout* view = std::exchange(_recorderView, nullptr)) {
        // Asked before hide(), because Qt moves the focus out of a widget that is being hidden.
        heldFocus = view->isAncestorOf(QApplication::focusWidget());
        view->hide();
        // The closing may have begun in a handler of a widget inside this view, which must still
        // exist when that handler returns. The event loop deletes it afterwards.
        view->deleteLater();
    }
    refresh();
    // The keyboard goes on from where the take began, not from the top of the window; after a
    // discard it waits on the undo first, which would otherwise come after every other control.
    if (heldFocus) {
        _list->focusRecordButton();
        // offerUndo() sets the flag, so for the undo to get the focus, `undoOffered` has to arrive
        // before `closed`.
        if (_closesForUndo) {
            _app.ui.snackBars.focusAction();
        }
    }
    // Cleared whether or not the focus was inside, or a later close without a discard would look
    // for an undo that is no longer on offer.
    _closesForUndo = false;
}

void TranslateScreen::showReferences() {
    if (!_recorderView) {
        return;
    }
    const QList<ReferenceAudio> offered =
        _references.compose(_recorder.editedTakeId(), _app.l10n());
    const std::optional<ReferenceAudio> chosen =
        _app.state.referenceAudio().selectedReferenceAudio();
    _recorderView->selector().setReferences(offered, chosen);
    // A single reference leaves nothing to choose: with none or one on offer the selector is
    // hidden, from two on it shows.
    _recorderView->setSelectorShown(offered.size() >= 2);
    const auto passage = _app.state.selection().selectedPericope();
    // State changes reach this screen while another tab is in front, so the terms wait until this
    // tab is the current one.
    if (_app.state.settings().currentTabIndex() == tabIndex::translate && passage) {
        offerEndUserTerms(passage->indexReference);
    }
    // With the pointer cleared, the next choice builds a new player instead of setting options on
    // the one just taken away.
    if (!chosen) {
        _referencePlayer = nullptr;
        _recorderView->setPlayer(nullptr, false);
        return;
    }
    showReferencePlayer(*chosen);
}

void TranslateScreen::showReferencePlayer(const ReferenceAudio& chosen) {
    const bool landscape = _recorderView->isLandscape();
    // Filling is for landscape only. An inline note there gets `fills` true and a text height of
    // 140, in portrait false and 96. Scripture in landscape fills as well but keeps the general
    // cap.
    const bool fills = landscape && (chosen.isScripture() || chosen.isInlineNote() ||
                                     chosen.isFiaStep() || chosen.isRecording());
    int textHeight = referencePlayerHeightCap;
    if (chosen.isInlineNote()) {
        textHeight = landscape ? landscapeNoteTextHeight : portraitNoteTextHeight;
    }
    const auto passage = _app.state.selection().selectedPericope();
    ReferenceAudioPlayerOptions options{
        .player = {.reference = chosen,
                   .savedStateNamespace = passage ? passage->id : QString(),
                   .hostTabIndex = tabIndex::translate},
        .maxTextHeight = textHeight,
        .fillsAvailableHeight = fills,
        .useStepCardStyle = false,
    };
    // This runs at every change of takes or settings, so an existing player is kept and only given
    // new options; replacing it would drop its controller each time. The controller's signals are
    // connected only when a player is made, or one event would bring up several notices.
    if (_referencePlayer) {
        _referencePlayer->setOptions(std::move(options));
    } else {
        _referencePlayer =
            new ReferenceAudioPlayer(_app.ui, _app.clock, _app.referencePlayer, std::move(options));
        _referencePlayer->setObjectName("reference-player");
        const ReferenceAudioPlayerController& controller = _referencePlayer->controller();
        connect(
            &controller, &ReferenceAudioPlayerController::audioUnavailable, this,
            [this](const QString& language) { showAudioUnavailableMessage(_app.ui, language); });
        connect(&controller, &ReferenceAudioPlayerController::voiceMissing, this,
                [this] { showVoiceMissingMessage(_app.ui); });
    }
    // Needed for a kept player too, since `fills` may have changed with the orientation or the
    // reference.
    _recorderView->setPlayer(_referencePlayer, fills);
}

// Without a Bible service nothing can tell whether a range is withheld, so nothing is offered. The
// flag is set from onWithheld and not here, so a passage that withholds nothing does not use up
// the visit's offer. Acceptance composes the references again, as it may change what is available.
void TranslateScreen::offerEndUserTerms(const QString& indexReference) {
    BibleService* bible = _app.referenceReaders.bible;
    if (!bible || _endUserTermsOffered) {
        return;
    }
    offerEndUserTermsForPassage(
        _app.contentTerms, this,
        {.alreadyOffered = _endUserTermsOffered,
         .indexReference = indexReference,
         .withholdsAppOnlyPassage =
             [bible](const QString& range) { return bible->withholdsAppOnlyPassage(range); },
         .onWithheld = [this] { _endUserTermsOffered = true; },
         .onAccepted = [this] { showReferences(); }});
}

void TranslateScreen::offerUndo() {
    _closesForUndo = true;
    // The offer lasts for discardUndoFinalizeDelay. If it had to wait behind another message, it
    // would run past that time.
    _app.ui.snackBars.clear();
    _app.ui.snackBars.show({.text = _app.l10n().discardedUndoMessage(),
                            .actionLabel = _app.l10n().undoAction(),
                            .onAction = [this] { launch(_recorder.undoDiscard()); },
                            .duration = discardUndoFinalizeDelay,
                            .hasCloseIcon = true,
                            .owner = this});
}

// The guard holds a copy of the promise and not the screen, so it can still resolve when the
// screen's members are gone.
QCoro::Task<> TranslateScreen::offerPendingTake() {
    // Ends the wait of `leftOverTakesOffered` however the look ends, the screen going away too.
    const auto looked = qScopeGuard([offered = _leftOverTakesOffered] { offered.resolve(); });
    // A wait of no length hands control back to the constructor, so nothing below runs before the
    // screen is complete.
    co_await guarded(this, delay({}));
    co_await guarded(this, _app.state.firstScreenLoadComplete());
    if (_recorder.isOpen() || _app.state.isStoreUnreadable()) {
        co_return;
    }
    // The sweep of abandoned sessions keeps them all while a record that may name a file in them
    // is unread, and the comments are read only after the first screen.
    co_await guarded(this, _app.state.initialLoadComplete());
    // Checked a second time, because a recorder may have been opened during the wait for the rest
    // of the data.
    if (_recorder.isOpen()) {
        co_return;
    }
    // Kept in a member, as the questions and the tidying after them both use it across several
    // waits.
    _recovery.emplace(_app.state, _app.recording, _filing);
    // The sweeps are long work, which a backup or an export may hold up for minutes: they come
    // once the questions are over, however those ended, and the questions wait for none of them.
    co_await guarded(this, withCleanup<std::exception>(
                               offerLeftOverTakes(), [this] { return _recovery->tidySessions(); }));
}

QCoro::Task<> TranslateScreen::offerLeftOverTakes() {
    // The screen passes itself as the one to ask: the recovery reaches mayOfferTake(),
    // askAboutTake() and setRecovering() through it while this waits.
    if (!co_await guarded(this, _recovery->offerLeftOverTakes(*this))) {
        _app.ui.snackBars.show(_app.l10n().recordingSaveFailed());
    }
}

bool TranslateScreen::mayOfferTake() const {
    return !_recorder.isOpen();
}

QCoro::Task<std::optional<PendingTakeAnswer>> TranslateScreen::askAboutTake(const PendingTake&) {
    // A question that the start put up first is answered first: over it, this sheet would take
    // the tap meant for that one as a dismissal, and the take would wait for the next start.
    co_await guarded(this, _app.ui.sheets.untilNoneShows());
    // The recorder may have opened while another sheet was up. An empty result means that no
    // answer was given, which is not the same as any of the answers.
    if (!mayOfferTake()) {
        co_return std::nullopt;
    }
    co_return co_await guarded(this, showPendingTakeRecoverySheet(_app.ui));
}

void TranslateScreen::setRecovering(bool recovering) {
    _recovering = recovering;
    showBusy();
}

void TranslateScreen::showMediaSheet() {
    // Holds a copy of the Ui and not the screen, since the import calls it only after its own
    // waits.
    const auto crop = [ui = _app.ui](const QByteArray& bytes) {
        return showImageCropper(ui, bytes);
    };
    showMediaSourceSheet(
        _app.ui, this, [this] { launch(_imports.importAudio()); },
        [this, crop] { launch(_imports.importImages(crop)); });
}

// The id is copied into the action, because the tap may come up to ten seconds after the signal,
// whose argument is only a reference.
void TranslateScreen::offerMarkers(const QString& takeId) {
    _app.ui.snackBars.show(
        {.text = _app.l10n().importMarkersPrompt(),
         .actionLabel = _app.l10n().addMarkers(),
         .onAction = [this, takeId] { launch(_imports.importSectionMarkers(takeId)); },
         .duration = markerOfferDuration,
         .hasCloseIcon = true,
         .focusesAction = true,
         .owner = this});
}

} // namespace orvel
