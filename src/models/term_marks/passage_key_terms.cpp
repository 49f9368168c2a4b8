/*
 * Ties key terms to a passage by comparing ranges, and builds the option under which a term is
 * offered. Index references go through `passageRangesFromIndexReference` first, and the matching,
 * attaching and detaching functions work on the ranges it returns. A term has two lists of ranges,
 * `passageRefs` and `handPassageRefs`. Either one can tie it to a passage, but attaching and
 * detaching take only a hand list.
 */
#include "models/term_marks/passage_key_terms.h"

#include "models/key_terms/key_term_query.h"
#include "scripture/index_reference.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

using Ranges = QList<TermPassageRange>;

// Both ends are inclusive: 5 to 8 overlaps 8 to 10, but not 9 to 10. A passage without ranges
// overlaps nothing, so a reference that yields none matches no term.
bool overlaps(TermPassageRange range, const Ranges& passage) {
    return std::ranges::any_of(passage, [range](TermPassageRange segment) {
        return range.start <= segment.end && range.end >= segment.start;
    });
}

bool anyOverlaps(const Ranges& ranges, const Ranges& passage) {
    return std::ranges::any_of(ranges, [&](auto range) { return overlaps(range, passage); });
}

TermCatalogSubtitle subtitleOf(const ProjectKeyTerm& term) {
    // The source word is a subtitle only beside a written rendering; without one the chip already
    // shows it.
    if (term.translation.hasText() && term.term.hasLabel()) {
        return TermCatalogSubtitle::sourceWord;
    }
    return term.isTranslated() ? TermCatalogSubtitle::none : TermCatalogSubtitle::notYetTranslated;
}

} // namespace

QList<ProjectKeyTerm> projectKeyTermsForPassage(const QList<ProjectKeyTerm>& terms,
                                                const QString& indexReference) {
    const Ranges passage = passageRangesFromIndexReference(indexReference);
    QList<ProjectKeyTerm> tied;
    std::ranges::copy_if(terms, std::back_inserter(tied), [&](const ProjectKeyTerm& term) {
        return anyOverlaps(term.passageRefs, passage) || anyOverlaps(term.handPassageRefs, passage);
    });
    return sortedProjectKeyTerms(tied);
}

QString termPlaybackHint(const ProjectKeyTerm& term) {
    return trim(term.translation.hasAudio() ? term.translation.audioPath : term.term.audioRef);
}

PassageTermOption passageTermOptionFor(const ProjectKeyTerm& term, const QString& playbackSource) {
    const QString sourceLabel = trim(term.term.label);
    const bool hasRendering = term.translation.hasText();
    // With neither rendering nor label the chip text is empty, and `showsSourceWord` stays false
    // because there is no word to show.
    return {
        .termId = term.id,
        .sourceLabel = sourceLabel,
        .chipText = hasRendering ? trim(term.translation.text) : sourceLabel,
        .showsSourceWord = !hasRendering && !sourceLabel.isEmpty(),
        .subtitle = subtitleOf(term),
        .playbackSource = trim(playbackSource),
        .remarkText = term.remark.text,
    };
}

PassageTermOption passageTermOptionForVerseTextSheet(const ProjectKeyTerm& term,
                                                     const QString& playbackSource,
                                                     bool renderingAsChipText) {
    PassageTermOption option = passageTermOptionFor(term, playbackSource);
    if (!renderingAsChipText) {
        option.chipText = option.sourceLabel;
        // The flag means that the label stands in for a missing rendering. Here the label is shown
        // by choice, so it is cleared even for a term without one.
        option.showsSourceWord = false;
    }
    return option;
}

std::optional<QString> passageInViewForTerms(const std::optional<QString>& indexReference,
                                             bool isViewingCollection) {
    if (isViewingCollection || !indexReference || parseIndexRanges(*indexReference).isEmpty()) {
        return std::nullopt;
    }
    return trim(*indexReference);
}

Ranges passageRangesFromIndexReference(const QString& indexReference) {
    Ranges ranges;
    for (const IndexRange& segment : parseIndexRanges(indexReference)) {
        ranges.append({segment.start, segment.end});
    }
    return normalizeTermPassageRanges(std::move(ranges));
}

Ranges handPassagesAttaching(const Ranges& hand, const QString& indexReference) {
    return normalizeTermPassageRanges(hand + passageRangesFromIndexReference(indexReference));
}

Ranges handPassagesDetaching(Ranges hand, const QString& indexReference) {
    const Ranges passage = passageRangesFromIndexReference(indexReference);
    // From hand ranges 1 to 10 and 20 to 30, detaching 4 to 5 leaves only 20 to 30; nothing of 1
    // to 3 or 6 to 10 is kept.
    hand.removeIf([&](TermPassageRange range) { return overlaps(range, passage); });
    return hand;
}

bool handPassagesOverlapPassage(const ProjectKeyTerm& term, const QString& indexReference) {
    return anyOverlaps(term.handPassageRefs, passageRangesFromIndexReference(indexReference));
}

bool seededPassagesOverlapPassage(const ProjectKeyTerm& term, const QString& indexReference) {
    return anyOverlaps(term.passageRefs, passageRangesFromIndexReference(indexReference));
}

} // namespace orvel
