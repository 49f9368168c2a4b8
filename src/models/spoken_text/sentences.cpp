#include "models/spoken_text/sentences.h"

#include "scripture/speech_citations.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

QList<SentenceRange> computeSentences(const QString& text) {
    if (isBlank(text)) {
        return {};
    }
    static const Pattern separator(uR"([.!?;]\s+|\n+)");

    QList<SentenceRange> sentences;
    int start = 0;
    for (const auto& match : separator.allMatches(text)) {
        const int at = static_cast<int>(match.capturedStart());
        if (text[at] == u'.' && isBookAbbreviationPeriod(text, at)) {
            continue;
        }
        const int end = text[at] == u'\n' ? at : at + 1;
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
    const auto found = std::upper_bound(
        sentences.begin(), sentences.end() - 1, offset,
        [](int value, const SentenceRange& sentence) { return value < sentence.end; });
    return {static_cast<int>(found - sentences.begin()), found->start};
}

int sentenceIndexAt(const QList<SentenceRange>& sentences, int offset) {
    const auto [index, start] = trackingStateForOffset(sentences, offset);
    return index >= 0 && start <= offset && offset < sentences[index].end ? index : -1;
}

int adjustProgressOffset(int chunkStart, int eventStart, const QString& spokenText,
                         const QString& eventText) {
    return eventText == spokenText ? eventStart : chunkStart + eventStart;
}

} // namespace orvel
