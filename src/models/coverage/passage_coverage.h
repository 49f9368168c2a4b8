#pragma once

#include "models/takes/recording_status.h"
#include "scripture/index_reference.h"

namespace orvel {

struct TranslationRecording;

/// Verses that a take has recorded, and how far that take has come.
struct ScopedRange {
    IndexRange range;
    RecordingStatus status = RecordingStatus::draft;

    bool operator==(const ScopedRange&) const = default;
};

enum class CoverageState { none, partial, done };

/// How much of a passage has been recorded.
struct PassageCoverage {
    CoverageState state = CoverageState::none;
    int coveredVerses = 0;
    int totalVerses = 0;
    /// Of the ranges that overlap the passage.
    std::set<RecordingStatus> statuses;

    [[nodiscard]] std::optional<RecordingStatus> lowestStatus() const;

    bool operator==(const PassageCoverage&) const = default;
};

/// Neither in the bin, nor a source take, nor left out of progress by its passage.
[[nodiscard]] bool countsInCoverage(const TranslationRecording& take);

/// Every range of every take that counts.
[[nodiscard]] QList<ScopedRange> scopedRanges(const QList<TranslationRecording>& takes);

[[nodiscard]] PassageCoverage passageCoverageFromRanges(QStringView indexReference,
                                                        const QList<ScopedRange>& ranges);

} // namespace orvel
