/*
 * Runs one card's player: it wires the playback parts together, passes their signals on, and
 * carries the player from one reference to the next. A switch saves the former state, stops
 * listening, installs the new configuration and then stops the engine and speech in a coroutine.
 * Until that has finished, a pending promise holds back the play and expand actions, which wait
 * for it first. A generation number lets only the latest switch turn listening back on.
 */
#include "services/reference_playback/reference_audio_player_controller.h"

#include "models/references/passage_timeline.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <tuple>

Q_LOGGING_CATEGORY(lcReferencePlayer, "orvel.reference_player")

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// What tells a reference whose content changed from the same one given again.
auto runtimeSignature(const ReferenceAudio& reference) {
    const auto& passage = reference.passage;
    const auto& step = reference.step;
    const auto& take = reference.recording;
    // Two references with equal tuples count as the same recording or text, so setConfig plays on.
    // Absent parts enter as empty or zero values, and verse markers enter by their number alone.
    return std::make_tuple(
        reference.key(), reference.audioUrl.value_or(QString()), reference.speakableText,
        reference.html, reference.contentLanguage, passage ? passage->reference : QString(),
        passage ? passage->text : QString(), passage && passage->hasAudio(),
        passage ? passage->totalDuration().count() : qint64{0}, step ? step->title : QString(),
        step ? step->html : QString(), take ? take->filePath : QString(),
        take ? take->durationMs : qint64{0}, take ? take->fileSizeBytes : qint64{0},
        take ? take->checksum : QString(), take ? take->verseMarkers.size() : qsizetype{0});
}

} // namespace

// Life cycle

ReferenceAudioPlayerController::ReferenceAudioPlayerController(ReferencePlayerServices services,
                                                               ReferencePlayerConfig config,
                                                               PlaybackTimings timings,
                                                               QObject* parent)
    : QObject(parent),
      _services(services),
      _config(std::move(config)),
      _core(_services.core, *this, _playhead,
            {.timings = timings,
             .readingPolicy = {.needsOwnership = true,
                               .stopsAudioBeforeVoiceCheck = true,
                               .storesEveryNotice = true},
             .lentEngine = _config.engine}) {
    _passageAudio.setPassage(playedPassage());
    connectParts();
    _states.restore(_config.reference);
    std::ignore = _core.engine.engine();
    setListening(true);
    connect(&_services.core.tts, &TtsService::voicesChanged, this, [this] {
        // A new voice can change whether the reference can sound at all, and so whether its text
        // is shown. While playing or paused this is not announced.
        if (_playhead.state() == PlayerState::stopped) {
            emit changed();
        }
    });
    connect(&_services.core.state, &OrvelAppState::changed, this, [this](Topics topics) {
        // The spoken timeline is computed from the speech rate, so a change of settings can alter
        // what the card shows.
        if (topics & Topic::settings) {
            emit changed();
        }
    });
    // Started but not awaited: the constructor can return before the speech service is ready.
    launch(initTts());
}

void ReferenceAudioPlayerController::connectParts() {
    // Connects a part's signal straight to this object's changed, so a card needs to listen to the
    // controller alone.
    const auto relay = [this](const auto* part, auto signal) {
        connect(part, signal, this, &ReferenceAudioPlayerController::changed);
    };
    relay(&_playhead, &ReferencePlayhead::changed);
    relay(&_core.readAloud, &PassageReadAloud::changed);
    relay(&_passageAudio, &PassageAudio::changed);
    relay(&_singleFile, &SingleFileAudio::changed);
    relay(&_ranges, &ReferenceVerseRanges::changed);
    relay(&_transport, &ReferenceTransport::changed);
    connect(&_playhead, &ReferencePlayhead::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_transport, &ReferenceTransport::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_core.reading, &InlineReading::voiceMissing, this,
            &ReferenceAudioPlayerController::voiceMissing);
    connect(&_passageAudio, &PassageAudio::audioUnavailable, this,
            &ReferenceAudioPlayerController::audioUnavailable);
}

ReferenceAudioPlayerController::~ReferenceAudioPlayerController() {
    // The speech service outlives the player; what the player reads must not go on unowned, where
    // no other player could pause it. Its place is kept in the saved state. A focused copy leaves
    // the reading to the card it stands for.
    const bool silences = !_config.focused && speaksOwnText();
    // Comes first, so that speech signals raised during the teardown no longer reach this object.
    disconnect(&_services.core.tts, nullptr, this, nullptr);
    // Taken while the playhead still has its place, and stored as paused, so the card comes back
    // where it was.
    _states.write(reference().key(), _states.live(reference()).pausedSnapshot());
    _focus.dispose();
    setListening(false);
    _core.readAloud.leave();
    if (silences) {
        // A destructor cannot await, so the stop is launched on the service, which lives on.
        launch(_services.core.tts.stop());
    }
}

