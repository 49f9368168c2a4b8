/*
 * Turns what the user does on the study cards into calls on the tab's one playback controller, on
 * the frame that opens the focus view, and on the functions that show sheets. Actions that return
 * nothing to the card hand their coroutine to launch and return without awaiting it, while those
 * that return a task leave the waiting to the caller. Term and article sheets share one path: the
 * speech resource switch is launched, a context with a StudyTermReading is made, and the shown
 * sheet is remembered so that the destructor can dismiss it.
 */
#include "screens/understand/understand_card_actions.h"

#include "providers/orvel_app_state.h"
#include "providers/selection/reference_audio_store.h"
#include "screens/understand/understand_context.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/speech/tts_service.h"
#include "services/understand/content_licenses.h"
#include "services/understand/understand_frame.h"
#include "utils/async.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/overlays/sheet.h"
#include "views/reference_cards/copyright_sheet.h"
#include "views/speech/voice_picker.h"

namespace orvel {
namespace {

/// A sheet opened on the study tab reads through the tab's player: the speed step and the voices
/// are the tab's, and the tab's own playback is parked before the sheet reads.
class StudyTermReading final : public StoredTermReading {
public:
    // The card actions and the player are kept as plain references, so both must outlive every
    // sheet that holds this reading. The voices are looked up once here, and offersVoices() keeps
    // that answer even if voices come or go while the sheet is open.
    StudyTermReading(const TermSheetServices& services, PlaybackTextContentType textType,
                     CardReadingActions& actions, UnderstandPlaybackController& player)
        : StoredTermReading(services.app.state, services.tts, textType),
          _actions(actions),
          _player(player),
          _offersVoices(!services.tts.voices().isEmpty()) {}

