/*
 * Estimates when each sentence of a text is spoken and converts between text offsets and elapsed
 * time. computeEstimatedSentenceTimelineForRanges gives each sentence a duration and lays them end
 * to end. The two conversions then find the sentence and interpolate evenly inside it. Both pair
 * sentences with timeline entries by index, so they need the very list that the timeline was
 * computed from.
 */
#include "models/spoken_text/speech_timeline.h"

#include "models/spoken_text/sentences.h"
#include "utils/text.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr double wordsPerMinute = 150;
constexpr double lettersPerSecond = 13;

bool isPauseMark(QChar character) {
    switch (character.unicode()) {
    case u',':
    case u'.':
    case u'!':
    case u'?':
    case u';':
    case u':':
        return true;
    default:
        return false;
    }
}

constexpr SpokenPauses sentencePauses{
    .markMs = 100, .gapMs = 300, .shortestMs = 900, .longestMs = 10'000};
constexpr qint64 emptySentenceMs = 1000;

} // namespace

// At rate 1, "In the beginning, God." has 4 words, 1600 ms, and 19 letters, about 1462 ms. The
// longer time plus two marks of 100 ms and the gap of 300 ms gives 2100 ms with sentencePauses.
// The rate shortens the words but not the pauses.
qint64 estimateSpokenDurationMs(QStringView text, double rate, const SpokenPauses& pauses) {
    // Counted in one pass: a long text read aloud has tens of thousands of sentences, all timed as
    // its reading starts.
    qsizetype wordCount = 0;
    qsizetype letterCount = 0;
    qsizetype markCount = 0;
    bool inWord = false;
    for (const QChar character : text) {
        const bool space = isWhitespace(character);
        // Counts a word at its first character, so runs of whitespace add nothing.
        wordCount += !space && !inWord ? 1 : 0;
        // Punctuation counts as a letter here too.
        letterCount += space ? 0 : 1;
        markCount += isPauseMark(character) ? 1 : 0;
        inWord = !space;
    }
    const auto words = static_cast<double>(wordCount);
    const auto letters = static_cast<double>(letterCount);
    const auto marks = static_cast<double>(markCount);

    const double spokenMs = std::max(words / (wordsPerMinute * rate) * 60 * 1000,
                                     letters / (lettersPerSecond * rate) * 1000);
    // The limits apply to the sum, pauses included: "Hi." comes to 800 ms and is raised to 900
    // with sentencePauses.
    return static_cast<qint64>(
        std::clamp(std::round(spokenMs) + marks * pauses.markMs + pauses.gapMs, pauses.shortestMs,
                   pauses.longestMs));
}

qint64 estimateSpokenSentenceDurationMs(QStringView sentence, double rate) {
    if (isBlank(sentence)) {
        return emptySentenceMs;
    }
    return estimateSpokenDurationMs(sentence, rate, sentencePauses);
}

SpeechTimeline computeEstimatedSentenceTimelineForRanges(const QString& text,
                                                         const QList<SentenceRange>& sentences,
                                                         double rate) {
    SpeechTimeline timeline;
    timeline.reserve(sentences.size());
    for (const auto [start, end] : sentences) {
        // Each entry starts where the last one ends, so the timeline has no holes; the gap between
        // sentences is already part of the duration.
        timeline.append({timeline.isEmpty() ? 0 : timeline.last().endMs(),
                         estimateSpokenSentenceDurationMs(
                             QStringView(text).sliced(start, end - start), rate > 0 ? rate : 1)});
    }
    return timeline;
}

qint64 estimatedElapsedMsForTextOffset(const QList<SentenceRange>& sentences, int offset,
                                       const SpeechTimeline& timeline) {
    // A list of another length cannot belong to this timeline, and indexing it could run past the
    // end.
    if (sentences.isEmpty() || sentences.size() != timeline.size()) {
        return 0;
    }
    if (offset >= sentences.last().end) {
        return timeline.last().endMs();
    }
    const int index = trackingStateForOffset(sentences, offset).index;
    const auto [start, end] = sentences[index];
    const auto [offsetMs, durationMs] = timeline[index];
    if (end <= start) {
        return offsetMs;
    }
    // The clamp puts an offset in the gap before a sentence at that sentence's start. For {4, 10}
    // starting at 2000 ms and lasting 3000, offset 7 is a share of 0.5 and gives 3500 ms.
    const double share =
        static_cast<double>(std::clamp(offset, start, end) - start) / (end - start);
    return offsetMs + std::llround(share * static_cast<double>(durationMs));
}

int estimatedTextOffsetForElapsedMs(qint64 elapsedMs, const QList<SentenceRange>& sentences,
                                    const SpeechTimeline& timeline) {
    if (sentences.isEmpty() || sentences.size() != timeline.size()) {
        return 0;
    }
    // The last entry is left out of the search and serves as the fallback for times past the end.
    const auto timing =
        std::find_if(timeline.begin(), timeline.end() - 1,
                     [&](const SentenceTiming& entry) { return elapsedMs < entry.endMs(); });
    const auto [start, end] = sentences[timing - timeline.begin()];
    if (end <= start || timing->durationMs < 1) {
        return start;
    }
    // Negative or overlong times are held within the sentence, so the result cannot leave its
    // range.
    const qint64 within = std::clamp<qint64>(elapsedMs - timing->offsetMs, 0, timing->durationMs);
    // The product is 64-bit because within is. For {4, 10} over 3000 ms, 1500 ms within gives 7;
    // the full 3000 would give 10, the end, and is cut to 9.
    return std::min(start + static_cast<int>((end - start) * within / timing->durationMs), end - 1);
}

} // namespace orvel
