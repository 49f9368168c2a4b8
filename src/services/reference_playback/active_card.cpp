#include "services/reference_playback/active_card.h"

#include "utils/literals.h"

#include <utility>

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

/// Positions this close below the shown one, while not playing, are the engine settling.
constexpr qint64 settlingSlackMs = 1;

} // namespace

QString ActiveCard::scriptureKey(const ScripturePassage& passage) {
    return u"scripture:"_s + passage.translation + u':' + passage.reference;
}

std::optional<QString> ActiveCard::key() const {
    if (!_stepKey.isEmpty()) {
        return _stepKey;
    }
    if (_isScripture && _passage) {
        return scriptureKey(*_passage);
    }
    return std::nullopt;
}

bool ActiveCard::isPassage(const ScripturePassage& passage) const {
    return _isScripture && _passage && *_passage == passage;
}

bool ActiveCard::isStep(const QString& key) const {
    return _stepKey == key && !_isScripture;
}

bool ActiveCard::readsScriptureAloud() const {
    return _isScripture && _passage && _scriptureUsesTts;
}

bool ActiveCard::isSettlingAt(qint64 ms) const {
    const qint64 below = _position.count() - ms;
    return _state != PlayerState::playing && below > 0 && below <= settlingSlackMs;
}

PreservedPlaybackState ActiveCard::liveState(PreservedPlaybackState saved) const {
    saved.playerState = _state;
    saved.position = _position;
    saved.duration = _duration;
    saved.currentSegment = _segment;
    saved.scriptureTtsVerseIndex = _ttsVerseIndex;
    return saved;
}

void ActiveCard::activateScripture(const ScripturePassage& passage,
                                   const PreservedPlaybackState& saved, bool usesTts,
                                   milliseconds total) {
    _stepKey.clear();
    _isScripture = true;
    _passage = passage;
    _scriptureUsesTts = usesTts;
    _state = saved.playerState;
    _segment = saved.currentSegment;
    _ttsVerseIndex = saved.scriptureTtsVerseIndex;
    setPosition(saved.position, saved.duration > 0ms ? saved.duration : total);
    updateHighlightedVerse();
    emit activeCardChanged(scriptureKey(passage));
    emit changed();
}

void ActiveCard::activateStep(const QString& key, const PreservedPlaybackState& saved) {
    _isScripture = false;
    _passage.reset();
    _stepKey = key;
    _state = saved.playerState;
    _segment = 0;
    _ttsVerseIndex = 0;
    setPosition(saved.position, saved.duration);
    updateHighlightedVerse();
    emit activeCardChanged(key);
    emit changed();
}

void ActiveCard::clear() {
    const bool hadCard = key().has_value();
    _stepKey.clear();
    _isScripture = false;
    _passage.reset();
    _state = PlayerState::stopped;
    _position = 0ms;
    _duration = 0ms;
    _segment = 0;
    _ttsVerseIndex = 0;
    updateHighlightedVerse();
    if (hadCard) {
        emit activeCardChanged(QString());
    }
    emit changed();
}

void ActiveCard::setState(PlayerState state) {
    if (_state != state) {
        _state = state;
        updateHighlightedVerse();
        emit changed();
    }
}

void ActiveCard::setPosition(milliseconds position, milliseconds duration) {
    if (_position == position && _duration == duration) {
        return;
    }
    _position = position;
    _duration = duration;
    if (const auto current = key()) {
        emit positionChanged(*current, _position, _duration);
    }
    updateHighlightedVerse();
}

std::optional<VerseWindow> ActiveCard::takePreviewWindow() {
    return std::exchange(_previewWindow, std::nullopt);
}

void ActiveCard::updateHighlightedVerse() {
    int verse = -1;
    if (_isScripture && _passage && isLoaded(_state)) {
        verse = _scriptureUsesTts
                    ? _ttsVerseIndex
                    : activeVerseMarkerIndex(_passage->verseMarkers, _position.count());
    }
    if (verse != _highlightedVerse) {
        _highlightedVerse = verse;
        emit highlightedVerseChanged(key().value_or(QString()), verse);
    }
}

} // namespace orvel