    QCoro::Task<> cycleSpeechRate() override { return _player.speeds().cycleSpeech(); }
    [[nodiscard]] bool offersVoices() const override { return _offersVoices; }
    // The empty callback is allowed, since UnderstandCardActions::changeVoice tests it before the
    // call. The cards still learn of the new voice through voiceChosen.
    void changeVoice() override { _actions.changeVoice({}); }
    // The pause is launched without being awaited. Work that must be finished before speech starts
    // belongs in prepareReadAloud(), whose task the caller can await.
    void beforeReadAloud() override { launch(_player.focus().pauseAudioForTts()); }
    QCoro::Task<> prepareReadAloud() override {
        return _player.focus().prepareSharedTtsResourceSwitch();
    }

private:
    CardReadingActions& _actions;
    UnderstandPlaybackController& _player;
    /// Whether the service knew a voice as the sheet opened.
    bool _offersVoices;
};

} // namespace

// The context, the frame and the player are held by reference and must outlive this object. The
// term sheet services are gathered once and used for every key-term and article sheet.
UnderstandCardActions::UnderstandCardActions(const UnderstandContext& app, UnderstandFrame& frame,
                                             UnderstandPlaybackController& player, QObject* parent)
    : QObject(parent),
      _app(app),
      _frame(frame),
      _player(player),
      _termSheets{.app = app.keyTerms,
                  .tts = app.referencePlayer.core.tts,
                  .connectivity = app.referencePlayer.core.connectivity,
                  .contentCache = app.contentCache,
                  .contentTerms = &app.contentTerms} {}

// An open sheet may still hold a StudyTermReading, which refers to this object and to the player
// by plain reference. Leaving it open would let its controls reach a destroyed object.
UnderstandCardActions::~UnderstandCardActions() {
    for (const QPointer<Sheet>& sheet : std::as_const(_openSheets)) {
        // The pointer turns null by itself when a sheet has already been deleted, so such an entry
        // is skipped.
        if (sheet) {
            sheet->dismiss();
        }
    }
}

void UnderstandCardActions::playScripture(const ScripturePassage& passage) {
    launch(_player.scripture().play(passage));
}

// Moves by an offset in seconds from the current position, whereas seekScripture takes a position
// on the track in milliseconds.
void UnderstandCardActions::seekScriptureBy(const ScripturePassage& passage, int seconds) {
    launch(_player.scripture().seekRelative(passage, seconds));
}

void UnderstandCardActions::seekScripture(const ScripturePassage& passage,
                                          std::chrono::milliseconds to) {
    launch(_player.scripture().seekAbsolute(passage, to));
}

void UnderstandCardActions::goToAdjacentVerse(const ScripturePassage& passage, int direction) {
    launch(_player.scripture().seekToAdjacentVerse(passage, direction));
}

void UnderstandCardActions::goToVerse(const ScripturePassage& passage, int index) {
    launch(_player.scripture().navigateToVerse(passage, index));
}

void UnderstandCardActions::longPressVerse(const ScripturePassage& passage, int index) {
    _player.scriptureSelection().handleVerseLongPress(passage, index);
}

void UnderstandCardActions::selectScriptureRange(const ScripturePassage& passage, qint64 startMs,
                                                 qint64 endMs) {
    _player.scriptureSelection().selectTimeRange(passage, startMs, endMs);
}

// The passage goes unused because clear() takes none: the selection is dropped whichever card
// asks.
void UnderstandCardActions::clearScriptureSelection(const ScripturePassage&) {
    _player.scriptureSelection().clear();
}

// Two separate speeds are at work. A passage that is read aloud steps the speech speed, while one
// with a recording steps the same audio speed as cycleSpeed() does for the study guide steps.
void UnderstandCardActions::tapScriptureSpeed(const ScripturePassage& passage) {
    launch(_player.modes().passageUsesTts(passage) ? _player.scripture().cycleSpeechSpeed(passage)
                                                   : _player.speeds().cycleAudio());
}

void UnderstandCardActions::toggleScriptureText() {
    _player.shownText().toggle(PlaybackTextContentType::scripture);
}

// Expansion, focus and playback state all address a passage by scripturePassageKey, so a key built
// in another way would miss its card.
void UnderstandCardActions::toggleScriptureExpanded(const ScripturePassage& passage) {
    launch(_player.focus().toggleExpanded(scripturePassageKey(passage)));
}

void UnderstandCardActions::openScriptureFocus(const ScripturePassage& passage) {
    _frame.enterFocus(scripturePassageKey(passage));
}

void UnderstandCardActions::openCopyright(const BibleTranslationInfo& info) {
    showCopyrightSheet(_app.contentTerms, info);
}

void UnderstandCardActions::playStep(const StepAudio& step) {
    launch(_player.steps().play(step));
}

void UnderstandCardActions::seekStepBy(const StepAudio& step, int seconds) {
    launch(_player.steps().seekRelative(step, seconds));
}

void UnderstandCardActions::seekStep(const StepAudio& step, std::chrono::milliseconds to) {
    launch(_player.steps().seekAbsolute(step, to));
}

// The range is stored under the step's key, and stepPlayback() shows it just on the card with that
// key.
void UnderstandCardActions::selectStepRange(const QString& key, qint64 startMs, qint64 endMs,
                                            qint64 totalMs) {
    _player.steps().selectTimeRange(key, startMs, endMs, totalMs);
}

void UnderstandCardActions::clearStepRange(const QString& key) {
    _player.steps().clearRange(key);
}

void UnderstandCardActions::cycleSpeed() {
    launch(_player.speeds().cycleAudio());
}

void UnderstandCardActions::toggleStudyGuideText() {
    _player.shownText().toggle(PlaybackTextContentType::fia);
}

void UnderstandCardActions::toggleStepExpanded(const QString& key, const QString& spokenText) {
    launch(_player.focus().toggleExpanded(key, spokenText));
}

void UnderstandCardActions::downloadStepAudio(const QString& key, const QString& audioUrl) {
    launch(_player.stepDownloads().download(key, audioUrl));
}

// Takes the key that downloadStepAudio was given, not the address of the audio.
void UnderstandCardActions::cancelStepDownload(const QString& key) {
    _player.stepDownloads().cancel(key);
}

// Opens the sheet with a list of one page, at index 0. Without an enriched term the page still
// carries the name.
void UnderstandCardActions::openKeyTerm(const QString& name, const std::optional<FiaKeyTerm>& term,
                                        bool hasKeyTermsBundle) {
    openKeyTerms({{.enriched = term, .name = name}}, 0, hasKeyTermsBundle);
}

void UnderstandCardActions::toggleNotesText() {
    _player.shownText().toggle(PlaybackTextContentType::otn);
}

// The task is returned rather than launched, so the card can wait for the pause before it
// collapses.
QCoro::Task<> UnderstandCardActions::pauseForCollapse(const QString& key, const QString& text) {
    return _player.focus().pausePlaybackForCollapse(key, text);
}

void UnderstandCardActions::toggleReadAloud(const InlineText& text) {
    launch(_player.reading().toggle(text));
}

void UnderstandCardActions::readFromSentence(const InlineText& text, int sentence) {
    launch(_player.reading().speakFromSentence(text, sentence));
}

void UnderstandCardActions::beforeReadAloud() {
    launch(_player.focus().prepareSharedTtsResourceSwitch());
}

QCoro::Task<> UnderstandCardActions::cycleSpeechRate() {
    return _player.speeds().cycleSpeech();
}

// The picker may outlast this object, hence the guarded pointer. If the object is gone, the signal
// is left out but the caller's callback still runs; otherwise the signal goes out first.
void UnderstandCardActions::changeVoice(std::function<void()> onChosen) {
    showTtsVoicePicker(_app.ui, _app.referencePlayer.core.tts, _app.state.settings(),
                       {.onChanged = [self = QPointer(this), onChosen = std::move(onChosen)] {
                           if (self) {
                               emit self->voiceChosen();
                           }
                           // Calling an empty std::function would throw, and StudyTermReading
                           // passes an empty one.
                           if (onChosen) {
                               onChosen();
                           }
                       }});
}

void UnderstandCardActions::openFocus(const QString& key) {
    _frame.enterFocus(key);
}

void UnderstandCardActions::togglePin(const ReferenceAudio& reference) {
    _app.state.referenceAudio().togglePinReferenceAudio(reference);
}

TermSheetContext UnderstandCardActions::termSheetContext(PlaybackTextContentType textType) {
    // The qualified name is needed because this member hides the free function of the same name.
    TermSheetContext context =
        orvel::termSheetContext(_termSheets, _player.focus().ownerId(), textType);
    // Replaces the context's reading with one that goes through the tab's player. A new one for
    // each sheet also looks up the voices afresh.
    context.reading = std::make_shared<StudyTermReading>(_termSheets, textType, *this, _player);
    return context;
}

void UnderstandCardActions::openKeyTerms(const QList<KeyTermPage>& terms, int index,
                                         bool keyTermsInstalled) {
    // Launched ahead of the sheet so that the tab's playback starts giving way first. It is not
    // awaited, so the sheet opens without waiting for it.
    launch(_player.focus().prepareSharedTtsResourceSwitch());
    keepOpenSheet(showKeyTermSheet(_termSheets, termSheetContext(PlaybackTextContentType::keyTerm),
                                   terms, index, keyTermsInstalled));
}

// Every kind other than the dictionary gets the translation words.
const DictionaryContentService& UnderstandCardActions::articlesOf(ArticleKind kind) const {
    return kind == ArticleKind::dictionary ? _app.content.dictionary
                                           : _app.content.translationWords;
}

void UnderstandCardActions::openArticles(ArticleKind kind, const QList<DictionaryEntry>& articles,
                                         int index) {
    launch(_player.focus().prepareSharedTtsResourceSwitch());
    keepOpenSheet(showDictionaryEntrySheet(_termSheets,
                                           termSheetContext(PlaybackTextContentType::dictionary),
                                           articles, index, articlesOf(kind)));
}

void UnderstandCardActions::keepOpenSheet(Sheet& sheet) {
    // Entries of deleted sheets are dropped before the new one is added, so the list does not grow
    // with each opening. After three sheets were opened and deleted, a fourth leaves one entry.
    _openSheets.removeAll(nullptr);
    _openSheets.append(&sheet);
}

// The dictionary's notice is at hand at once, while that of the translation words has to be
// awaited and so goes through a coroutine.
void UnderstandCardActions::openArticleLicense(ArticleKind kind) {
    if (kind == ArticleKind::dictionary) {
        showArticleLicense(_app.ui, kind, dictionaryLicenseNotice(articlesOf(kind).provenance()));
    } else {
        launch(showTranslationWordsLicense());
    }
}

QCoro::Task<> UnderstandCardActions::showTranslationWordsLicense() {
    // The wait is tied to this object, because the line after it reads a member.
    const QString notice = co_await guarded(
        this, translationWordsLicenseNotice(_app.keyTerms.makeBundles(),
                                            _app.content.translationWords.provenance()));
    showArticleLicense(_app.ui, ArticleKind::translationWords, notice);
}

} // namespace orvel
