/*
 * Builds the sections of the study list around one playback controller and one card actions
 * object, and keeps them in step with both. Content comes in through update(), which hands each
 * section its share of the passage. Playback goes the other way: the sections hold lookups that
 * read the controller when called, and its signals lead to refreshPlayback() or to a single
 * section. Both paths first run followConditions(), which passes on settings, network state,
 * speeds and pins when they have changed. The frame owns the collapsed state, and
 * createFocusCard() asks the sections for the enlarged copy of a card.
 */
#include "screens/understand/understand_sections.h"

#include "models/content/catalog_entry.h"
#include "models/references/reference_audio.h"
#include "providers/orvel_app_state.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_card_actions.h"
#include "screens/understand/understand_context.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/playback/playback_services.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/speech/tts_service.h"
#include "services/understand/understand_frame.h"
#include "utils/async.h"
#include "views/context/navigator.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/speech/playback_notices.h"
#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_media_section.h"
#include "views/understand/study_guide_section.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/key_term_section.h"

namespace orvel {
namespace {

/// The step that a study guide card's key, the step's source id, names.
int stepIndexOfKey(const QString& key) {
    // A temporary reference with just its type and source id is enough here, and it leaves the
    // parsing of step ids to ReferenceAudio.
    return ReferenceAudio{.type = ReferenceKind::fiaStep, .sourceId = key}.fiaStepIndex();
}

UnderstandPlaybackServices playbackServicesOf(const UnderstandContext& app) {
    // The lambda below captures this by reference and outlives the function. That works because
    // the name is bound to the service itself, which must in turn outlive the controller.
    BibleService& bible = app.content.bible;
    return {.core = app.referencePlayer.core,
            .cache = app.contentCache,
            .resourceRoot = app.resourceRoot,
            .translationLanguage = [&bible](const QString& translation) {
                // Translation names are lowercased before the lookup, as in update(), so "ABC" is
                // looked up as "abc". An unknown translation gives an empty language.
                const auto info = bible.translationInfo(translation.toLower());
                return info ? info->language : QString();
            }};
}

// The lambdas hold the controller by reference and ask it at each call. A card therefore sees the
// current state without being handed a copy, but must not call them after the controller is gone.
CardPlaybackLookups cardLookupsOf(const UnderstandPlaybackController& playback) {
    return {
        .viewState =
            [&playback](const QString& key) { return playback.states().viewStateFor(key); },
        .readAloud =
            [&playback](const QString& key, const QString& text) {
                return playback.reading().viewState(key, text);
            },
        .isLiveReadAloud =
            [&playback](const QString& key, const QString& text) {
                return playback.reading().isLive(key, text);
            },
        .hasVoice =
            [&playback](const QString& locale) { return playback.audioPossible(false, locale); }};
}

ScripturePlayback scripturePlayback(UnderstandPlaybackController& playback,
                                    const ScripturePassage& passage) {
    // This one answer also picks the source of the total length below: the controller's length for
    // reading aloud, or the length of the recording.
    const bool readAloud = playback.modes().passageUsesTts(passage);
    ScripturePlayback shown{.view = playback.states().viewStateFor(scripturePassageKey(passage)),
                            .readAloud = readAloud,
                            .markers = playback.modes().playbackVerseMarkers(passage),
                            .totalMs = readAloud ? playback.modes().playbackTotalMs(passage)
                                                 : playback.scripture().recordingLengthOf(passage),
                            .voiceMissing = playback.modes().scriptureVoiceMissing(passage)};
    if (const auto selection = playback.scriptureSelection().selectionFor(passage)) {
        // A selection is shown either as verses or as a time range, not both. It counts as verses
        // when both ends are set; with one end missing, a window of 4000 to 9000 ms is shown as
        // that time range.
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
    StepPlayback shown{.view = playback.states().viewStateFor(key),
                       .isDownloading = playback.stepDownloads().isDownloading(key),
                       .downloadProgress = playback.stepDownloads().progress(key)};
    // The controller hands out a single range, so the key is compared: a range set on step A
    // leaves the card of step B without one.
    if (const auto& range = playback.steps().range(); range && range->key == key) {
        shown.range =
            TrackTimeRange{.startMs = range->window.startMs, .endMs = range->window.endMs};
    }
    return shown;
}

} // namespace

// The order matters. The actions are built from the player, so the class must declare _playback
// ahead of _actions; members are destroyed in reverse, which lets the actions dismiss their sheets
// while the player still exists. The sections need both, and connectPlayback() comes last because
// it connects to sections that must already exist.
UnderstandSections::UnderstandSections(const UnderstandContext& app, UnderstandFrame& frame,
                                       QObject* parent)
    : QObject(parent),
      _app(app),
      _frame(frame),
      _playback(std::make_unique<UnderstandPlaybackController>(playbackServicesOf(app),
                                                               frame.options().hostTab)),
      _actions(std::make_unique<UnderstandCardActions>(app, frame, *_playback)) {
    createScriptureSection();
    createStudyGuideSection();
    createNotesSections();
    createMediaSection();
    createTermSections();
    connectPlayback();
}

void UnderstandSections::createScriptureSection() {
    // A local reference lets the lambda capture the controller itself rather than this object.
    UnderstandPlaybackController& player = *_playback;
    _scripture = new ScriptureSection(
        _app.ui, _app.clock,
        [&player](const ScripturePassage& passage) { return scripturePlayback(player, passage); },
        *_actions);
}

void UnderstandSections::createStudyGuideSection() {
    UnderstandPlaybackController& player = *_playback;
    _studyGuides = new StudyGuideSection(
        _app.ui, _app.referencePlayer.core.tts, _app.content.guides,
        {.cards = cardLookupsOf(player),
         .playback = [&player](const QString& key) { return stepPlayback(player, key); },
         .isCached = [&cache =
                          _app.contentCache](const QString& url) { return cache.isCached(url); }},
        *_actions);
    // Taken from the frame's options once, at creation; update() does not set it again.
    _studyGuides->setPinnedOnly(_frame.options().pinnedOnly);
}

// Both sections are of the same class and read the same controller; the kind tells them apart,
// here and in the accent of their focus cards.
void UnderstandSections::createNotesSections() {
    TtsService& tts = _app.referencePlayer.core.tts;
    _translatorNotes = new NotesSection(_app.ui, tts, NotesKind::translatorNotes,
                                        cardLookupsOf(*_playback), *_actions);
    _translationNotes = new NotesSection(_app.ui, tts, NotesKind::translationNotes,
                                         cardLookupsOf(*_playback), *_actions);
}

void UnderstandSections::createMediaSection() {
    const UnderstandContext& app = _app;
    _media = new StudyGuideMediaSection(
        app.ui, {.guides = app.content.guides,
                 .cache = app.contentCache,
                 .screenWake = app.screenWake,
                 .coordinator = app.referencePlayer.core.playback.coordinator(),
                 .resourceRoot = app.resourceRoot,
                 .onDownloadPack = [&navigator = app.navigator](FiaMediaKind kind) {
                     // Opens the download page at the category that matches the missing medium:
                     // images for images, videos for any other kind.
                     navigator.showGetContent({.initialCategory = kind == FiaMediaKind::images
                                                                      ? ContentType::images
                                                                      : ContentType::videos});
                 }});
}

// These three take the actions but no playback lookups, so refreshPlayback() and
// followConditions() pass them by. Their language and content arrive through update().
void UnderstandSections::createTermSections() {
    _keyTerms = new KeyTermSection(_app.ui, _app.content.guides, *_actions);
    _translationWords = new ArticleSection(_app.ui, ArticleKind::translationWords, *_actions);
    _dictionary = new ArticleSection(_app.ui, ArticleKind::dictionary, *_actions);
}

// The lookups are made anew at each call but read the same controller as the sections' own, so
// cards outside this class show the same playback state. They must not be used after this object
// is destroyed.
CardPlaybackLookups UnderstandSections::cardLookups() const {
    return cardLookupsOf(*_playback);
}

CardReadingActions& UnderstandSections::cardActions() const {
    return *_actions;
}

// Defined here because unique_ptr needs the complete types of the controller and the actions to
// delete them.
UnderstandSections::~UnderstandSections() = default;

// Signals that can affect several kinds of cards go to refreshPlayback(), while those about one
// kind go straight to its section. Each connection names a receiver object, so Qt drops it when
// that object is destroyed.
void UnderstandSections::connectPlayback() {
    UnderstandPlaybackController& player = *_playback;
    connect(&player, &UnderstandPlaybackController::changed, this,
            &UnderstandSections::refreshPlayback);
    connect(&player.states(), &CardStates::savedStateChanged, this,
            &UnderstandSections::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::scriptureSelectionChanged, _scripture,
            &ScriptureSection::refreshPlayback);
    connect(&player, &UnderstandPlaybackController::stepRangeChanged, _studyGuides,
            &StudyGuideSection::refreshPlayback);
    connect(&player.stepDownloads(), &StepAudioDownloads::downloadChanged, _studyGuides,
            &StudyGuideSection::refreshPlayback);
    // Voices that came or went decide again which cards can read aloud.
    connect(&player, &UnderstandPlaybackController::voicesChanged, this,
            &UnderstandSections::refreshPlayback);
    connect(_actions.get(), &UnderstandCardActions::voiceChosen, this,
            &UnderstandSections::refreshPlayback);
    connect(&player.card(), &ActiveCard::positionChanged, this,
            [this](const QString& key, std::chrono::milliseconds position) {
                // Position changes bypass refreshPlayback() and reach one section, so moving along
                // a track does not make every card look up its state again. Any key that is not
                // scripture goes to the study guides.
                if (isKeyOf(ReferenceKind::scripture, key)) {
                    _scripture->setPosition(key, position);
                } else {
                    _studyGuides->setPosition(key, position);
                }
            });
    connect(&player, &UnderstandPlaybackController::audioUnavailable, this,
            [this](const QString& language) { showAudioUnavailableMessage(_app.ui, language); });
    connect(&player.reading(), &InlineReading::voiceMissing, this,
            [this] { showVoiceMissingMessage(_app.ui); });
    connect(&player.stepDownloads(), &StepAudioDownloads::downloadFailed, this,
            [this](int failed, int total) {
                // The message gets both counts: if 2 of 5 files failed, it is given 2 and 5.
                _app.ui.snackBars.show(_app.l10n().downloadPartialFailed(failed, total));
            });
    // A copy on the device decides whether a card plays its recording or reads aloud.
    connect(&_app.contentCache, &ContentCacheProvider::changed, _studyGuides,
            &StudyGuideSection::refreshPlayback);
    connect(&_app.contentCache, &ContentCacheProvider::changed, _scripture,
            &ScriptureSection::refreshPlayback);

    connect(&_frame, &UnderstandFrame::viewChanged, this,
            [this](const UnderstandViewChange& change) {
                // The scope that was left travels with the signal, so the player can tell what to
                // stop without asking the frame.
                _playback->focus().stopForViewChange(change.previousScope, change.clearScope);
            });
    connect(&_frame, &UnderstandFrame::hostTabLeft, this,
            [this] { launch(_playback->focus().pauseForLeavingHostTab()); });
    // A tap on the collapse control makes a round trip: the section emits collapseToggled, the
    // frame flips its state and emits collapsedChanged, and the section is then set from the
    // frame. The frame's value stays the one that counts.
    connect(&_frame, &UnderstandFrame::collapsedChanged, this,
            [this] { _scripture->setCollapsed(_frame.biblesCollapsed()); });
    connect(_scripture, &ScriptureSection::collapseToggled, &_frame,
            &UnderstandFrame::toggleBiblesCollapsed);
}

// The conditions go first, so that the cards look up their playback with the current speeds, pins
// and voices already in place.
void UnderstandSections::refreshPlayback() {
    followConditions();
    _scripture->refreshPlayback();
    _studyGuides->refreshPlayback();
    _translatorNotes->refreshPlayback();
    _translationNotes->refreshPlayback();
}

// Takes a snapshot of everything outside the passage that shapes the cards. The two speeds come
// from the player and the other preferences from the settings. A value that should make cards
// change has to be part of this struct, since followConditions() compares nothing else.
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
            .playbackRate = _playback->speeds().audioRate(),
            .ttsSpeechRate = _playback->speeds().speechRate(),
            .pinnedKeys = pinned,
            .showScriptureText = settings.showPlaybackText(PlaybackTextContentType::scripture),
            .showStudyGuideText = settings.showPlaybackText(PlaybackTextContentType::fia),
            .showNotesText = settings.showPlaybackText(PlaybackTextContentType::otn),
            .hasVoices = !_app.referencePlayer.core.tts.voices().isEmpty()};
}