void ReferenceAudioPlayerController::setConfig(ReferencePlayerConfig config) {
    const ReferencePlayerConfig old = _config;
    // A new saved-state namespace or host tab makes a full switch even when the reference is the
    // same.
    if (runtimeSignature(old.reference) == runtimeSignature(config.reference) &&
        old.savedStateNamespace == config.savedStateNamespace &&
        old.hostTabIndex == config.hostTabIndex) {
        // The same recording or text, renamed or with new verse texts, or now the focused copy
        // of its card: shown anew, played on.
        if (old.reference == config.reference && old.focused == config.focused) {
            return;
        }
        _config.reference = std::move(config.reference);
        _config.focused = config.focused;
        // A focused copy is always expanded; setExpanded keeps to the same rule.
        if (_config.focused && !_states.isExpanded()) {
            _states.setExpanded(true);
        }
        emit changed();
        return;
    }
    // Numbers the switches. If switch 2 begins while switch 1 still awaits its stops, switch 1
    // finds 2 here on waking and leaves listening and the pending promise to the later one.
    const quint64 generation = ++_switchGeneration;
    // What a load of the former reference still does belongs to no card.
    _core.engine.overtake();
    _focus.releaseStale();

    // Called while _config still names the former reference; after the assignment below that one
    // is gone.
    _states.leave(config);

    // Turned off before anything is stopped, so the end of the former sound is not taken for news
    // about the new reference.
    setListening(false);
    _core.readAloud.leave();
    _playhead.setPreviewWindow(std::nullopt);
    _ranges.clearAllRanges();

    // The calls that follow read the new configuration from the member, so they must stay below
    // this line.
    _config = std::move(config);
    _passageAudio.setPassage(playedPassage());
    _focus.followConfig();
    _transport.forgetMode();
    _states.restore(_config.reference);
    // Set before the signals, so that a slot which starts playing at once waits for the stops
    // instead of being silenced by them.
    _pendingSwitch.emplace();
    emit changed();
    emit positionChanged();
    launch(finishReferenceSwitch(generation));
}

std::chrono::milliseconds ReferenceAudioPlayerController::passageRecordingLength() const {
    const ScripturePassage* passage = playedPassage();
    // Null for a reference that is not scripture or has no passage; the length is then zero.
    if (!passage) {
        return {};
    }
    const PassageTimeline& timeline = _passageAudio.timeline();
    // Before the timeline holds anything, the length stated by the passage stands in.
    return timeline.isEmpty() ? passage->totalDuration()
                              : std::chrono::milliseconds(timeline.totalMs());
}

QCoro::Task<> ReferenceAudioPlayerController::finishReferenceSwitch(quint64 generation) {
    // Copied before the first await, because a later switch replaces the member while callers may
    // still wait on this promise.
    const auto pending = _pendingSwitch;
    try {
        co_await guarded(this, _core.engine.engine().stop());
        co_await guarded(this, _services.core.tts.stop());
    } catch (const std::exception& error) {
        // A failed stop is only logged, so the switch still completes and its waiters are
        // released.
        qCWarning(lcReferencePlayer) << "Could not stop the former reference:" << error.what();
    }
    if (_switchGeneration == generation) {
        setListening(true);
    }
    if (pending) {
        // Resolved even when a later switch has overtaken this one; the waiters wake, look again
        // and wait for the newer promise.
        pending->resolve();
        if (_switchGeneration == generation) {
            _pendingSwitch.reset();
        }
    }
}

QCoro::Task<> ReferenceAudioPlayerController::awaitPendingReferenceSwitch() {
    // A loop, since another switch may have begun during the wait.
    while (_pendingSwitch) {
        // A copy, because the member may be reset or replaced while this coroutine is suspended.
        const Promise<> pending = *_pendingSwitch;
        co_await guarded(this, pending.task());
        // The waiter may run after the promise is resolved but before finishReferenceSwitch resets
        // it; clearing it here lets the loop end.
        if (_pendingSwitch && _pendingSwitch->isSettled()) {
            _pendingSwitch.reset();
        }
    }
}

QCoro::Task<> ReferenceAudioPlayerController::initTts() {
    SettingsStore& settings = _services.core.state.settings();
    co_await guarded(this, _services.core.tts.initialize(ttsLocaleFor(settings.uiLanguage())));
    co_await guarded(this, _services.core.tts.setSpeechRate(settings.ttsSpeechRate()));
    const QString voiceName = settings.ttsVoiceName();
    // An empty name means no voice is chosen in the settings, and the service is left with the one
    // it has.
    if (!voiceName.isEmpty()) {
        co_await guarded(this, _services.core.tts.setVoiceNamed(voiceName));
    }
}

