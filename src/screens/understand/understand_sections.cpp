#include "screens/understand/understand_sections.h"

#include "models/content/catalog_entry.h"
#include "models/content/catalog_rules.h"
#include "providers/orvel_app_state.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_context.h"
#include "screens/understand/understand_frame.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/context/installed_content.h"
#include "views/context/navigator.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/reference_cards/copyright_sheet.h"
#include "views/speech/playback_notices.h"
#include "views/speech/voice_picker.h"
#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_media_section.h"
#include "views/understand/study_guide_section.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/key_term_section.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(logSections, "orvel.understand.sections")

namespace orvel {
namespace {

UnderstandPlaybackServices playbackServicesOf(const UnderstandContext& app) {
    BibleService& bible = app.content.bible;
    return {.playback = app.playback,
            .tts = app.referencePlayer.tts,
            .state = app.state,
            .connectivity = app.referencePlayer.connectivity,
            .sources = app.referencePlayer.sources,
            .cache = app.contentCache,
            .resourceRoot = app.resourceRoot,
            .translationLanguage = [&bible](const QString& translation) {
                const auto info = bible.translationInfo(translation.toLower());
                return info ? info->language : QString();
            }};
}

StepAudio stepAudioOf(const StepPlay& step) {
    return {.key = step.key,
            .audioUrl = step.audioUrl,
            .language = step.language,
            .locale = step.locale,
            .speechText = step.speechText};
}

InlineText inlineTextOf(const CardText& text) {
    return {.key = text.key, .text = text.text, .locale = text.locale};
}

CardPlaybackLookups cardLookups(const UnderstandPlaybackController& playback) {
    return {
        .viewState = [&playback](const QString& key) { return playback.viewStateFor(key); },
        .readAloud =
            [&playback](const QString& key, const QString& text) {
                const InlineReadingState state = playback.inlineTtsViewState(key, text);
                return ReadAloudView{
                    .active = state.active, .paused = state.paused, .playing = state.playing};
            },
        .isLiveReadAloud =
            [&playback](const QString& key, const QString& text) {
                return playback.isLiveInlineTts(key, text);
            },
        .hasVoice =
            [&playback](const QString& locale) { return playback.audioPossible(false, locale); }};
}

ScripturePlayback scripturePlayback(const UnderstandPlaybackController& playback,
                                    const ScripturePassage& passage) {
    ScripturePlayback shown{
        .view = playback.viewStateFor(UnderstandPlaybackController::scriptureKey(passage)),
        .readAloud = playback.passageUsesTts(passage),
        .markers = playback.playbackVerseMarkers(passage),
        .totalMs = playback.playbackTotalMs(passage),
        .voiceMissing = playback.scriptureVoiceMissing(passage)};
    if (const auto selection = playback.scriptureSelectionFor(passage)) {
        if (selection->firstVerse && selection->lastVerse) {
            shown.selectedVerseStart = selection->firstVerse;
            shown.selectedVerseEnd = selection->lastVerse;
        } else {
            shown.selectedTime = TrackTimeRange{.startMs = selection->window.startMs,
                                                .endMs = selection->window.endMs};
        }
    }
    return shown;
}

StepPlayback stepPlayback(const UnderstandPlaybackController& playback, const QString& key) {
    StepPlayback shown{.view = playback.viewStateFor(key),
                       .isDownloading = playback.isDownloadingStepAudio(key),
                       .downloadProgress = playback.stepAudioDownloadProgress(key)};
    if (const auto& range = playback.stepRange(); range && range->key == key) {
        shown.range =
            TrackTimeRange{.startMs = range->window.startMs, .endMs = range->window.endMs};
    }
    return shown;
}

/// The tab's one player reads study steps' and notes' texts in place.
struct TextReading {
    std::function<void(const CardText&)> toggle;
    std::function<void(const CardText&, int sentence)> fromSentence;
    std::function<void()> before;
};

TextReading textReadingOf(UnderstandPlaybackController& player) {
    return {
        .toggle =
            [&player](const CardText& text) { launch(player.toggleInlineTts(inlineTextOf(text))); },
        .fromSentence =
            [&player](const CardText& text, int sentence) {
                launch(player.speakInlineTtsFromSentence(inlineTextOf(text), sentence));
            },
        .before = [&player] { launch(player.prepareSharedTtsResourceSwitch()); }};
}

std::function<void(const ReferenceAudio&)> pinTogglerOf(OrvelAppState& state) {
    return [&state](const ReferenceAudio& reference) {
        state.referenceAudio().togglePinReferenceAudio(reference);
    };
}

std::function<void(const QString&)> focusOpenerOf(UnderstandFrame& frame) {
    return [&frame](const QString& key) { frame.enterFocus(key); };
}

} // namespace

UnderstandSections::UnderstandSections(const UnderstandContext& app, UnderstandFrame& frame,
                                       QObject* parent)
    : QObject(parent),
      _app(app),
      _frame(frame),
      _playback(std::make_unique<UnderstandPlaybackController>(playbackServicesOf(app),
                                                               frame.options().hostTab)),
      _termSheets{.app = app.keyTerms,
                  .tts = app.referencePlayer.tts,
                  .connectivity = app.referencePlayer.connectivity,
                  .contentCache = app.contentCache,
                  .contentTerms = &app.contentTerms} {
    createScriptureSection();
    createStudyGuideSection();
    createNotesSections();
    createMediaSection();
    createTermSections();
    connectPlayback();
}

void UnderstandSections::createScriptureSection() {
    const UnderstandContext& app = _app;
    UnderstandPlaybackController& player = *_playback;
    const auto run = [](QCoro::Task<> task) { launch(std::move(task)); };
    const auto openFocus = focusOpenerOf(_frame);
    _scripture = new ScriptureSection(
        app.ui, app.clock,
        [&player](const ScripturePassage& passage) { return scripturePlayback(player, passage); },
        {.onPlayPause = [&player, run](const ScripturePassage& p) { run(player.playScripture(p)); },
         .onSeekRelative = [&player,
                            run](const ScripturePassage& p,
                                 int seconds) { run(player.seekScriptureRelative(p, seconds)); },
         .onSeek =
             [&player, run](const ScripturePassage& p, std::chrono::milliseconds to) {
                 run(player.seekScriptureAbsolute(p, to));
             },
         .onAdjacentVerse =
             [&player, run](const ScripturePassage& p, int direction) {
                 run(player.seekToAdjacentScriptureVerse(p, direction));
             },
         .onMarkerTap = [&player,
                         run](const ScripturePassage& p,
                              int index) { run(player.navigateToScriptureVerse(p, index)); },
         .onVerseLongPress =
             [&player](const ScripturePassage& p, int index) {
                 player.handleScriptureVerseLongPress(p, index);
             },
         .onRangeSelected = [&player](const ScripturePassage& p, qint64 a,
                                      qint64 b) { player.selectScriptureTimeRange(p, a, b); },
         .onClearSelection =
             [&player](const ScripturePassage&) { player.clearScriptureSelection(); },
         .onSpeedTap =
             [&player, run](const ScripturePassage& p) {
                 run(player.passageUsesTts(p) ? player.cycleScriptureTtsSpeed(p)
                                              : player.cycleSpeed());
             },
         .onToggleText = [&player] { player.toggleShowText(PlaybackTextContentType::scripture); },
         .onToggleExpanded =
             [&player, run](const ScripturePassage& p) {
                 run(player.togglePlaybackExpanded(UnderstandPlaybackController::scriptureKey(p)));
             },
         .onOpenFocus =
             [openFocus](const ScripturePassage& p) {
                 openFocus(UnderstandPlaybackController::scriptureKey(p));
             },
         .onChangeVoice = [this](const ScripturePassage&) { pickVoice(); },
         .onTogglePin = pinTogglerOf(app.state),
         .onOpenCopyright =
             [&app](const BibleTranslationInfo& info) {
                 showCopyrightSheet(app.contentTerms, info);
             }});
}

void UnderstandSections::createStudyGuideSection() {
    const UnderstandContext& app = _app;
    UnderstandPlaybackController& player = *_playback;
    const auto run = [](QCoro::Task<> task) { launch(std::move(task)); };
    const TextReading reading = textReadingOf(player);
    _studyGuides = new StudyGuideSection(
        app.ui, app.referencePlayer.tts, app.content.guides,
        {.cards = cardLookups(player),
         .playback = [&player](const QString& key) { return stepPlayback(player, key); },
         .isCached = [&cache =
                          app.contentCache](const QString& url) { return cache.isCached(url); }},
        {.onPlayStep = [&player,
                        run](const StepPlay& step) { run(player.playStep(stepAudioOf(step))); },
         .onSeekRelative =
             [&player, run](const StepPlay& step, int seconds) {
                 run(player.seekStepRelative(stepAudioOf(step), seconds));
             },
         .onSeek =
             [&player, run](const StepPlay& step, std::chrono::milliseconds to) {
                 run(player.seekStepAbsolute(stepAudioOf(step), to));
             },
         .onRangeSelected =
             [&player](const QString& key, qint64 a, qint64 b, qint64 total) {
                 player.selectStepTimeRange(key, a, b, total);
             },
         .onClearRange = [&player](const QString& key) { player.clearStepRangeSelection(key); },
         .onSpeedTap = [&player, run] { run(player.cycleSpeed()); },
         .onToggleReadAloud = reading.toggle,
         .onReadFromSentence = reading.fromSentence,
         .onBeforeReadAloud = reading.before,
         .onCycleSpeechRate = [&player, run] { run(player.cycleTtsSpeed()); },
         .onChangeVoice = [this] { pickVoice(); },
         .onToggleText = [&player] { player.toggleShowText(PlaybackTextContentType::fia); },
         .onToggleExpanded =
             [&player, run](const QString& key, const QString& spoken) {
                 run(player.togglePlaybackExpanded(key, spoken));
             },
         .onOpenFocus = focusOpenerOf(_frame),
         .onMoreActions = [&player,
                           run](const QString& key,
                                const QString& url) { run(player.downloadStepAudio(key, url)); },
         .onCancelDownload = [&player](const QString& key) { player.cancelStepAudioDownload(key); },
         .onTogglePin = pinTogglerOf(app.state),
         .onKeyTermTap =
             [this](const QString& name, const std::optional<FiaKeyTerm>& term, bool installed) {
                 showKeyTerms({{.enriched = term, .name = name}}, 0, installed);
             }});
    _studyGuides->setPinnedOnly(_frame.options().pinnedOnly);
}

void UnderstandSections::createNotesSections() {
    const UnderstandContext& app = _app;
    UnderstandPlaybackController& player = *_playback;
    const TextReading reading = textReadingOf(player);
    const NotesSectionActions notesActions{
        .onToggleReadAloud = reading.toggle,
        .onReadFromSentence = reading.fromSentence,
        .onBeforeReadAloud = reading.before,
        .onCycleSpeechRate = [&player] { return player.cycleTtsSpeed(); },
        .onChangeVoice = [this]() -> QCoro::Task<> {
            pickVoice();
            return readyTask();
        },
        .onToggleText = [&player] { player.toggleShowText(PlaybackTextContentType::otn); },
        .onPauseForCollapse =
            [&player](const QString& key, const QString& text) {
                return player.pausePlaybackForCollapse(key, text);
            },
        .onOpenFocus = focusOpenerOf(_frame),
        .onTogglePin = pinTogglerOf(app.state)};
    _translatorNotes = new NotesSection(app.ui, app.referencePlayer.tts, NotesKind::translatorNotes,
                                        cardLookups(player), notesActions);
    _translationNotes =
        new NotesSection(app.ui, app.referencePlayer.tts, NotesKind::translationNotes,
                         cardLookups(player), notesActions);
}

void UnderstandSections::createMediaSection() {
    const UnderstandContext& app = _app;
    _media = new StudyGuideMediaSection(
        app.ui, {.guides = app.content.guides,
                 .cache = app.contentCache,
                 .screenWake = app.screenWake,
                 .resourceRoot = app.resourceRoot,
                 .onDownloadPack = [&navigator = app.navigator](FiaMediaKind kind) {
                     navigator.showGetContent({.initialCategory = kind == FiaMediaKind::images
                                                                      ? ContentType::images
                                                                      : ContentType::videos});
                 }});
}

void UnderstandSections::createTermSections() {
    const InstalledContent& content = _app.content;
    _keyTerms = new KeyTermSection(
        _app.ui, content.guides,
        {.onOpen = [this](const QList<KeyTermPage>& terms, int index, bool installed) {
            showKeyTerms(terms, index, installed);
        }});
    _translationWords = new ArticleSection(
        _app.ui, ArticleKind::translationWords,
        {.onOpenArticle = [this, &reader = content.translationWords](
                              const QList<DictionaryEntry>& articles,
                              int index) { showArticles(reader, articles, index); },
         .onOpenLicense = [this] { launch(openTranslationWordsLicense()); }});
    _dictionary = new ArticleSection(
        _app.ui, ArticleKind::dictionary,
        {.onOpenArticle = [this, &reader = content.dictionary](
                              const QList<DictionaryEntry>& articles,
                              int index) { showArticles(reader, articles, index); },
         .onOpenLicense =
             [this, &reader = content.dictionary] {
                 showDictionaryLicense(_app.ui, reader.provenance());
             }});
}

TermSheetContext UnderstandSections::termSheetContext(PlaybackTextContentType textType) {
    UnderstandPlaybackController& player = *_playback;
    TermSheetContext context =
        orvel::termSheetContext(_termSheets, player.playbackOwnerId(), textType);
    context.onCycleSpeechRate = [&player] { return player.cycleTtsSpeed(); };
    if (!_app.referencePlayer.tts.voices().isEmpty()) {
        context.onChangeVoice = [this]() -> QCoro::Task<> {
            pickVoice();
            return readyTask();
        };
    }
    context.onBeforeReadAloud = [&player] { launch(player.pauseAudioForTts()); };
    context.prepareReadAloud = [&player] { return player.prepareSharedTtsResourceSwitch(); };
    return context;
}

void UnderstandSections::showKeyTerms(const QList<KeyTermPage>& terms, int index,
                                      bool keyTermsInstalled) {
    launch(_playback->prepareSharedTtsResourceSwitch());
    keepOpenSheet(showKeyTermSheet(_termSheets, termSheetContext(PlaybackTextContentType::keyTerm),
                                   terms, index, keyTermsInstalled));
}

void UnderstandSections::showArticles(const DictionaryContentService& reader,
                                      const QList<DictionaryEntry>& articles, int index) {
    launch(_playback->prepareSharedTtsResourceSwitch());
    keepOpenSheet(showDictionaryEntrySheet(_termSheets,
                                           termSheetContext(PlaybackTextContentType::dictionary),
                                           articles, index, reader));
}

void UnderstandSections::keepOpenSheet(Sheet& sheet) {
    _openSheets.removeAll(nullptr);
    _openSheets.append(&sheet);
}

QCoro::Task<> UnderstandSections::openTranslationWordsLicense() {
    QList<CatalogEntry> installed;
    try {
        const std::shared_ptr<ContentBundleService> bundles = _app.keyTerms.makeBundles();
        installed = co_await guarded(this, bundles->listInstalledEntries(false));
    } catch (const std::exception& error) {
        // The publisher's own line stands in.
        qCInfo(logSections) << "The installed key terms could not be listed:" << error.what();
    }
    orvel::showTranslationWordsLicense(_app.ui, resourceCopyright(installed),
                                       _app.content.translationWords.provenance());
}

UnderstandSections::~UnderstandSections() {
    // Their reading aloud goes through this tab's player.
    for (const QPointer<Sheet>& sheet : std::as_const(_openSheets)) {
        if (sheet) {
            sheet->dismiss();
        }
    }
}

void UnderstandSections::connectPlayback() {
    UnderstandPlaybackController& player = *_playback;
    connect(&player, &UnderstandPlaybackController::changed, this,
            &UnderstandSections::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::savedStateChanged, this,
            &UnderstandSections::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::scriptureSelectionChanged, _scripture,
            &ScriptureSection::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::stepRangeChanged, _studyGuides,
            &StudyGuideSection::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::stepDownloadChanged, _studyGuides,
            &StudyGuideSection::refreshPlayback);
    // Voices that came or went decide again which cards can read aloud.
    connect(&player, &UnderstandPlaybackController::voicesChanged, this,
            &UnderstandSections::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::positionChanged, this,
            [this](const QString& key, std::chrono::milliseconds position) {
                if (key.startsWith(u"scripture:")) {
                    _scripture->setPosition(key, position);
                } else {
                    _studyGuides->setPosition(key, position);
                }
            });
    connect(&player, &UnderstandPlaybackController::audioUnavailable, this,
            [this](const QString& language) { showAudioUnavailableMessage(_app.ui, language); });
    connect(&player, &UnderstandPlaybackController::voiceMissing, this,
            [this] { showVoiceMissingMessage(_app.ui); });
    connect(&player, &UnderstandPlaybackController::stepDownloadFailed, this,
            [this](int failed, int total) {
                _app.ui.snackBars.show(_app.l10n().downloadPartialFailed(failed, total));
            });
    // A copy on the device decides whether a card plays its recording or reads aloud.
    connect(&_app.contentCache, &ContentCacheProvider::changed, _studyGuides,
            &StudyGuideSection::refreshPlayback);
    connect(&_app.contentCache, &ContentCacheProvider::changed, _scripture,
            &ScriptureSection::refreshPlayback);

    connect(&_frame, &UnderstandFrame::viewChanged, this,
            [this](const UnderstandViewChange& change) {
                _playback->stopForViewChange(change.previousScope, change.clearScope);
            });
    connect(&_frame, &UnderstandFrame::hostTabLeft, this,
            [this] { launch(_playback->pauseForLeavingHostTab()); });
    connect(&_frame, &UnderstandFrame::collapsedChanged, this,
            [this] { _scripture->setCollapsed(_frame.biblesCollapsed()); });
    connect(_scripture, &ScriptureSection::collapseToggled, &_frame,
            &UnderstandFrame::toggleBiblesCollapsed);
}

void UnderstandSections::refreshPlayback() {
    followConditions();
    _scripture->refreshPlayback();
    _studyGuides->refreshPlayback();
    _translatorNotes->refreshPlayback();
    _translationNotes->refreshPlayback();
}

UnderstandConditions UnderstandSections::conditions() const {
    const SettingsStore& settings = _app.state.settings();
    QSet<QString> pinned;
    for (const ReferenceAudio& reference : _app.state.referenceAudio().pinnedReferenceAudios()) {
        pinned.insert(reference.key());
    }
    return {.uiLanguage = settings.uiLanguage(),
            .online = _frame.isOnline(),
            .unmetered = _frame.isUnmetered(),
            .audioSourcePreference = settings.audioSourcePreference(),
            .playbackRate = _playback->playbackRate(),
            .ttsSpeechRate = _playback->ttsSpeechRate(),
            .pinnedKeys = pinned,
            .showScriptureText = settings.showPlaybackText(PlaybackTextContentType::scripture),
            .showStudyGuideText = settings.showPlaybackText(PlaybackTextContentType::fia),
            .showNotesText = settings.showPlaybackText(PlaybackTextContentType::otn),
            .hasVoices = !_app.referencePlayer.tts.voices().isEmpty()};
}

void UnderstandSections::followConditions() {
    const UnderstandConditions now = conditions();
    if (_conditions == now) {
        return;
    }
    _conditions = now;
    _scripture->setConditions(now);
    _studyGuides->setConditions(now);
    _translatorNotes->setConditions(now);
    _translationNotes->setConditions(now);
    _media->setConditions(now);
}

void UnderstandSections::update(const UnderstandPassageContent& content) {
    followConditions();
    BibleService& bible = _app.content.bible;
    QList<ScriptureEntry> entries;
    for (const ScripturePassage& passage : content.biblePassages) {
        entries.append({.passage = passage,
                        .translationInfo = bible.translationInfo(passage.translation.toLower())});
    }
    _scripture->setCollapsed(_frame.biblesCollapsed());
    _scripture->setEntries(entries);
    _studyGuides->setPericopes(content.guidePericopes);
    QList<NotesCardSpec> translatorCards;
    for (const OtnNoteGroup& group : content.translatorNoteGroups) {
        translatorCards.append(notesCardSpec(group, _frame.notesText()));
    }
    _translatorNotes->setCards(translatorCards);
    QList<NotesCardSpec> translationCards;
    for (const TranslationNoteGroup& group : content.translationNoteGroups) {
        translationCards.append(notesCardSpec(group, _frame.notesText()));
    }
    _translationNotes->setCards(translationCards);
    _media->setPericopes(content.guidePericopes);
    const QString& uiLanguage = _app.state.settings().uiLanguage();
    _keyTerms->setUiLanguage(uiLanguage);
    _keyTerms->setPericopes(content.guidePericopes);
    _translationWords->setUiLanguage(uiLanguage);
    _translationWords->setArticles(content.translationWords);
    _dictionary->setUiLanguage(uiLanguage);
    _dictionary->setArticles(content.dictionaryEntries);
}

bool UnderstandSections::lists(const QString& key) const {
    return _scripture->cardKeys().contains(key) || _studyGuides->cardKeys().contains(key) ||
           _translatorNotes->cardKeys().contains(key) ||
           _translationNotes->cardKeys().contains(key);
}

std::optional<FocusCard> UnderstandSections::createFocusCard(const QString& key) {
    if (key.startsWith(u"scripture:")) {
        if (QWidget* card = _scripture->createFocusCard(key)) {
            return FocusCard{.widget = card, .accent = ScriptureSection::focusAccent()};
        }
        return std::nullopt;
    }
    if (QWidget* card = _translatorNotes->createFocusCard(key)) {
        return FocusCard{.widget = card, .accent = notesAccent(NotesKind::translatorNotes)};
    }
    if (QWidget* card = _translationNotes->createFocusCard(key)) {
        return FocusCard{.widget = card, .accent = notesAccent(NotesKind::translationNotes)};
    }
    if (QWidget* card = _studyGuides->createFocusCard(key)) {
        return FocusCard{.widget = card,
                         .accent = StudyGuideSection::focusAccent(key.section(u':', -1).toInt())};
    }
    return std::nullopt;
}

void UnderstandSections::pickVoice() {
    showTtsVoicePicker(_app.ui, _app.referencePlayer.tts, _app.state.settings(),
                       {.onChanged = [this] { refreshPlayback(); }});
}

} // namespace orvel
