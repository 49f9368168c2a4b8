#include "screens/translate/translate_screen.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/take_list_view.h"
#include "screens/translate/take_sheets.h"
#include "screens/translate/translate_context.h"
#include "utils/async.h"
#include "views/context/navigator.h"
#include "views/images/image_crop_screen.h"
#include "views/images/media_source_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/no_passage_selected.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/recorder/recording_panel.h"

namespace orvel {

namespace {

constexpr std::chrono::seconds markerOfferDuration{10};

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

TranslateScreen::TranslateScreen(const TranslateContext& app)
    : _app(app),
      _filing(app.state, app.recording),
      _recorder(app.state, app.recording, _filing),
      _imports(app.state, app.recording, app.fileDialogs, _filing),
      _showAll(new IconButton({.onTap =
                                   [&settings = app.state.settings()] {
                                       settings.setShowInclusiveRecordings(
                                           !settings.showInclusiveRecordings());
                                   }})),
      _noPassage(new NoPassageSelected(app, Icon::Mic)),
      _list(new TakeListView(app, {.onRecord = [this] { _recorder.openNewTake(); },
                                   .onAddMedia = [this] { showMediaSheet(); },
                                   .card = cardActions()})),
      _views(column({expanded(_noPassage), expanded(_list)})),
      _refresher(app, this,
                 Topic::selection | Topic::activeProject | Topic::collections | Topic::settings,
                 [this] { refresh(); }) {
    setLayout(_views);
    addHeaderAction(_showAll);
    connectRecorder();
    connectImports();
    connect(this, &StageTab::left, _list, &TakeListView::pausePlayback);
    app.navigator.setVerseTextOpener(this, [this](const VerseTextRequest& request) {
        showSectionTexts(_app, request.take, request.section,
                         _app.state.collections().isViewingCollection());
    });
    launch(offerPendingTake());
}

TranslateScreen::~TranslateScreen() {
    // It calls the members, which go before the child widgets do.
    delete _panel;
}

TakeCardActions TranslateScreen::cardActions() {
    return {.editAudio = [this](const TranslationRecording& take) { _recorder.openEditor(take); },
            .importMarkers =
                [this](const TranslationRecording& take) {
                    launch(_imports.importSectionMarkers(take.id));
                }};
}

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
    onStateChange(_app, this, Topic::keyTerms | Topic::projects, [this] {
        if (_panel) {
            _panel->setTermOptions(_recorder.termOptions());
        }
    });
}

void TranslateScreen::connectImports() {
    connect(&_imports, &PassageImports::importingChanged, this, &TranslateScreen::showBusy);
    connect(&_imports, &PassageImports::audioImported, this, &TranslateScreen::offerMarkers);
    connect(&_imports, &PassageImports::audioImported, _list, &TakeListView::scrollToEnd);
    connect(&_imports, &PassageImports::noticed, this, [this](ImportNotice notice) {
        _app.ui.snackBars.show(messageFor(notice, _app.l10n()));
    });
    connect(&_imports, &PassageImports::markersImported, this,
            [this](int count) { _app.ui.snackBars.show(_app.l10n().markersImported(count)); });
}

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

void TranslateScreen::showBusy() {
    _list->setBusy(_imports.isImporting() || _recovering);
    // Until the recovery has given up the marker, a new session could not survive a crash.
    _list->setRecordEnabled(!_recovering);
}

void TranslateScreen::showRecorder() {
    _list->pausePlayback();
    const RecorderOptions options = _recorder.options();
    _panel =
        new RecordingPanel(_app.recorder, options, withTermSheets(_recorder.host(), _app, options));
    _views->add(expanded(_panel));
    refresh();
}

void TranslateScreen::removeRecorder() {
    if (RecordingPanel* panel = std::exchange(_panel, nullptr)) {
        panel->hide();
        panel->deleteLater();
    }
    refresh();
}

void TranslateScreen::offerUndo() {
    _app.ui.snackBars.clear();
    _app.ui.snackBars.show({.text = _app.l10n().discardedUndoMessage(),
                            .actionLabel = _app.l10n().undoAction(),
                            .onAction = [this] { launch(_recorder.undoDiscard()); },
                            .duration = discardUndoFinalizeDelay,
                            .hasCloseIcon = true,
                            .owner = this});
}

QCoro::Task<> TranslateScreen::offerPendingTake() {
    co_await guarded(this, delay({}));
    co_await guarded(this, _app.state.initialLoadComplete());
    if (_recorder.isOpen() || _app.state.isStoreUnreadable()) {
        co_return;
    }
    PendingTakeRecovery* recovery = &_recovery.emplace(_app.state, _app.recording, _filing);
    co_await guarded(this, recovery->tidySessions());
    // Further sessions may have been waiting behind the one that has been dealt with.
    while (!_recorder.isOpen()) {
        const auto offer = co_await guarded(
            this,
            offerPendingTakeIfNeeded(
                _app.ui, this, recovery->service(), _filing.keepsFolder(),
                [recovery](const PendingTake& take) { return recovery->isAlreadySaved(take); }));
        if (!offer || !offer->choice) {
            co_return;
        }
        if (offer->choice == PendingTakeRecoveryChoice::discard) {
            co_await guarded(this, recovery->discard(offer->take));
            continue;
        }
        _recovering = true;
        showBusy();
        const bool isStored = co_await guarded(this, recovery->recover(offer->take));
        _recovering = false;
        showBusy();
        if (!isStored) {
            _app.ui.snackBars.show(_app.l10n().recordingSaveFailed());
            co_return;
        }
    }
}

void TranslateScreen::showMediaSheet() {
    const auto crop = [ui = _app.ui](const QByteArray& bytes) {
        return showImageCropper(ui, bytes);
    };
    showMediaSourceSheet(
        _app.ui, this, [this] { launch(_imports.importAudio()); },
        [this, crop] { launch(_imports.importImages(crop)); });
}

void TranslateScreen::offerMarkers(const QString& takeId) {
    _app.ui.snackBars.show(
        {.text = _app.l10n().importMarkersPrompt(),
         .actionLabel = _app.l10n().addMarkers(),
         .onAction = [this, takeId] { launch(_imports.importSectionMarkers(takeId)); },
         .duration = markerOfferDuration,
         .hasCloseIcon = true,
         .owner = this});
}

} // namespace orvel