void ReferenceAudioPlayerController::setListening(bool listening) {
    _core.engine.setListening(listening);
    // Dropped in both cases, so turning listening on twice does not leave two connections that
    // handle each speech change twice.
    disconnect(_ttsConnection);
    // Cleared whether listening starts or ends, so a time limit set for an earlier stream does not
    // strike the next one.
    _core.engine.streamWatchdog().clear();
    if (listening) {
        _ttsConnection = connect(&_services.core.tts, &TtsService::changed, this,
                                 [this] { _core.handleSpeechState(); });
    }
}

// What the cards show

ScriptureTtsTimeline ReferenceAudioPlayerController::scriptureTtsTimeline() const {
    const auto& passage = reference().passage;
    return passage ? scriptureTtsTimeline(*passage) : ScriptureTtsTimeline{};
}

QString ReferenceAudioPlayerController::scriptureLanguage(const ScripturePassage&) const {
    // The language comes from the reference's translation info, not from the passage passed in;
    // missing info and an empty language both give "eng".
    const auto& info = reference().translationInfo;
    return info && !info->language.isEmpty() ? info->language : u"eng"_s;
}

void ReferenceAudioPlayerController::giveUpPassageAudio() {
    // Cleared ahead of setState, which announces the change at once.
    _playhead.setPreviewWindow(std::nullopt);
    _playhead.setState(PlayerState::stopped);
    // An engine that never played says nothing that would give the claim of its start up, and
    // nothing plays that another player could pause.
    _focus.releaseIfOwned();
}

bool ReferenceAudioPlayerController::audioPossibleForActiveReference() const {
    return _sourceRule.hasRecordedAudio(reference()) || _sourceRule.hasVoiceFor(reference());
}

bool ReferenceAudioPlayerController::showText() const {
    return _core.shownText.shows(ReferenceSourceRule::textContentType(reference()),
                                 audioPossibleForActiveReference());
}

void ReferenceAudioPlayerController::toggleShowText() {
    // Without any sound the text is all the card has, so there is nothing to toggle.
    if (audioPossibleForActiveReference()) {
        _core.shownText.toggle(ReferenceSourceRule::textContentType(reference()));
    }
}

// Playing and expanding

QCoro::Task<> ReferenceAudioPlayerController::runPlayAction() {
    co_await awaitPendingReferenceSwitch();
    // Emitted after the wait and before the toggle, so directly connected slots expand the card
    // before sound starts.
    emit expandForPlayRequested();
    co_await _transport.togglePlayPause();
}

QCoro::Task<> ReferenceAudioPlayerController::runInlinePlayAction(InlineText request) {
    co_await awaitPendingReferenceSwitch();
    emit expandForPlayRequested();
    co_await _core.reading.toggle(std::move(request));
}

QCoro::Task<> ReferenceAudioPlayerController::setExpanded(bool expanded) {
    co_await awaitPendingReferenceSwitch();
    // For a focused copy a request to collapse becomes one to expand, so it neither pauses nor
    // closes.
    if (_config.focused) {
        expanded = true;
    }
    // Checked before the pause, so a repeated request changes nothing and emits nothing.
    if (_states.isExpanded() == expanded) {
        co_return;
    }
    if (!expanded) {
        // Awaited before the state is persisted, so that what is kept is the place after the
        // pause.
        co_await _focus.pauseForInterruption(true);
    }
    _states.setExpanded(expanded);
    _states.persist();
    emit changed();
}

QCoro::Task<> ReferenceAudioPlayerController::toggleExpanded() {
    // The card may be about to show another reference, whose own state decides what a tap means.
    co_await awaitPendingReferenceSwitch();
    co_await setExpanded(!_states.isExpanded());
}

// What reading aloud needs of the player

bool ReferenceAudioPlayerController::speaksOwnText() const {
    // An inline reading under way is this player's own speech, whoever holds playback.
    if (_core.reading.isActive()) {
        return true;
    }
    // Another view's card of the same passage reads the same words: only the owner of the
    // playback is the one reading them.
    const TtsService& tts = _services.core.tts;
    if (!isScriptureTtsMode() || !tts.isActive() || !_focus.isOwned()) {
        return false;
    }
    // Compares the words of the verse at the playhead with those the service is speaking. When no
    // verse is left, the speech does not count as this player's.
    const auto verse = nextSpokenVerse(scriptureTtsTimeline(), _playhead.ttsVerseIndex(), {});
    return verse && verse->text == tts.currentText();
}

bool ReferenceAudioPlayerController::isReadingAloud(const ScripturePassage& passage) const {
    const auto& own = reference().passage;
    // Matched by translation and reference alone, so a passage given again with other text or
    // audio is still the one being read.
    return own && own->translation == passage.translation && own->reference == passage.reference;
}

} // namespace orvel