void UnderstandSections::followConditions() {
    const UnderstandConditions now = conditions();
    // Equal conditions end the call here, which keeps it cheap to run on every playback change.
    if (_conditions == now) {
        return;
    }
    // Stored before the sections are told. Should a setter lead back here, the comparison already
    // matches and the call ends instead of repeating the round.
    _conditions = now;
    _scripture->setConditions(now);
    _studyGuides->setConditions(now);
    _translatorNotes->setConditions(now);
    _translationNotes->setConditions(now);
    _media->setConditions(now);
}

void UnderstandSections::update(const UnderstandPassageContent& content) {
    // Runs before the content is set, so new cards are built under the current conditions.
    followConditions();
    BibleService& bible = _app.content.bible;
    QList<ScriptureEntry> entries;
    for (const ScripturePassage& passage : content.biblePassages) {
        // The entry is added even when no information is found for its translation, so the passage
        // is still listed.
        entries.append({.passage = passage,
                        .translationInfo = bible.translationInfo(passage.translation.toLower())});
    }
    // Set ahead of the entries, so that the new list is built in the right state.
    _scripture->setCollapsed(_frame.biblesCollapsed());
    _scripture->setEntries(entries);
    _studyGuides->setPericopes(content.guidePericopes);
    QList<NotesCardSpec> translatorCards;
    for (const OtnNoteGroup& group : content.translatorNoteGroups) {
        // The converted texts come from the frame's shared cache, which both kinds of notes use.
        translatorCards.append(notesCardSpec(group, _frame.notesText()));
    }
    _translatorNotes->setCards(translatorCards);
    QList<NotesCardSpec> translationCards;
    for (const TranslationNoteGroup& group : content.translationNoteGroups) {
        translationCards.append(notesCardSpec(group, _frame.notesText()));
    }
    _translationNotes->setCards(translationCards);
    // The same pericopes feed the study guides, the media and the key terms, so a change of
    // passage must reach all three.
    _media->setPericopes(content.guidePericopes);
    const QString& uiLanguage = _app.state.settings().uiLanguage();
    _keyTerms->setUiLanguage(uiLanguage);
    _keyTerms->setPericopes(content.guidePericopes);
    _translationWords->setUiLanguage(uiLanguage);
    _translationWords->setArticles(content.translationWords);
    _dictionary->setUiLanguage(uiLanguage);
    _dictionary->setArticles(content.dictionaryEntries);
}

