/*
 * Works out how a spoken text was made from the displayed one, so that a spoken offset can be
 * traced back. speechRewriteMapAlign builds candidate chains of rewrites, firstMatchingChain
 * replays them from the displayed text until one reproduces the spoken text exactly, and runChain
 * records the spans of each step as a stage. displayOffsetForSpoken then undoes the stages one by
 * one.
 */
#include "models/spoken_text/speech_rewrite_map.h"

#include "l10n/display_text.h"
#include "models/spoken_text/speech_rewrites.h"
#include "scripture/speech_citations.h"

#include <algorithm>

namespace orvel {
namespace {

std::optional<SpeechRewriteMap> runChain(const QString& displayText,
                                         const QList<SpeechRewriteStep>& steps) {
    auto map = SpeechRewriteMap::identity(displayText);
    for (const SpeechRewriteStep& step : steps) {
        const auto result = step(map.spokenText);
        if (!result) {
            return std::nullopt;
        }
        // The spans of a stage count in the text as it stood just before and just after that step,
        // so stages cannot be merged or reordered.
        if (!result->spans.isEmpty()) {
            map.stages.append(result->spans);
        }
        map.spokenText = result->text;
    }
    return map;
}

} // namespace

int displayOffsetThrough(int offset, const QList<SpeechRewriteSpan>& spans) {
    if (offset < 1) {
        return 0;
    }
    // Needs spans sorted by dstStart; the one before the result is the last that starts at or
    // before the offset.
    const auto after = std::ranges::upper_bound(spans, offset, {}, &SpeechRewriteSpan::dstStart);
    if (after == spans.begin()) {
        return offset;
    }
    const SpeechRewriteSpan& span = *(after - 1);
    // With a span from 0..3 to 0..6, offset 4 lies inside and gives 0, while offset 8 lies behind
    // it and gives 8 - (6 - 3) = 5.
    return offset < span.dstEnd ? span.srcStart : offset - (span.dstEnd - span.srcEnd);
}

int SpeechRewriteMap::displayOffsetForSpoken(int offset) const {
    // Backwards, because a spoken offset counts in the output of the last rewrite.
    for (auto stage = stages.rbegin(); stage != stages.rend(); ++stage) {
        offset = displayOffsetThrough(offset, *stage);
    }
    return std::clamp(offset, 0, static_cast<int>(displayText.size()));
}

std::optional<SpeechRewriteMap> firstMatchingChain(const QString& displayText,
                                                   const QString& spokenText,
                                                   const QList<QList<SpeechRewriteStep>>& chains) {
    for (const auto& chain : chains) {
        // An exact match is required, since a near miss would shift offsets unnoticed.
        if (auto map = runChain(displayText, chain); map && map->spokenText == spokenText) {
            return map;
        }
    }
    return std::nullopt;
}

std::optional<SpeechRewriteMap> speechRewriteMapAlign(const QString& contentLanguage,
                                                      const QString& displayText,
                                                      const QString& spokenText) {
    if (displayText == spokenText) {
        return SpeechRewriteMap::identity(displayText);
    }
    const auto language = bookNameLanguageForContent(contentLanguage);
    const SpeechRewriteStep dash = [connector = rangeConnectorFor(language)](const QString& text) {
        return expandNumericDashRanges(text, connector);
    };
    // Captures language by reference, which holds because the chains are run before this function
    // returns.
    const SpeechRewriteStep books = [&](const QString& text) {
        return expandBibleBookNamesForSpeechMapped(text, language);
    };
    const SpeechRewriteStep colons = &speechSafeReferencesMapped;
    // Order matters when several chains give the same text: the earliest is returned, and a step
    // in it that recorded no spans adds no stage.
    return firstMatchingChain(displayText, spokenText,
                              {{dash, books},
                               {books},
                               {dash},
                               {dash, books, colons},
                               {colons},
                               {dash, colons},
                               {books, colons}});
}

} // namespace orvel
