/*
 * Connects the term sheets to the application's settings, takes, Bibles, guides and media cache.
 * `termSheetContext` and `keyTermSheetOptions` each turn a `TermSheetServices` into callbacks that
 * ask the live services when they are called, and the two show functions put such a context and
 * options into a new sheet. The callbacks hold the objects that the services refer to and not the
 * `TermSheetServices` itself, so that struct may be short-lived while the objects must outlive the
 * sheets.
 */
#include "views/understand_terms/term_sheets.h"

#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/key_terms/term_audio_folders.h"
#include "services/playback/playback_services.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/bible/passage_reference_resolver.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/reference_playback/audio_source_choice.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/remote_url.h"
#include "views/context/navigator.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/key_terms/key_terms_context.h"
#include "views/understand_terms/project_key_term_seed_button.h"

#include <memory>

namespace orvel {

// Every content type other than translation words counts as a dictionary, so a new type of article
// needs its own case here.
ArticleKind articleKindOf(const DictionaryContentService& reader) {
    return reader.contentType() == ContentType::translationWords ? ArticleKind::translationWords
                                                                 : ArticleKind::dictionary;
}

// Asked of the settings at each call and not kept, so a rate changed elsewhere counts from the
// next question on.
double StoredTermReading::speechRate() const {
    return _state.settings().ttsSpeechRate();
}

QString StoredTermReading::voiceName() const {
    return _state.settings().ttsVoiceName();
}

// Steps on from the stored rate. The lambdas capture the state and the speech service in place of
// `this`, so they do not depend on this object, which may go with its sheet. `setSpeechRate` is
// launched and not awaited, and the task returned is already finished.
QCoro::Task<> StoredTermReading::cycleSpeechRate() {
    OrvelAppState& state = _state;
    TtsService& tts = _tts;
    persistThenApplyRate(
        state.settings().ttsSpeechRate(),
        {.persist = [&state](double rate) { state.settings().setTtsSpeechRate(rate); },
         .apply = [&tts](double rate) { launch(tts.setSpeechRate(rate)); }});
    return readyTask();
}

// Uses the same `_textType` as `toggleText`; the two must agree, or a tap would flip a choice
// other than the one shown.
std::optional<bool> StoredTermReading::showsText() const {
    return _state.settings().showPlaybackText(_textType);
}

void StoredTermReading::toggleText() {
    _state.settings().toggleShowPlaybackText(_textType);
}

TermSheetContext termSheetContext(const TermSheetServices& services, QString ownerId,
                                  PlaybackTextContentType textType) {
    const KeyTermsContext& app = services.app;
    OrvelAppState& state = app.state;
    TtsService& tts = services.tts;
    const BibleService& bible = app.content.bible;
    // Shared, because the passage resolver and the link callback below go on using it after this
    // function returns; the context's own `resolver` is a copy. The project's recordings are asked
    // for once, as the context is built.
    const auto local = std::make_shared<LocalReferenceResolver>(
        [&bible](const QString& reference) { return bible.findPassage(reference).has_value(); },
        state.takes().allProjectRecordings());
    // The callback answers yes only for a take of the project. A reference that resolves to
    // another kind of hit gives false, since the resolver has `bible` itself for those.
    const auto passages =
        std::make_shared<PassageReferenceResolver>(bible, [local](const QString& reference) {
            return local->resolve(reference).kind == LocalReferenceKind::ownRecording;
        });

    TermSheetContext context{
        .tts = tts,
        .coordinator = app.playback.coordinator(),
        .hostOwnerId = std::move(ownerId),
        .reading = std::make_shared<StoredTermReading>(state, tts, textType),
        .resolver = *local,
        .verseText = [&bible](const QString& reference, const QString& language)
            -> std::optional<QString> { return bible.verseTextForLanguage(reference, language); },
        .onOpenPassage = [&navigator = app.navigator](
                             const LocalReferenceHit& hit) { navigator.openLocalOccurrence(hit); },
        .resolvePassageLink =
            [local, passages](const QString& address) {
                return hitFromPassageSpec(*local, *passages, address);
            },
        .state = &state};
    // Without `contentTerms` the callback stays unset, and `offerContentTermsFor` then returns
    // false without looking at any reference.
    if (const EndUserTermsContext* terms = services.contentTerms) {
        context.offerContentTerms = [terms, &bible](QObject* owner, const QString& reference,
                                                    std::function<void()> onAccepted) {
            // `onWithheld` writes to this local through a reference, so it has to run before
            // `offerEndUserTermsForPassage` returns. `onAccepted` may come much later and is
            // therefore moved in, holding nothing of this frame.
            bool offered = false;
            offerEndUserTermsForPassage(*terms, owner,
                                        {.indexReference = reference,
                                         .withholdsAppOnlyPassage =
                                             [&bible](const QString& range) {
                                                 return bible.withholdsAppOnlyPassage(range);
                                             },
                                         .onWithheld = [&offered] { offered = true; },
                                         .onAccepted = std::move(onAccepted)});
            return offered;
        };
    }
    return context;
}

namespace {

/// What a key term sheet plays its terms' recordings with.
KeyTermAudioOptions keyTermAudioOptions(const TermSheetServices& services) {
    const KeyTermsContext& app = services.app;
    OrvelAppState& state = app.state;
    ContentCacheProvider& cache = services.contentCache;
    const TermAudioFolders& folders = app.termAudioFolders;
    return {
        .engine = app.playback.createEngine(),
        // Only a web address or a file of the installed content plays; a web address is kept in
        // the media cache for the next time.
        .audioSource = [&cache, &folders](const QString& address) -> std::optional<AudioSource> {
            // Tested before the cache is touched, so a refused address is neither fetched nor
            // marked as used. The resource root is read at each call, not once for the sheet.
            if (!isPlayableContentAudio(address, folders.resourceRoot())) {
                return std::nullopt;
            }
            // A file of the installed content skips both steps and goes straight to `audioSource`.
            // For a web address the caching is only started here, so the first play does not wait
            // for the whole recording to be stored.
            if (isRemoteHttpUrl(address)) {
                cache.cacheAudioInBackground(address);
                cache.markUsed(address);
            }
            return cache.audioSource(address);
        },
        .playbackRate = [&state] { return state.settings().playbackRate(); },
        .storePlaybackRate = [&state](double rate) { state.settings().setPlaybackRate(rate); }};
}

} // namespace

// Leaves `terms`, `initialIndex` and `keyTermsInstalled` for `showKeyTermSheet` to fill. Each call
// creates a new audio engine, so the options of one sheet should not be reused for a second.
KeyTermSheetOptions keyTermSheetOptions(const TermSheetServices& services) {
    const KeyTermsContext& app = services.app;
    OrvelAppState& state = app.state;
    ContentCacheProvider& cache = services.contentCache;
    const ConnectivityProvider& connectivity = services.connectivity;
    const FiaContentService& guides = app.content.guides;
    return {.audio = keyTermAudioOptions(services),
            .audioConditions =
                [&cache, &connectivity, &state](const QString& address) {
                    // A snapshot taken at each call: the same address can be uncached at one
                    // question and cached at the next, so the result should be asked for again and
                    // not stored.
                    return AudioSourceConditions{.audioUrl = address,
                                                 .preference =
                                                     state.settings().audioSourcePreference(),
                                                 .cached = cache.isCached(address),
                                                 .online = connectivity.isOnline(),
                                                 .unmetered = connectivity.isUnmetered()};
                },
            .occurrences =
                [&guides](const QString& name, const QString& language) {
                    // An empty language becomes none: a name with "en" is searched with that
                    // language, the same name with "" without one.
                    return guides.occurrenceRefsForTerm(
                        name, language.isEmpty() ? std::nullopt : std::optional(language));
                },
            .onDownloadKeyTerms =
                [&navigator = app.navigator] {
                    navigator.showGetContent({.initialCategory = ContentType::keyTerms});
                },
            .makeSeedButton = keyTermSeedButtons(app, guides),
            .connectivity = &connectivity,
            .contentCache = &cache};
}

FiaKeyTermSheet& showKeyTermSheet(const TermSheetServices& services, TermSheetContext context,
                                  QList<KeyTermPage> terms, int index, bool keyTermsInstalled) {
    // The general options come first and the three values of this opening are set on top. `index`
    // counts from 0 within `terms`, so a single term is opened with 0.
    KeyTermSheetOptions options = keyTermSheetOptions(services);
    options.terms = std::move(terms);
    options.initialIndex = index;
    options.keyTermsInstalled = keyTermsInstalled;
    const Ui& ui = services.app.ui;
    // The sheet is handed over to `ui.sheets`, and the reference returned is good only while the
    // sheet lives.
    return ui.sheets.show(new FiaKeyTermSheet(ui, std::move(context), std::move(options)));
}

DictionaryEntrySheet& showDictionaryEntrySheet(const TermSheetServices& services,
                                               TermSheetContext context,
                                               QList<DictionaryEntry> articles, int index,
                                               const DictionaryContentService& reader) {
    const Ui& ui = services.app.ui;
    // The options keep a pointer to `reader`, which therefore has to outlive the sheet. It should
    // be the reader that the articles came from, because the accent colour and the glossary
    // buttons are chosen by it.
    return ui.sheets.show(
        new DictionaryEntrySheet(ui, std::move(context),
                                 {.articles = std::move(articles),
                                  .initialIndex = index,
                                  .accent = articleAccent(articleKindOf(reader)),
                                  .reader = &reader,
                                  .makeSeedButton = articleSeedButtons(services.app, reader)}));
}

} // namespace orvel