// Asks the same four sections that createFocusCard() can make a card from. Media, key terms and
// articles are left out because they offer no focus card.
bool UnderstandSections::lists(const QString& key) const {
    return _scripture->cardKeys().contains(key) || _studyGuides->cardKeys().contains(key) ||
           _translatorNotes->cardKeys().contains(key) ||
           _translationNotes->cardKeys().contains(key);
}

// Returns nothing when no section makes a card for the key, so the caller must be ready for that.
// Apart from scripture, which is recognised by its key, the sections are asked in turn and a null
// card means trying the next one.
std::optional<FocusCard> UnderstandSections::createFocusCard(const QString& key) {
    if (isKeyOf(ReferenceKind::scripture, key)) {
        if (QWidget* card = _scripture->createFocusCard(key)) {
            return FocusCard{.widget = card, .accent = ScriptureSection::focusAccent()};
        }
        // A scripture key stops here even without a card, as the other sections hold none of that
        // kind.
        return std::nullopt;
    }
    if (QWidget* card = _translatorNotes->createFocusCard(key)) {
        return FocusCard{.widget = card, .accent = notesAccent(NotesKind::translatorNotes)};
    }
    if (QWidget* card = _translationNotes->createFocusCard(key)) {
        return FocusCard{.widget = card, .accent = notesAccent(NotesKind::translationNotes)};
    }
    if (QWidget* card = _studyGuides->createFocusCard(key)) {
        // The accent of a study guide depends on the step, so the step's index is read back from
        // the key.
        return FocusCard{.widget = card,
                         .accent = StudyGuideSection::focusAccent(stepIndexOfKey(key))};
    }
    return std::nullopt;
}

} // namespace orvel
