/*
 * Keeps the content of the study view current and tells the view which body to draw. Changes in
 * the followed topics, finished loads and prepared notes lead to refresh(), which starts loading
 * where it is needed, checks the notes languages and the tab, and then chooses the body and
 * searches the passage again. The loads are coroutines that report back through setLoading(),
 * which itself refreshes. While `_isLoading` is set, no content is searched and no language sync
 * or tab reload starts. State that refresh() reads, such as `_loadError`, must therefore be set
 * before setLoading() is called.
 */
#include "services/understand/understand_frame.h"

#include "models/content/content_languages.h"
#include "models/content_text/notes_text_cache.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/readers/refresh/pending_content_refreshes.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "services/understand/notes_languages.h"
#include "utils/async.h"

#include <QTimer>

#include <utility>

namespace orvel {
namespace {

/// The topics that decide what the view shows, and the tab it follows.
constexpr Topics followedTopics =
    takeListTopics | Topic::referenceAudio | Topic::images | Topic::tab | Topic::assist;

} // namespace

UnderstandFrame::UnderstandFrame(UnderstandFrameServices services, UnderstandViewOptions options,
                                 QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _options(options),
      _notesText(_services.notesText) {
    // A worker has finished grouping or converting notes: searching again brings in those that
    // were left out.
    connect(&_notesPreparation, &NotesPreparation::prepared, this, [this] { refresh(); });
    const ConnectivityProvider& connectivity = _services.connectivity;
    // Kept so that handleConnectivityChanged can tell a real change from a repeated signal.
    _isOnline = connectivity.isOnline();
    _isUnmetered = connectivity.isUnmetered();
    connect(&connectivity, &ConnectivityProvider::changed, this,
            &UnderstandFrame::handleConnectivityChanged);
    const int tab = _services.state.settings().currentTabIndex();
    // Set before anything can call refresh(); otherwise a frame created on its own tab would take
    // the first refresh for entering the tab, and reload.
    _wasActiveTab = tab == options.hostTab;
    connect(&_services.state, &OrvelAppState::changed, this, [this](Topics changed) {
        // One followed topic among those that changed is enough.
        if (changed.testAnyFlags(followedTopics)) {
            refresh();
        }
    });
    // Starts the full load only on a tab that needs it. On other tabs `_initStarted` stays false,
    // and speech alone is prepared below.
    initServiceWhenNeeded(tab);
    // Reading aloud is shared, and others read with the voice and rate set here.
    if (!_initStarted) {
        launch(prepareSpeech());
    }
}

UnderstandFrame::~UnderstandFrame() = default;

UnderstandBody UnderstandFrame::body() const {
    return _body;
}

// Depends on the active project, so refresh() sees a switch of project as a change of view even
// without a selected passage.
QString UnderstandFrame::scopeKey() const {
    return understandScopeKey(_services.state.projects().activeProjectId());
}

bool UnderstandFrame::isReferencePinned(const ReferenceAudio& reference) const {
    return _services.state.referenceAudio().isReferenceAudioPinned(reference);
}

// Loads the readers and speech side by side, and ends either with an error to show or with the
// content on view. A single failure among them makes the whole load count as failed, and retry()
// then runs all of it again.
QCoro::Task<> UnderstandFrame::initService() {
    const InstalledContent& content = _services.content;
    const QString uiLanguage = _services.state.settings().uiLanguage();
    const QString fiaLanguage = FiaContentService::fiaLanguageFor(uiLanguage);
    // Recorded as the languages asked for. If the interface language changes during the load, the
    // refresh at its end finds a difference and starts a sync.
    _otnLanguage = OtnContentService::otnLanguageFor(uiLanguage);
    _translationNotesLanguage = TranslationNotesService::translationNotesLanguageFor(uiLanguage);
    TtsService& tts = _services.tts;
    try {
        // Every load starts here, at once; the waits below only collect them.
        std::vector<QCoro::Task<>> loads;
        // The readers are shared, so another view may have loaded them already. Both ways to load
        // are passed along with the loaded state, and only the one that fits needs to be called.
        loads.push_back(syncSharedContentLanguage(
            content.guides.isLoaded(), [&] { return content.guides.initialize(fiaLanguage); },
            [&] { return content.guides.refresh(fiaLanguage); }));
        loads.push_back(syncSharedContentLanguage(
            content.translatorNotes.isLoaded(),
            [&] { return content.translatorNotes.initialize(_otnLanguage); },
            [&] { return content.translatorNotes.refresh(_otnLanguage); }));
        loads.push_back(syncSharedContentLanguage(
            content.translationNotes.isLoaded(),
            [&] { return content.translationNotes.initialize(_translationNotesLanguage); },
            [&] { return content.translationNotes.refresh(_translationNotesLanguage); }));
        loads.push_back(content.dictionary.initialize());
        loads.push_back(content.translationWords.initialize());
        loads.push_back(content.bible.initialize());
        // Started together with the readers but awaited after them; the rate and voice are applied
        // once the service is initialized.
        QCoro::Task<bool> speech = tts.initialize(ttsLocaleFor(uiLanguage));
        for (QCoro::Task<>& load : loads) {
            co_await guarded(this, std::move(load));
        }
        co_await guarded(this, std::move(speech));
        co_await guarded(this, applySpeechSettings());
    } catch (const std::exception&) {
        // Has to be set before loading ends, since that refresh shows the failed body only when it
        // finds an error.
        _loadError = QString::fromLatin1(loadFailedMessage);
        setLoading(false);
        co_return;
    }
    // Shows the loaded content at once, before the check for newer content below.
    setLoading(false);
    // Content may have landed while the readers loaded, after they looked at the disk: on the tab
    // that shows, nothing else would bring it in until the tab is left and entered again.
    if (_wasActiveTab) {
        co_await guarded(this, reloadServices());
    }
}

QCoro::Task<> UnderstandFrame::applySpeechSettings() {
    TtsService& tts = _services.tts;
    // The service is shared: a rate it already has is not set again, which would restart what
    // another view is reading.
    if (const double rate = _services.state.settings().ttsSpeechRate(); tts.speechRate() != rate) {
        co_await guarded(this, tts.setSpeechRate(rate));
    }
    // An empty name means that no voice was chosen, and the service keeps its own. A stored voice
    // is set when none is selected or another one is, and skipped when it is already in use.
    const QString& voice = _services.state.settings().ttsVoiceName();
    if (const auto selected = tts.selectedVoice();
        !voice.isEmpty() && (!selected || selected->name != voice)) {
        co_await guarded(this, tts.setVoiceNamed(voice));
    }
}

// Gets speech ready without loading any reader. A failure leaves `_loadError` alone, so the view
// does not turn to its failed body over speech it has not asked for.
QCoro::Task<> UnderstandFrame::prepareSpeech() {
    TtsService& tts = _services.tts;
    try {
        co_await guarded(this,
                         tts.initialize(ttsLocaleFor(_services.state.settings().uiLanguage())));
        co_await guarded(this, applySpeechSettings());
    } catch (const std::exception&) {
        // The first load tries again, and says so when it fails.
        co_return;
    }
}

void UnderstandFrame::initServiceWhenNeeded(int tabIndex) {
    // The Translate tab needs the load too, because the references it offers are registered from
    // here. In `tabIndex::translate` the name before the colons is looked up among namespaces and
    // types only, so the parameter does not hide it.
    if (tabIndex == _options.hostTab || tabIndex == tabIndex::translate) {
        startInitService();
    }
}

// Loads whatever the current tab is, for a view shown outside the two tabs that start the load
// themselves.
void UnderstandFrame::viewShown() {
    startInitService();
}

void UnderstandFrame::startInitService() {
    // Tests and sets the flag in one step, before the launch: the first call gets false and loads,
    // later ones get true and do nothing. This also stops a refresh during the load from starting
    // a second one.
    if (!std::exchange(_initStarted, true)) {
        launch(initService());
    }
}

// Launches directly, because startInitService() does nothing once `_initStarted` is set. The error
// is cleared first so that it cannot outlast the new attempt.
void UnderstandFrame::retry() {
    _loadError.reset();
    setLoading(true);
    launch(initService());
}

QCoro::Task<> UnderstandFrame::reloadServices() {
    const InstalledContent& content = _services.content;
    const QString uiLanguage = _services.state.settings().uiLanguage();
    // Asks which readers have something newer to load, for the interface language as it is now.
    // The returned tasks are collected one by one below.
    std::vector<QCoro::Task<>> reloads = co_await guarded(
        this,
        pendingContentRefreshes(
            {.guides = content.guides,
             .sourceText = &content.bible,
             .dictionary = &content.dictionary,
             .translationWords = &content.translationWords,
             .otn = &content.translatorNotes,
             .notes = &content.translationNotes,
             .fiaLanguage = FiaContentService::fiaLanguageFor(uiLanguage),
             .otnLanguage = OtnContentService::otnLanguageFor(uiLanguage),
             .notesLanguage = TranslationNotesService::translationNotesLanguageFor(uiLanguage)},
            content.storage, content.fingerprints));
    if (reloads.empty()) {
        // The application may have brought the readers up to date already: show what they hold.
        refresh();
        co_return;
    }
    // Besides showing the loading body, this keeps checkTabChange from launching another reload
    // while this one runs.
    setLoading(true);
    for (QCoro::Task<>& reload : reloads) {
        try {
            co_await guarded(this, std::move(reload));
        } catch (const std::exception&) {
            // A reader that could not reload keeps what it had; the others still show theirs,
            // and the tab does not stay in its loading state.
            continue;
        }
    }
    // The texts of notes that came or went are converted afresh.
    _notesText.invalidate();
    // Follows the invalidation because it refreshes: in the other order the list would be rebuilt
    // from the old texts.
    setLoading(false);
}

// The flag changes first, since refresh() chooses the body by it.
void UnderstandFrame::setLoading(bool loading) {
    _isLoading = loading;
    refresh();
}

// Only the signal goes out; collapsing changes nothing that refresh() would have to find again.
void UnderstandFrame::toggleSourcesCollapsed() {
    _sourcesCollapsed = !_sourcesCollapsed;
    emit collapsedChanged();
}

void UnderstandFrame::toggleBiblesCollapsed() {
    _biblesCollapsed = !_biblesCollapsed;
    emit collapsedChanged();
}

void UnderstandFrame::enterFocus(const QString& key) {
    _focusKey = key;
    emit focusChanged();
}

// Silent when nothing has focus, so it can be called without checking first.
void UnderstandFrame::exitFocus() {
    if (_focusKey) {
        _focusKey.reset();
        emit focusChanged();
    }
}

// For callers that may come late: if focus has moved from card A to card B, a request to leave A
// does nothing. Without any focus the comparison is false as well.
void UnderstandFrame::exitFocusIfStill(const QString& key) {
    if (_focusKey == key) {
        exitFocus();
    }
}

void UnderstandFrame::handleConnectivityChanged() {
    const ConnectivityProvider& connectivity = _services.connectivity;
    if (connectivity.isOnline() == _isOnline && connectivity.isUnmetered() == _isUnmetered) {
        return;
    }
    // Stored before the signal so that listeners read the new values. The list is not searched
    // again here; `_isOnline` takes effect at the next refresh.
    _isOnline = connectivity.isOnline();
    _isUnmetered = connectivity.isUnmetered();
    emit connectivityChanged();
}

void UnderstandFrame::checkTabChange(int tabIndex) {
    const bool active = tabIndex == _options.hostTab;
    // Holds the new state from here on, so only the refresh that crosses into or out of the tab
    // acts, and repeated ones on the same tab do nothing. Entering during the load launches
    // nothing either, but initService() then finds the flag set and reloads when it is done.
    const bool wasActive = std::exchange(_wasActiveTab, active);
    if (wasActive && !active) {
        // Leaving the tab ends the visit: the terms may be offered again on the next one.
        _termsOfferHandled = false;
        exitFocus();
        emit hostTabLeft();
    } else if (!wasActive && active && !_isLoading) {
        launch(reloadServices());
    }
}

void UnderstandFrame::ensureNotesServiceLanguages() {
    // The load is still working with the languages it recorded. The refresh at its end comes back
    // here.
    if (_isLoading) {
        return;
    }
    const QString uiLanguage = _services.state.settings().uiLanguage();
    const QString otnTarget = OtnContentService::otnLanguageFor(uiLanguage);
    const QString notesTarget = TranslationNotesService::translationNotesLanguageFor(uiLanguage);
    // Each pair of languages is asked for once, so a reader that keeps another cannot loop.
    if (otnTarget == _otnLanguage && notesTarget == _translationNotesLanguage) {
        return;
    }
    // Stored before the launch, so a refresh that happens during the sync finds them equal and
    // stops.
    _otnLanguage = otnTarget;
    _translationNotesLanguage = notesTarget;
    const auto passage = _services.state.selection().selectedPericope();
    launch(syncNotesLanguages(uiLanguage,
                              passage ? std::optional(passage->indexReference) : std::nullopt));
}

// Takes its arguments by value because the coroutine can outlive the caller's locals.
QCoro::Task<> UnderstandFrame::syncNotesLanguages(QString uiLanguage,
                                                  std::optional<QString> indexReference) {
    bool changed = false;
    try {
        // The leading `::orvel::` is needed: inside the class, the member of the same name hides
        // the free function.
        changed = co_await guarded(
            this, ::orvel::ensureNotesServiceLanguages(_services.content.translatorNotes,
                                                       _services.content.translationNotes,
                                                       _notesText, uiLanguage, indexReference));
    } catch (const std::exception&) {
        // The notes stay in the languages they had.
        co_return;
    }
    if (changed) {
        refresh();
    }
}

void UnderstandFrame::offerEndUserTerms() {
    // Offers only on the host tab, and no more during this visit once the offer has been reported
    // as handled.
    if (!_wasActiveTab || _termsOfferHandled) {
        return;
    }
    // Uses the range in `_content`, so refresh() must assign the new content before it makes the
    // offer.
    _services.offerContentTerms(
        this, _content.indexReference, [this] { _termsOfferHandled = true; },
        [this] { refresh(); });
}

// Safe to call repeatedly, since the three steps at the start act only on a difference. They come
// first because the body depends on the loading state, and the terms offer on the tab state, that
// they may change.
void UnderstandFrame::refresh() {
    const int tab = _services.state.settings().currentTabIndex();
    initServiceWhenNeeded(tab);
    ensureNotesServiceLanguages();
    checkTabChange(tab);

    const UnderstandBody before = _body;
    // Loading wins over an error, and an error over content. In both cases `_content` keeps its
    // last value and contentChanged is not sent.
    if (_isLoading) {
        _body = UnderstandBody::loading;
    } else if (_loadError) {
        _body = UnderstandBody::failed;
    } else {
        const auto passage = _services.state.selection().selectedPericope();
        const QString scope = scopeKey();
        const std::optional<QString> pericopeId =
            passage ? std::optional(passage->id) : std::nullopt;
        // A switch of project or passage is announced before the new content, so listeners can
        // drop what belonged to the old view first.
        if (const auto change = followUnderstandView(_viewKeys, scope, pericopeId)) {
            emit viewChanged(*change);
        }
        if (!passage) {
            _body = _options.embedded ? UnderstandBody::nothing : UnderstandBody::noSelection;
        } else if (passage->indexReference.isEmpty()) {
            // Without a range there is nothing to search by. The content is replaced by the bare
            // pericope, so lists of the previous passage do not linger.
            _body = _options.pinnedOnly ? UnderstandBody::nothing : UnderstandBody::noContent;
            _content = {.pericope = *passage};
        } else {
            _content = findContent(*passage);
            // Hands over the long texts left out of this search. When they are ready, `prepared`
            // brings another refresh, which finds them.
            _notesPreparation.read(_content.pendingNotesTexts);
            offerEndUserTerms();
            registerReferences(_content);
            // A pinned-only view with no sections gives `nothing`, unless it is embedded: then it
            // keeps the list body, though the list is empty.
            const bool empty = _options.pinnedOnly && _content.sections.isEmpty();
            _body = empty && !_options.embedded ? UnderstandBody::nothing : UnderstandBody::list;
        }
        // Sent even when the search finds the same content, whereas bodyChanged below needs a real
        // difference. A listener to bodyChanged can rely on `_content` being up to date for a
        // list.
        emit contentChanged();
    }
    if (_body != before) {
        emit bodyChanged();
    }
}

UnderstandPassageContent UnderstandFrame::findContent(const Pericope& pericope) {
    // Holds references only, so it is built for this one call and must not be kept.
    const PassageContentSources sources{.readers = _services.content,
                                        .state = _services.state,
                                        .notesText = _notesText,
                                        .notesPreparation = _notesPreparation,
                                        .l10n = _services.l10n()};
    return findPassageContent(sources, pericope,
                              {.pinnedOnly = _options.pinnedOnly, .isOnline = _isOnline});
}

// Passes on the references as found before the pin filter, so a pinned-only view does not narrow
// what can be chosen elsewhere. The delayed call is tied to this frame: if the frame is destroyed
// first, it does not run.
void UnderstandFrame::registerReferences(const UnderstandPassageContent& content) {
    _services.state.referenceAudio().setAvailableReferenceAudios(content.references);
    // After this turn, so that no list is being built while pins change.
    QTimer::singleShot(0, this, [this] { _services.state.referenceAudio().autoPinNewSources(); });
}

} // namespace orvel
