#pragma once

#include "models/key_terms/take_term_mark.h"

// Only `applyTermChipTap` normalises. The other edits keep the order of the list, so that a mark
// that is being dragged keeps its index.

namespace orvel {

struct PassageTermOption;

enum class TermChipState { marked, unmarked };

/// Audio that went into a take, and what that does to a point on its timeline.
struct TimelineInsert {
    qint64 positionMs = 0;
    qint64 lengthMs = 0;
    /// Otherwise a point exactly at the position stays in front of the new audio.
    bool shiftMarkerAtInsertPoint = true;

    [[nodiscard]] qint64 map(qint64 ms) const;
};

/// Audio that went out of a take, and what that does to a point on its timeline.
struct TimelineCut {
    /// What the user selected.
    qint64 selectionStartMs = 0;
    qint64 selectionEndMs = 0;
    /// What was removed, which lies on whole audio frames.
    qint64 removedStartMs = 0;
    qint64 removedEndMs = 0;
    /// A point at the very start of the selection belongs to a whole verse, and goes with it.
    bool isWholeVerse = false;

    /// None for a point that goes with the audio.
    [[nodiscard]] std::optional<qint64> map(qint64 ms) const;
};

/// A negative duration is not known, and drops nothing.
[[nodiscard]] QList<TakeTermMark> dropTermMarksPastDuration(QList<TakeTermMark> marks,
                                                            qint64 durationMs);
[[nodiscard]] QList<TakeTermMark> adjustTermMarksAfterInsert(QList<TakeTermMark> marks,
                                                             const TimelineInsert& insert);
[[nodiscard]] QList<TakeTermMark> adjustTermMarksAfterCut(const QList<TakeTermMark>& marks,
                                                          const TimelineCut& cut,
                                                          qint64 newDurationMs);
[[nodiscard]] QList<TakeTermMark> moveTermMark(QList<TakeTermMark> marks, qsizetype index,
                                               qint64 positionMs);

/// The annotations with the mark added and its term no longer denied. None when nothing changes,
/// as when the term is already marked close by.
[[nodiscard]] std::optional<TermAnnotations> applyTermChipTap(TermAnnotations annotations,
                                                              const TakeTermMark& mark);

/// The term's mark after the one at `currentMarkMs`, in a cycle; or else the nearest to the
/// playhead.
[[nodiscard]] std::optional<TakeTermMark> termChipSeekTarget(QList<TakeTermMark> marks,
                                                             qint64 playheadMs,
                                                             std::optional<qint64> currentMarkMs,
                                                             const QString& termId);

/// In UTF-16 units. Far more than a chip or a flag shows or a reader says of a word, which is read
/// out whole up to it; a word of megabytes from another install would be measured with every
/// change.
inline constexpr qsizetype longestShownTermWord = 10'000;

/// A term's word as a chip, a flag or a reader gives it: trimmed, cut with an ellipsis after
/// `longest` units, and without the overrides that would turn the text after it around.
[[nodiscard]] QString shownTermWord(QStringView word, qsizetype longest = longestShownTermWord);

/// The caption of a mark's flag.
struct TermFlagPaint {
    QString text{};
    /// The text is the source word, shown because the term has no rendering yet.
    bool isSourceWord = false;

    bool operator==(const TermFlagPaint&) const = default;
};

/// `option` is null for a term that is not at hand.
[[nodiscard]] TermFlagPaint termFlagPaint(const PassageTermOption* option,
                                          const QString& sourceLabel);

} // namespace orvel
