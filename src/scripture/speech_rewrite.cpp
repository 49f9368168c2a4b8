/*
 * Runs a regex replacement over a text and notes, for each match whose wording changed, where it
 * stood before and where its replacement stands after.
 */
#include "scripture/speech_rewrite.h"

namespace orvel {

SpeechRewriteResult
mapRegexRewrites(const QString& text, const Pattern& pattern,
                 const std::function<QString(const Pattern::Match&)>& replacement) {
    SpeechRewriteResult result;
    int growth = 0;
    result.text = pattern.replaceAll(text, [&](const Pattern::Match& match) {
        auto piece = replacement(match);
        if (piece != match.capturedView()) {
            const auto start = static_cast<int>(match.capturedStart());
            const auto end = static_cast<int>(match.capturedEnd());
            const int dstEnd = start + growth + static_cast<int>(piece.size());
            result.spans.append({start, end, start + growth, dstEnd});
            // Replacing offsets 2 to 4 by five characters gives dstEnd 7 and growth 3.
            growth = dstEnd - end;
        }
        return piece;
    });
    return result;
}

} // namespace orvel
