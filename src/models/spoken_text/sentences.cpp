/*
 * Cuts a text into sentence ranges and finds the range for an offset. computeSentences yields
 * ranges in ascending order without overlap, and the lookups depend on that order.
 * trackingStateForOffset does the search, and sentenceIndexAt calls it and then rejects offsets
 * that fall in a gap. sentenceIndexForBlockText splits the text again on each call, so its index
 * fits lists made from the same text.
 */
#include "models/spoken_text/sentences.h"

#include "scripture/speech_citations.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

/// A block is looked for by this many of its first characters when it is not found whole: the
/// spoken text may have rewritten its end.
constexpr qsizetype blockProbeLength = 96;

} // namespace

QList<SentenceRange> computeSentences(const QString& text) {
    if (isBlank(text)) {
        return {};
    }
    // A mark ends a sentence only when whitespace follows, so "3.5" stays whole, while a newline
    // splits without a mark.
    static const Pattern separator(uR"([.!?;]\s+|\n+)");

    QList<SentenceRange> sentences;
    int start = 0;
    for (const auto& match : separator.allMatches(text)) {
        const int at = static_cast<int>(match.capturedStart());
        if (text[at] == u'.' && isBookAbbreviationPeriod(text, at)) {
            // Leaving start untouched lets the sentence run on past the abbreviation.
            continue;
        }
        // The mark stays in its sentence and a newline does not: "Hi. Yo" gives {0, 3} and {4, 6}.
        const int end = text[at] == u'\n' ? at : at + 1;
        // Text that begins with a newline would otherwise yield an empty first range.
        if (start < end) {
            sentences.append({start, end});
        }
        start = static_cast<int>(match.capturedEnd());
    }
    if (start < text.size()) {
        sentences.append({start, static_cast<int>(text.size())});
    }
    return sentences;
}

SentencePosition trackingStateForOffset(const QList<SentenceRange>& sentences, int offset) {
    if (sentences.isEmpty()) {
        return {-1, offset};
    }
    // The search stops before the last sentence, so found can be dereferenced even for an offset
    // past the end.
    const auto found = std::upper_bound(
        sentences.begin(), sentences.end() - 1, offset,
        [](int value, const SentenceRange& sentence) { return value < sentence.end; });
    return {static_cast<int>(found - sentences.begin()), found->start};
}

int sentenceIndexAt(const QList<SentenceRange>& sentences, int offset) {
    const auto [index, start] = trackingStateForOffset(sentences, offset);
    return index >= 0 && start <= offset && offset < sentences[index].end ? index : -1;
}

int sentenceIndexForBlockText(const QString& spokenText, const QString& blockText) {
    const QString block = blockText.trimmed();
    if (block.isEmpty()) {
        return 0;
    }
    qsizetype found = spokenText.indexOf(block);
    if (found < 0 && block.size() > blockProbeLength) {
        found = spokenText.indexOf(block.left(blockProbeLength));
    }
    if (found < 0) {
        return 0;
    }
    const QList<SentenceRange> sentences = computeSentences(spokenText);
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        if (sentences[index].start <= found && found < sentences[index].end) {
            return static_cast<int>(index);
        }
    }
    return 0;
}

int adjustProgressOffset(int chunkStart, int eventStart, const QString& spokenText,
                         const QString& eventText) {
    // An event that carries the whole text already counts from its beginning; otherwise chunkStart
    // 10 and eventStart 4 give 14.
    return eventText == spokenText ? eventStart : chunkStart + eventStart;
}

} // namespace orvel
