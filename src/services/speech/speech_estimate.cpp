/*
 * Adds up reading time across pauses and, on a timer, turns it into a text offset that it emits.
 */
#include "services/speech/speech_estimate.h"

namespace orvel {
namespace {

constexpr std::chrono::milliseconds tickInterval{200};

} // namespace

SpeechEstimate::SpeechEstimate() {
    _ticker.setInterval(tickInterval);
    connect(&_ticker, &QTimer::timeout, this, &SpeechEstimate::sync);
}

void SpeechEstimate::configure(const QString& text, const QList<SentenceRange>& sentences,
                               double rate, int offset) {
    // Comes first, because it clears the timeline and sets to zero the base that is computed
    // below.
    reset();
    _sentences = sentences;
    _timeline = computeEstimatedSentenceTimelineForRanges(text, sentences, rate);
    _baseMs = estimatedElapsedMsForTextOffset(sentences, offset, _timeline);
}

void SpeechEstimate::start() {
    if (_timeline.isEmpty()) {
        return;
    }
    // A second start keeps the running clock, so time already counted is not lost.
    if (!_clock.isValid()) {
        _clock.start();
    }
    _ticker.start();
    sync();
}

void SpeechEstimate::pause() {
    // Must precede invalidating the clock: a base of 1000 ms plus 400 ms running becomes 1400.
    _baseMs = elapsedMs();
    _ticker.stop();
    _clock.invalidate();
}

void SpeechEstimate::reset() {
    pause();
    _baseMs = 0;
    _timeline.clear();
}

qint64 SpeechEstimate::elapsedMs() const {
    return _baseMs + (_clock.isValid() ? _clock.elapsed() : 0);
}

void SpeechEstimate::sync() {
    emit reached(estimatedTextOffsetForElapsedMs(elapsedMs(), _sentences, _timeline));
}

} // namespace orvel
