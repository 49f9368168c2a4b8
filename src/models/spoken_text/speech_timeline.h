#pragma once

#include "scripture/speech_rewrite_result.h"

// How long a text takes to speak, for following an engine that reports no progress.

namespace orvel {

struct SentenceTiming {
    qint64 offsetMs = 0;
    qint64 durationMs = 0;

    [[nodiscard]] qint64 endMs() const { return offsetMs + durationMs; }

    bool operator==(const SentenceTiming&) const = default;
};

/// One entry for each sentence.
using SpeechTimeline = QList<SentenceTiming>;

/// What an estimate adds to the time of a text's words: a pause at each punctuation mark and a
/// gap after the text, and the shortest and longest time it gives.
struct SpokenPauses {
    double markMs = 0;
    double gapMs = 0;
    double shortestMs = 0;
    double longestMs = 0;
};

/// How long `text` takes to speak at `rate`, by its words or its letters, whichever take longer,
/// with `pauses` added. `rate` is the application's speech rate, and above 0.
[[nodiscard]] qint64 estimateSpokenDurationMs(QStringView text, double rate,
                                              const SpokenPauses& pauses);

/// `rate` is the application's speech rate, and above 0.
[[nodiscard]] qint64 estimateSpokenSentenceDurationMs(QStringView sentence, double rate);

/// A rate that is no positive number counts as 1.
[[nodiscard]] SpeechTimeline
computeEstimatedSentenceTimelineForRanges(const QString& text,
                                          const QList<SentenceRange>& sentences, double rate);

[[nodiscard]] qint64 estimatedElapsedMsForTextOffset(const QList<SentenceRange>& sentences,
                                                     int offset, const SpeechTimeline& timeline);

/// Always a character of a sentence, never its end.
[[nodiscard]] int estimatedTextOffsetForElapsedMs(qint64 elapsedMs,
                                                  const QList<SentenceRange>& sentences,
                                                  const SpeechTimeline& timeline);

} // namespace orvel
