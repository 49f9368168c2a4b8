/*
 * Relates the sentences of a text as shown to those of the same text as spoken. Offsets are
 * carried from the spoken form to the shown one through a rewrite map; the way back, for a tapped
 * sentence, tries the spoken sentences in turn until one starts inside it. Sentence ranges are put
 * in order and cut to the text before they are shown. Where the two forms cannot be aligned, the
 * results are none or -1.
 */
#include "models/spoken_text/display_sentences.h"

#include "models/spoken_text/sentences.h"
#include "scripture/speech_citations.h"

#include <algorithm>

namespace orvel {
namespace {

// The given map is reused just when the two forms differ and it was made for exactly these texts;
// otherwise they are aligned afresh, which may yield none.
std::optional<SpeechRewriteMap> mapOf(const ReadAloudText& text) {
    const auto& given = text.rewriteMap;
    if (text.displayText != text.spokenText && given && given->displayText == text.displayText &&
        given->spokenText == text.spokenText) {
        return given;
    }
    return speechRewriteMapAlign(text.contentLanguage, text.displayText, text.spokenText);
}

QList<SentenceRange> normalizeSentenceRanges(const QList<SentenceRange>& ranges, int length) {
    QList<SentenceRange> kept;
    for (const SentenceRange& range : ranges) {
        // A start is pushed up to the end of the range kept before it, so the result is ascending
        // and free of overlaps. In a text of 20, 0 to 12 and 10 to 18 become 0 to 12 and 12 to 18;
        // a further range of 5 to 8 would come out reversed and be dropped.
        const int start = std::clamp(range.start, kept.isEmpty() ? 0 : kept.last().end, length);
        const int end = std::clamp(range.end, 0, length);
        if (start < end) {
            kept.append({start, end});
        }
    }
    return kept;
}

} // namespace

std::optional<int> displayOffsetForSpokenOffset(const ReadAloudText& text, int spokenOffset) {
    const auto map = mapOf(text);
    return map ? std::optional(map->displayOffsetForSpoken(spokenOffset)) : std::nullopt;
}

QList<SentenceRange> ttsSentenceRangesForDisplay(const QString& serviceText,
                                                 const QString& displayText,
                                                 const QList<SentenceRange>& serviceRanges) {
    // The service's ranges count characters of `serviceText`, so they fit the shown text just when
    // the two are equal. Ranges from either origin are normalized before citation lists are
    // merged.
    const bool reusable = serviceText == displayText && !serviceRanges.isEmpty();
    return mergeCitationListSentenceRanges(
        displayText,
        normalizeSentenceRanges(reusable ? serviceRanges : computeSentences(displayText),
                                static_cast<int>(displayText.size())));
}

int displaySentenceIndexForSpokenOffset(const ReadAloudText& text,
                                        const QList<SentenceRange>& displayRanges,
                                        int spokenOffset) {
    const auto offset = displayOffsetForSpokenOffset(text, spokenOffset);
    if (!offset || displayRanges.isEmpty()) {
        return -1;
    }
    // An offset at or past the last end counts for the last sentence: with ranges 0 to 10 and 10
    // to 20, offset 25 gives 1.
    return *offset >= displayRanges.last().end ? static_cast<int>(displayRanges.size()) - 1
                                               : sentenceIndexAt(displayRanges, *offset);
}

int ttsSpokenSentenceIndexForDisplay(const ReadAloudText& text,
                                     const QList<SentenceRange>& displayRanges, int displayIndex) {
    if (displayIndex < 0 || displayIndex >= displayRanges.size()) {
        return -1;
    }
    const auto map = mapOf(text);
    if (!map) {
        return -1;
    }
    const auto [start, end] = displayRanges[displayIndex];
    // The returned index counts the sentences that `computeSentences` finds in the spoken text, so
    // whoever receives it must number them the same way.
    const auto spoken = computeSentences(text.spokenText);
    for (int index = 0; index < spoken.size(); ++index) {
        // If spoken sentences start at shown offsets 0, 14 and 22, a shown sentence from 11 to 30
        // gives index 1, the first that fits. A shown sentence in which no spoken one starts gives
        // -1.
        const int offset = map->displayOffsetForSpoken(spoken[index].start);
        if (start <= offset && offset < end) {
            return index;
        }
    }
    return -1;
}

std::function<void(int)> ttsMapDisplayTapToSpoken(ReadAloudText text,
                                                  QList<SentenceRange> displayRanges,
                                                  std::function<void(int)> onSpoken) {
    // The handler owns its text, ranges and callback, so it can outlive the caller's. A tap
    // without a spoken counterpart does nothing.
    return [text = std::move(text), ranges = std::move(displayRanges),
            onSpoken = std::move(onSpoken)](int displayIndex) {
        if (const int index = ttsSpokenSentenceIndexForDisplay(text, ranges, displayIndex);
            index >= 0) {
            onSpoken(index);
        }
    };
}

SentencesInPart sentencesInPart(const QList<SentenceRange>& ranges, int start, int end) {
    // The sentences follow one another: those that end before the part are found by halving, as
    // a long text asks this once for each of its thousands of blocks.
    const auto first = std::ranges::partition_point(
        ranges, [start](const SentenceRange& range) { return range.end <= start; });
    SentencesInPart part{.firstIndex = static_cast<int>(first - ranges.begin())};
    // For sentences 0 to 10, 10 to 25 and 25 to 40 and a part from 20 to 30, `firstIndex` is 1 and
    // the ranges are 0 to 5 and 5 to 10, counted from the part's start. If no sentence overlaps
    // the part, `ranges` stays empty and `firstIndex` is that of the next sentence, or the number
    // of sentences when none follows.
    for (auto range = first; range != ranges.end() && range->start < end; ++range) {
        part.ranges.append({std::max(range->start - start, 0), std::min(range->end, end) - start});
    }
    return part;
}

} // namespace orvel
