/*
 * Starts, pauses and resumes a reading on the shared speech service, and copies what the service
 * reports back into the saved state and the playhead. The key and text stored at a start let later
 * reports be told apart from another player's reading. The place is kept as a sentence index and
 * an offset, which the next toggle turns into resume options. A fresh start keeps a fixed order:
 * settle a reference switch, stop what plays, set the locale, claim playback, remember the
 * reading, speak.
 */
#include "services/reference_playback/reference_inline_reading.h"

#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {

ReferenceInlineReading::ReferenceInlineReading(TtsService& tts, ReferencePlayhead& playhead,
                                               ReferenceInlineReadingHost& host, QObject* parent)
    : QObject(parent), _tts(tts), _playhead(playhead), _host(host) {}

// Key and text must both match, since two references can carry the same text and one reference can
// change its text. Empty text is never owned, so a player that has read nothing does not match its
// own empty _text.
bool ReferenceInlineReading::owns(const ReferenceAudio& reference, const QString& text) const {
    return !text.isEmpty() && reference.key() == _ownerKey && text == _text;
}

// Has to run before the text goes to the service: reports that arrive during that call are dropped
// by handleSpeechState unless key and text match.
void ReferenceInlineReading::remember(const ReferenceAudio& reference, const QString& text) {
    _ownerKey = reference.key();
    _text = text;
}

bool ReferenceInlineReading::isActiveFor(const ReferenceAudio& reference) const {
    const QString text = _host.inlineTtsTextFor(reference);
    return owns(reference, text) && _tts.currentText() == text && _tts.isActive();
}

bool ReferenceInlineReading::isSpeaking() const {
    return isActiveFor(_host.reference()) && _tts.isPlaying();
}

bool ReferenceInlineReading::isPaused() const {
    return isActiveFor(_host.reference()) && _tts.isPaused();
}

// A negative index becomes 0, so -1 from the service is kept as the first sentence.
int ReferenceInlineReading::currentSentenceIndex() const {
    return std::max(_tts.currentSentenceIndex(), 0);
}

InlineReadingState ReferenceInlineReading::viewState(const QString& text) const {
    if (isActiveFor(_host.reference())) {
        return {true, _tts.isPaused(), _tts.isPlaying()};
    }
    // With the service silent or reading something else, a resumable saved reading is still shown
    // as active and paused, so the card can offer to continue it.
    const auto saved = _host.keptState(_host.reference().key()).value_or(PreservedPlaybackState{});
    const bool resumable = !text.isEmpty() && saved.isResumableReading();
    return {resumable, resumable, false};
}

// The request is taken by value because the coroutine suspends before it reads it; a reference
// could outlive the caller's object.
QCoro::Task<> ReferenceInlineReading::toggle(InlineTtsRequest request) {
    co_await _host.awaitPendingReferenceSwitch();
    const QString text = request.text;
    if (text.isEmpty()) {
        co_return;
    }
    // A copy, because the host's reference may change during the waits below, while the key
    // remembered must be the one that belongs to this text.
    const ReferenceAudio current = _host.reference();
    const QString locale =
        request.locale.isEmpty() ? _host.inlineTtsLocale(current) : request.locale;
    const std::optional<PreservedPlaybackState> saved = _host.keptState(current.key());
    const bool resumable = saved && saved->isResumableReading();
    const bool same = _tts.currentText() == text;

    // Equal text is not enough to pause: another player may be speaking the same words, and then
    // the call goes on to start the reading here.
    if (same && _tts.isPlaying() && owns(current, text)) {
        co_await guarded(this, _tts.pause());
        co_return;
    }
    const TtsSpeakOptions resumeAt{
        .fromSentence = saved ? std::optional(saved->ttsSentenceIndex) : std::nullopt,
        .fromOffset = saved ? std::optional(saved->ttsResumeOffset) : std::nullopt,
        .normalizeReferences = request.normalizeReferences,
    };
    // handleSpeechState gives playback up once a reading is paused, so a later toggle often no
    // longer owns it; the resumable saved state then lets the reading continue.
    if (same && _tts.isPaused() && (_host.ownsPlayback() || resumable)) {
        co_await _host.stopIfPlaying();
        // An utterance the service can continue keeps its voice; the locale is set only when it
        // has to be spoken anew.
        if (!_tts.canResumePausedUtterance(text)) {
            if (!_tts.hasVoiceForLocale(locale)) {
                co_return;
            }
            co_await guarded(this, _tts.setLocale(locale));
        }
        _host.claimPlaybackFocus();
        remember(current, text);
        co_await guarded(this, _tts.resumeTracked(text, resumeAt));
        co_return;
    }
    // Checked before anything is stopped, so a missing voice leaves the audio that plays
    // undisturbed.
    if (!_tts.hasVoiceForLocale(locale)) {
        emit voiceMissing();
        co_return;
    }
    co_await _host.stopIfPlaying();
    co_await guarded(this, _tts.setLocale(locale));
    _host.claimPlaybackFocus();
    remember(current, text);
    if (resumable) {
        co_await guarded(this, _tts.resumeTracked(text, resumeAt));
    } else {
        co_await guarded(this,
                         _tts.speak(text, {.normalizeReferences = request.normalizeReferences}));
    }
}

