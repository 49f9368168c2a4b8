/*
 * Sends dictated words from VoiceTyping into one section of SectionTexts. A toggle first ends any
 * listening and then, unless it was for the same section, begins at the chosen one. The target it
 * records outlives the listening, so late words still reach their section and kind. Stops,
 * cancels, remaps and newer toggles raise a shared generation, which makes a start that is still
 * waiting go no further.
 */
#include "services/section_text/section_dictation.h"

#include "services/section_text/section_playback.h"
#include "utils/async.h"

namespace orvel {

SectionDictation::SectionDictation(SpeechServices& speech, PlaybackCoordinator& coordinator,
                                   const QString& ownerId, SectionTexts& texts,
                                   SectionPlayback& playback)
    : _texts(texts), _playback(playback), _owner(coordinator, ownerId), _typing(speech) {
    connect(&_typing, &VoiceTyping::changed, this, &SectionDictation::changed);
    connect(&_typing, &VoiceTyping::textDictated, this, &SectionDictation::write);
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &SectionDictation::stop);
    connect(&texts, &SectionTexts::kindChanged, this, &SectionDictation::stop);
    connect(&texts, &SectionTexts::imported, this, &SectionDictation::cancel);
    connect(&texts, &SectionTexts::remapped, this, &SectionDictation::onRemapped);
}

bool SectionDictation::isListeningTo(int index) const {
    return _typing.isListening() && _target && _target->index == index;
}

QCoro::Task<> SectionDictation::toggle(int index, QString uiLanguage) {
    const quint64 generation = ++_generation;
    // Read before the wait, as afterwards the listening has ended and a stop would look like a
    // start. With section 2 listening, toggle(2) only stops, while toggle(4) stops and then starts
    // at 4.
    const bool stopsHere = isListeningTo(index);
    if (_typing.isListening()) {
        co_await guarded(this, _typing.stop());
    }
    if (stopsHere || generation != _generation || !isAvailable(uiLanguage) ||
        !_texts.hasSection(index) || !_texts.isEditable(index)) {
        co_return;
    }
    _playback.pause();
    _owner.claimPlayback();
    _target = {index, _texts.kind()};
    _typing.start(_texts.text(index), uiLanguage);
    _playback.activate(index);
    emit started(index);
}

void SectionDictation::stop() {
    ++_generation;
    if (_typing.isListening()) {
        launch(_typing.stop());
    }
}

void SectionDictation::cancel() {
    ++_generation;
    // Dropped first, so that write() ignores words that arrive during or after the cancelling.
    _target.reset();
    _typing.cancel();
}

void SectionDictation::write(const QString& text) {
    if (_target) {
        _texts.setText(_target->index, _target->kind, text);
    }
}

void SectionDictation::onRemapped(const SectionTexts::Markers& former) {
    // A start that is still waiting named its section by the former order.
    ++_generation;
    // The index belongs to the former order, so the marker is taken from there and looked up again
    // in the new one.
    if (const auto index = _target ? _texts.findSection(former.at(_target->index)) : std::nullopt) {
        _target->index = *index;
    } else {
        cancel();
    }
}

} // namespace orvel
