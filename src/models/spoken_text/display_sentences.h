#pragma once

#include "models/spoken_text/speech_rewrite_map.h"

// Sentences as they are shown, and which of them goes with which spoken sentence.

namespace orvel {

/// A text in the form that is shown and the form that is spoken.
struct ReadAloudText {
    QString displayText;
    QString spokenText;
    /// May be empty.
    QString contentLanguage;
    /// Saves searching for the rewrites. Ignored when it is a map of other texts.
    std::optional<SpeechRewriteMap> rewriteMap;

    /// A text that is spoken as it is shown.
    [[nodiscard]] static ReadAloudText plain(const QString& text) { return {text, text, {}, {}}; }

    bool operator==(const ReadAloudText&) const = default;
};

/// None when no known rewrite relates the two forms.
[[nodiscard]] std::optional<int> displayOffsetForSpokenOffset(const ReadAloudText& text,
                                                              int spokenOffset);

/// The sentences to show. The speech service's own are reused when it speaks this very text.
[[nodiscard]] QList<SentenceRange>
ttsSentenceRangesForDisplay(const QString& serviceText, const QString& displayText,
                            const QList<SentenceRange>& serviceRanges);

/// The shown sentence that holds a spoken offset, or -1.
[[nodiscard]] int displaySentenceIndexForSpokenOffset(const ReadAloudText& text,
                                                      const QList<SentenceRange>& displayRanges,
                                                      int spokenOffset);

/// The first spoken sentence that starts in a shown one, or -1.
[[nodiscard]] int ttsSpokenSentenceIndexForDisplay(const ReadAloudText& text,
                                                   const QList<SentenceRange>& displayRanges,
                                                   int displayIndex);

/// A handler for taps on shown sentences that calls one for spoken sentences.
[[nodiscard]] std::function<void(int)> ttsMapDisplayTapToSpoken(ReadAloudText text,
                                                                QList<SentenceRange> displayRanges,
                                                                std::function<void(int)> onSpoken);

/// The shown sentences that overlap one part of a text, placed in that part, and the index in
/// the whole text of the first of them.
struct SentencesInPart {
    QList<SentenceRange> ranges;
    int firstIndex = 0;
};

/// The sentences of `ranges`, which follow one another, that overlap the text from `start` to
/// `end`, cut to it.
[[nodiscard]] SentencesInPart sentencesInPart(const QList<SentenceRange>& ranges, int start,
                                              int end);

} // namespace orvel
