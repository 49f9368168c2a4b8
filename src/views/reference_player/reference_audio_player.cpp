/*
 * Keeps one card for the current reference and passes calls between it and the controller that
 * plays it. Changes in the controller, the connection or the content cache lead to refreshCard(),
 * which builds a new card if the reference now calls for another kind and otherwise refreshes the
 * present one. Position changes take a shorter path. Presses come back through thin methods that
 * start controller tasks with run() or call the controller directly. Cards may refer to the
 * controller, so they are deleted before it.
 */
#include "views/reference_player/reference_audio_player.h"

#include "providers/orvel_app_state.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "views/kit/layout/flex_layout.h"
#include "views/reference_player/minimal_reference_card.h"
#include "views/reference_player/notes_reference_card.h"
#include "views/reference_player/recording_reference_card.h"
#include "views/reference_player/scripture_reference_card.h"
#include "views/reference_player/step_reference_card.h"
#include "views/speech/voice_picker.h"

namespace orvel {

// The first test that holds decides. A scripture or step reference that lacks its data drops
// through to the later tests, with minimal at the end. A note whose text is two spaces trims to
// nothing and becomes minimal. A recording reference is accepted even without a recording in it,
// so its card has to check for one.
ReferenceCardKind referenceCardKindFor(const ReferenceAudio& reference) {
    if (reference.isScripture() && reference.passage) {
        return ReferenceCardKind::scripture;
    }
    if (reference.isFiaStep() && reference.step) {
        return ReferenceCardKind::step;
    }
    if (reference.isInlineNote()) {
        return reference.speakableText.trimmed().isEmpty() ? ReferenceCardKind::minimal
                                                           : ReferenceCardKind::notes;
    }
    if (reference.isRecording()) {
        return ReferenceCardKind::recording;
    }
    return ReferenceCardKind::minimal;
}

// The controller is built from _options.player because options has been moved from by then; this
// relies on _options being declared before _controller. Connectivity and the cache are connected
// here once, while the controller's signals have their own method, to be repeated for a
// replacement.
ReferenceAudioPlayer::ReferenceAudioPlayer(const Ui& ui, const Clock& clock,
                                           ReferencePlayerServices services,
                                           ReferenceAudioPlayerOptions options,
                                           const ContentCacheProvider* contentCache)
    : _ui(ui),
      _clock(clock),
      _services(services),
      _options(std::move(options)),
      _controller(std::make_unique<ReferenceAudioPlayerController>(services, _options.player)) {
    // rebuildCard() casts this layout to FlexLayout, so it must be set first.
    setLayout(column({}));
    connectController();
    // Whether a passage is heard or read aloud, and what its card offers, follow the connection.
    connect(&services.core.connectivity, &ConnectivityProvider::changed, this,
            &ReferenceAudioPlayer::refreshCard);
    if (contentCache != nullptr) {
        connect(contentCache, &ContentCacheProvider::changed, this,
                &ReferenceAudioPlayer::refreshCard);
    }
    rebuildCard();
}

// The cards are child widgets, which the QWidget base would delete after the members, and thus
// after the controller they refer to. Deleting them here turns that order round.
ReferenceAudioPlayer::~ReferenceAudioPlayer() {
    deleteCards();
}

void ReferenceAudioPlayer::setOptions(ReferenceAudioPlayerOptions options) {
    // Compared before the move, while the old options are still there. The recording card builds
    // both values into its layout, so a change of either needs a new card.
    const bool styleChanged = options.useStepCardStyle != _options.useStepCardStyle ||
                              options.fillsAvailableHeight != _options.fillsAvailableHeight;
    const bool engineChanged = options.player.engine != _options.player.engine;
    _options = std::move(options);
    if (engineChanged) {
        // A controller plays with one engine all its life: another engine needs another
        // controller, which finds where the reference was in the saved states.
        deleteCards();
        // The old controller ends before the new one is made; the assignment alone would let both
        // live for a moment. Its connections go with it, hence connectController() again.
        _controller.reset();
        _controller = std::make_unique<ReferenceAudioPlayerController>(_services, _options.player);
        connectController();
        rebuildCard();
        return;
    }
    // Comes before the check of the kind, which is judged by the reference the controller then
    // holds.
    _controller->setConfig(_options.player);
    if (styleChanged || referenceCardKindFor(_controller->reference()) != _kind) {
        rebuildCard();
    } else {
        refreshCard();
    }
}

// To be called once for a controller: a second call would connect the same signals again and run
// their handlers twice. Position changes have their own handler, so they don't refresh the whole
// card.
void ReferenceAudioPlayer::connectController() {
    connect(_controller.get(), &ReferenceAudioPlayerController::changed, this,
            &ReferenceAudioPlayer::refreshCard);
    connect(_controller.get(), &ReferenceAudioPlayerController::positionChanged, this,
            &ReferenceAudioPlayer::refreshPosition);
    connect(_controller.get(), &ReferenceAudioPlayerController::expandForPlayRequested, this,
            &ReferenceAudioPlayer::expandForPlayIfNeeded);
}

void ReferenceAudioPlayer::deleteCards() {
    // The cards, also one that waits to be deleted, lean on the controller: they go first.
    _card = nullptr;
    // Direct children are enough, as a card deletes its own. A recursive search would also list
    // widgets inside the cards, and these would be deleted twice.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QWidget* ReferenceAudioPlayer::card() const {
    return _card;
}

QWidget& ReferenceAudioPlayer::heading() {
    return _card ? _card->heading() : *this;
}

// Replaces the card even if the kind is unchanged, as setOptions() needs for a new style. _kind is
// stored along with it because refreshCard() compares against it.
void ReferenceAudioPlayer::rebuildCard() {
    auto& layout = static_cast<FlexLayout&>(*this->layout());
    layout.clear();
    _card = nullptr;
    _kind = referenceCardKindFor(_controller->reference());
    switch (_kind) {
    case ReferenceCardKind::scripture:
        _card = new ScriptureReferenceCard(*this);
        break;
    case ReferenceCardKind::step:
        _card = new StepReferenceCard(*this);
        break;
    case ReferenceCardKind::notes:
        _card = new NotesReferenceCard(*this);
        break;
    case ReferenceCardKind::recording:
        _card = new RecordingReferenceCard(*this);
        break;
    case ReferenceCardKind::minimal:
        _card = new MinimalReferenceCard(*this);
        break;
    }
    layout.add(_card);
    _card->refresh();
    fitCardToColumn();
}

// Needs a card, which both callers have made sure of, and runs after its refresh(), which settles
// whether text is shown. A filling card gets flex 1, any other 0, and the same answer is set on
// the player itself, so that both levels agree.
void ReferenceAudioPlayer::fitCardToColumn() {
    // Only the text of an open card fills the column: a card without it is its header and
    // controls, which a whole column would leave as an empty box.
    const bool fills = _options.fillsAvailableHeight && _card->fillsColumn();
    static_cast<FlexLayout&>(*layout()).setFlex(_card, fills ? 1 : 0);
    // The column the player stands in gives it the free height only while the card takes it.
    setTakesFreeHeight(*this, fills);
}

void ReferenceAudioPlayer::refreshCard() {
    if (referenceCardKindFor(_controller->reference()) != _kind) {
        rebuildCard();
        return;
    }
    if (_card != nullptr) {
        _card->refresh();
        fitCardToColumn();
    }
}

void ReferenceAudioPlayer::refreshPosition() {
    if (_card != nullptr) {
        _card->refreshPosition();
    }
}

// The task is handed over and no result comes back, so a caller can't count on the operation being
// done on the next line.
void ReferenceAudioPlayer::run(QCoro::Task<> task) {
    launch(std::move(task));
}

void ReferenceAudioPlayer::runPlayAction() {
    run(_controller->runPlayAction());
}

void ReferenceAudioPlayer::runInlinePlayAction(const QString& text) {
    run(_controller->runInlinePlayAction(inlineRequest(text)));
}

void ReferenceAudioPlayer::togglePlayPause() {
    run(_controller->transport().togglePlayPause());
}

void ReferenceAudioPlayer::toggleExpanded() {
    run(_controller->toggleExpanded());
}

void ReferenceAudioPlayer::toggleInlineTts(const QString& text) {
    run(_controller->inlineReading().toggle(inlineRequest(text)));
}

void ReferenceAudioPlayer::speakInlineTtsFromSentence(const QString& text, int sentence) {
    run(_controller->inlineReading().speakFromSentence(inlineRequest(text), sentence));
}

void ReferenceAudioPlayer::showVoicePicker() {
    showTtsVoicePicker(_ui, _services.core.tts, _services.core.state.settings(),
                       {.hasHandle = false});
}

// Built from the current reference at the time of the call, so the locale follows a change of
// options. Normalizing is on except for an assist.
InlineText ReferenceAudioPlayer::inlineRequest(const QString& text) const {
    return {.text = text,
            .locale = ReferenceSourceRule::inlineTtsLocale(_controller->reference()),
            .normalizeReferences = !_controller->reference().isAssist()};
}

const ReferenceAudio& ReferenceAudioPlayer::reference() const {
    return _controller->reference();
}

TtsService& ReferenceAudioPlayer::speech() const {
    return _controller->tts();
}

bool ReferenceAudioPlayer::isExpanded() const {
    return _controller->states().isExpanded();
}

bool ReferenceAudioPlayer::showsText() const {
    return _controller->showText();
}

bool ReferenceAudioPlayer::canToggleText() const {
    return _controller->audioPossibleForActiveReference();
}

InlineReadingState ReferenceAudioPlayer::readingState(const QString& text) const {
    return _controller->inlineReading().viewState(text);
}

bool ReferenceAudioPlayer::ownsReading() const {
    return _controller->states().isReadingInline(_controller->reference());
}

QString ReferenceAudioPlayer::readingLocale() const {
    return ReferenceSourceRule::inlineTtsLocale(_controller->reference());
}

double ReferenceAudioPlayer::speechRate() const {
    return _controller->speeds().speechRate();
}

Qt::LayoutDirection ReferenceAudioPlayer::readingDirection() const {
    return ReferenceSourceRule::inlineTextDirection(_controller->reference());
}

void ReferenceAudioPlayer::toggleShowText() {
    _controller->toggleShowText();
}

void ReferenceAudioPlayer::cycleSpeechSpeed() {
    run(_controller->speeds().cycleSpeech());
}

void ReferenceAudioPlayer::silenceBeforeReading() {
    run(_controller->transport().stopIfPlaying());
}

// Both tests must be false for a recording to count as the source. A step that needs no speech but
// is being read in place gives true && false, so false.
bool ReferenceAudioPlayer::playsRecording() const {
    return !_controller->sourceRule().fiaStepShouldUseTts(_controller->reference()) &&
           !_controller->states().isReadingInline(_controller->reference());
}

PlayerState ReferenceAudioPlayer::playerState() const {
    return _controller->playhead().state();
}

std::chrono::milliseconds ReferenceAudioPlayer::position() const {
    return _controller->playhead().position();
}

std::chrono::milliseconds ReferenceAudioPlayer::duration() const {
    return _controller->playhead().duration();
}

std::chrono::milliseconds ReferenceAudioPlayer::recordingLength() const {
    return _controller->passageRecordingLength();
}

// The result refers to the controller's state, so it must not be kept across setOptions(), which
// may replace the controller.
const std::optional<VerseWindow>& ReferenceAudioPlayer::pickedStretch() const {
    return _controller->verses().genericRange();
}

double ReferenceAudioPlayer::playbackRate() const {
    return _controller->speeds().audioRate();
}

void ReferenceAudioPlayer::seekBy(int seconds) {
    run(_controller->transport().seekRelative(seconds));
}

void ReferenceAudioPlayer::seekTo(std::chrono::milliseconds at) {
    run(_controller->transport().seekAbsolute(at));
}

// One of three sets of selection calls: pickTime() uses the scripture one, and the recording card
// calls the recording one itself. Clearing has to go through the matching call.
void ReferenceAudioPlayer::pickStretch(qint64 start, qint64 end) {
    _controller->verses().selectGenericAudioTimeRange(start, end);
}

void ReferenceAudioPlayer::clearStretch() {
    _controller->verses().clearGenericAudioRangeSelection();
}

void ReferenceAudioPlayer::cycleSpeed() {
    run(_controller->speeds().cycleAudio());
}

bool ReferenceAudioPlayer::readsPassageAloud() const {
    return _controller->isScriptureTtsMode();
}

ScriptureTtsTimeline ReferenceAudioPlayer::readingTimeline() const {
    return _controller->scriptureTtsTimeline();
}

QString ReferenceAudioPlayer::passageLocale() const {
    return ReferenceSourceRule::scriptureTtsLocale(_controller->reference());
}

Qt::LayoutDirection ReferenceAudioPlayer::passageDirection() const {
    return ReferenceSourceRule::scriptureTextDirection(_controller->reference());
}

const VerseRangeSelection& ReferenceAudioPlayer::pickedVerses() const {
    return _controller->verses().scriptureSelection();
}

void ReferenceAudioPlayer::cycleReadingSpeed() {
    run(_controller->transport().cycleScriptureTtsSpeed());
}

void ReferenceAudioPlayer::goToVerse(int index) {
    run(_controller->verses().navigateToScriptureVerse(index));
}

void ReferenceAudioPlayer::stepVerse(int direction) {
    run(_controller->verses().seekToAdjacentVerse(direction));
}

void ReferenceAudioPlayer::pickVerse(int index) {
    _controller->verses().handleScriptureVerseLongPress(index);
}

void ReferenceAudioPlayer::clearPickedVerses() {
    _controller->verses().clearScriptureVerseRangeSelection();
}

void ReferenceAudioPlayer::pickTime(qint64 start, qint64 end) {
    _controller->verses().selectScriptureTimeRange(start, end);
}

// Opens the card after the current turn. With three requests in one turn, the first sets the flag
// and queues the call, and the other two return at the flag. The player is the context object, so
// the queued call is dropped if the player is destroyed first.
void ReferenceAudioPlayer::expandForPlayIfNeeded() {
    if (_controller->states().isExpanded() || _expansionScheduled) {
        return;
    }
    _expansionScheduled = true;
    // Play never redraws the card in the middle of a turn, and repeated presses open it once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared whether or not the card still needs opening; otherwise no later request
            // could queue again.
            _expansionScheduled = false;
            // Checked again because the card may have been opened between the request and this
            // call.
            if (!_controller->states().isExpanded()) {
                run(_controller->setExpanded(true));
            }
        },
        Qt::QueuedConnection);
}

} // namespace orvel
