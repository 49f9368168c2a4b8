/*
 * Measures how much of a passage has been recorded. Takes are first narrowed to the ranges of
 * those that count, each with its take's status, so that one such list can be held against many
 * passages. For a single passage, the ranges that touch it give both the verses covered and the
 * statuses found.
 */
#include "models/coverage/passage_coverage.h"

#include "models/takes/translation_recording.h"
#include "scripture/verse_set.h"

namespace orvel {

std::optional<RecordingStatus> PassageCoverage::lowestStatus() const {
    // The set is sorted, so its first element is the lowest status in the order of the enum.
    return statuses.empty() ? std::nullopt : std::optional(*statuses.begin());
}

bool countsInCoverage(const TranslationRecording& take) {
    return !take.isDeleted() && !take.isSource() && take.countsTowardProgress;
}

QList<ScopedRange> scopedRanges(const QList<TranslationRecording>& takes) {
    QList<ScopedRange> ranges;
    for (const auto& take : takes) {
        if (countsInCoverage(take)) {
            for (const auto range : parseIndexRanges(take.indexReference)) {
                ranges.append({range, take.status});
            }
        }
    }
    return ranges;
}

PassageCoverage passageCoverageFromRanges(QStringView indexReference,
                                          const QList<ScopedRange>& ranges) {
    const VerseSet passage(parseIndexRanges(indexReference));
    PassageCoverage coverage{.totalVerses = passage.size()};
    QList<IndexRange> overlapping;
    for (const auto& [range, status] : ranges) {
        if (passage.countIn(range) > 0) {
            overlapping.append(range);
            coverage.statuses.insert(status);
        }
    }
    // A passage without verses overlaps nothing and stays at none; without this check, 0 covered
    // of 0 would read as done.
    if (!overlapping.isEmpty()) {
        // Counted as one verse set, not summed by range, since two takes may hold the same verse.
        coverage.coveredVerses = passage.countIn(VerseSet(std::move(overlapping)));
        coverage.state = coverage.coveredVerses == coverage.totalVerses ? CoverageState::done
                                                                        : CoverageState::partial;
    }
    return coverage;
}

} // namespace orvel