// The given sentence decides the start: unlike toggle, this neither pauses a running reading nor
// looks at the saved place.
QCoro::Task<> ReferenceInlineReading::speakFromSentence(InlineTtsRequest request,
                                                        int sentenceIndex) {
    co_await _host.awaitPendingReferenceSwitch();
    if (request.text.isEmpty()) {
        co_return;
    }
    const ReferenceAudio current = _host.reference();
    const QString locale =
        request.locale.isEmpty() ? _host.inlineTtsLocale(current) : request.locale;
    co_await _host.stopIfPlaying();
    if (!_tts.hasVoiceForLocale(locale)) {
        co_return;
    }
    co_await guarded(this, _tts.setLocale(locale));
    _host.claimPlaybackFocus();
    remember(current, request.text);
    co_await guarded(
        this, _tts.speak(request.text, {.fromSentence = sentenceIndex,
                                        .normalizeReferences = request.normalizeReferences}));
}

void ReferenceInlineReading::handleSpeechState() {
    const ReferenceAudio& current = _host.reference();
    const QString text = _host.inlineTtsTextFor(current);
    if (text.isEmpty() || _tts.currentText() != text || !owns(current, text)) {
        return;
    }
    // Built on the kept state, so the fields not set below survive the write.
    PreservedPlaybackState saved =
        _host.keptState(current.key()).value_or(PreservedPlaybackState{});
    if (_tts.isActive()) {
        saved.playerState = _tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        saved.isExpanded = _host.isExpanded();
        saved.ttsSentenceIndex = currentSentenceIndex();
        saved.ttsResumeOffset = _tts.progressOffset();
        // Saved before the playhead is set, because its changed signal goes out at once and a
        // listener may look up the saved state.
        _host.writeSavedState(current.key(), saved);
        _playhead.setState(saved.playerState);
        if (_tts.isPaused()) {
            _host.releasePlaybackFocusIfOwned();
        }
        return;
    }
    // The service reports the text as stopped while it takes it on; only the end of a reading
    // that was under way gives playback up, else a reading that starts would sound unowned.
    if (_playhead.state() == PlayerState::stopped) {
        return;
    }
    // The service has let go of a reading that can still be resumed: its saved place stays
    // untouched and the player rests as paused instead of stopped.
    if (saved.isResumableReading()) {
        _playhead.setState(PlayerState::paused);
    } else {
        saved.playerState = PlayerState::stopped;
        saved.isExpanded = _host.isExpanded();
        // The reading is over, so the place is wiped and no old sentence is left behind.
        saved.ttsSentenceIndex = -1;
        saved.ttsResumeOffset = 0;
        _host.writeSavedState(current.key(), saved);
        _playhead.setState(PlayerState::stopped);
    }
    _host.releasePlaybackFocusIfOwned();
}

} // namespace orvel
