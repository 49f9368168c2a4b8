/*
 * Edits a take's term marks by value: each function returns the changed list or annotations and
 * leaves the caller's own as they were. After an insert or a cut, mark positions go through the
 * `map` of `TimelineInsert` or `TimelineCut`, and a cut also drops marks past the new duration.
 * The chip functions add a mark or choose which existing one to seek to. The last two prepare the
 * words shown for terms.
 */
#include "models/term_marks/term_mark_edits.h"

#include "models/term_marks/passage_key_terms.h"
#include "utils/text.h"

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

/// A second mark of a term this close to another is taken for a repeated tap.
constexpr qint64 sameMarkDistanceMs = 400;

} // namespace

qint64 TimelineInsert::map(qint64 ms) const {
    // With 500 ms inserted at 1000, a point at 999 stays and one at 1001 moves to 1501. A point at
    // 1000 moves to 1500 only if the flag is set.
    const bool moves = ms > positionMs || (ms == positionMs && shiftMarkerAtInsertPoint);
    if (!moves || lengthMs <= 0) {
        return ms;
    }
    // A received take may hold a point at any position, however long its audio is.
    constexpr qint64 farthest = std::numeric_limits<qint64>::max();
    // Compared by subtraction because the sum itself could overflow; a point that would pass the
    // maximum stops there.
    return ms > farthest - lengthMs ? farthest : ms + lengthMs;
}

std::optional<qint64> TimelineCut::map(qint64 ms) const {
    // Nothing was removed, so even points inside the selection stay where they are.
    if (removedEndMs <= removedStartMs) {
        return ms;
    }
    // The selection decides which points go, the removed span how far the others move. With 1000
    // to 2000 selected and 990 to 2010 removed, a point at 1500 goes, one at 2000 lands on 990 and
    // one at 2500 on 1480. A point at 1000 also lands on 990, unless a whole verse is cut.
    const bool afterStart = ms > selectionStartMs || (ms == selectionStartMs && isWholeVerse);
    if (afterStart && ms < selectionEndMs) {
        return std::nullopt;
    }
    return ms < removedEndMs ? std::min(ms, removedStartMs) : ms - (removedEndMs - removedStartMs);
}

QList<TakeTermMark> dropTermMarksPastDuration(QList<TakeTermMark> marks, qint64 durationMs) {
    if (durationMs >= 0) {
        marks.removeIf([durationMs](const TakeTermMark& mark) {
            return mark.positionMs < 0 || mark.positionMs > durationMs;
        });
    }
    return marks;
}

QList<TakeTermMark> adjustTermMarksAfterInsert(QList<TakeTermMark> marks,
                                               const TimelineInsert& insert) {
    for (auto& mark : marks) {
        mark.positionMs = insert.map(mark.positionMs);
    }
    return marks;
}

QList<TakeTermMark> adjustTermMarksAfterCut(const QList<TakeTermMark>& marks,
                                            const TimelineCut& cut, qint64 newDurationMs) {
    // Returning here also skips the duration check below.
    if (cut.removedEndMs <= cut.removedStartMs) {
        return marks;
    }
    QList<TakeTermMark> kept;
    for (const auto& mark : marks) {
        if (const auto position = cut.map(mark.positionMs)) {
            kept.append({mark.termId, *position, mark.sourceLabel});
        }
    }
    return dropTermMarksPastDuration(std::move(kept), newDurationMs);
}

QList<TakeTermMark> moveTermMark(QList<TakeTermMark> marks, qsizetype index, qint64 positionMs) {
    if (index >= 0 && index < marks.size()) {
        marks[index].positionMs = std::max<qint64>(0, positionMs);
    }
    return marks;
}

std::optional<TermAnnotations> applyTermChipTap(TermAnnotations annotations,
                                                const TakeTermMark& mark) {
    // The distance is inclusive: next to a mark at 1000, a tap at 1400 is a repeat and one at 1401
    // is not.
    const auto isRepeat = [&mark](const TakeTermMark& other) {
        return other.termId == mark.termId &&
               std::abs(other.positionMs - mark.positionMs) <= sameMarkDistanceMs;
    };
    if (mark.termId.isEmpty() || mark.positionMs < 0 ||
        std::ranges::any_of(annotations.marks, isRepeat)) {
        return std::nullopt;
    }
    annotations.denials.removeIf([&](const auto& denial) { return denial.termId == mark.termId; });
    annotations.marks.append(mark);
    return normalizeTermAnnotations(annotations);
}

std::optional<TakeTermMark> termChipSeekTarget(QList<TakeTermMark> marks, qint64 playheadMs,
                                               std::optional<qint64> currentMarkMs,
                                               const QString& termId) {
    marks.removeIf([&termId](const TakeTermMark& mark) { return mark.termId != termId; });
    if (marks.isEmpty()) {
        return std::nullopt;
    }
    std::ranges::stable_sort(marks, {}, &TakeTermMark::positionMs);
    if (currentMarkMs) {
        // A cut can leave two marks at one position; the cycle must get past both.
        const auto here =
            std::ranges::equal_range(marks, *currentMarkMs, {}, &TakeTermMark::positionMs);
        // With marks at 100, 300, 300 and 500, the one after 300 is 500, and after 500 comes 100
        // again. If no mark is at the current position, the nearest to the playhead is taken.
        if (!here.empty()) {
            return here.end() == marks.end() ? marks.first() : *here.end();
        }
    }
    // Of two equally near marks the earlier wins, since the list is sorted and `min` returns the
    // first.
    return std::ranges::min(marks, {}, [playheadMs](const TakeTermMark& mark) {
        return std::abs(mark.positionMs - playheadMs);
    });
}

QString shownTermWord(QStringView word, qsizetype longest) {
    // Cutting first spares the later steps the full length of a huge word.
    return trim(printableName(cutWithEllipsis(word, longest)));
}

TermFlagPaint termFlagPaint(const PassageTermOption* option, const QString& sourceLabel) {
    // A label from another install is shown beside other text: no override of it may reach that.
    if (!option) {
        return {.text = shownTermWord(sourceLabel)};
    }
    const QString text = shownTermWord(option->chipText);
    return {.text = text, .isSourceWord = option->showsSourceWord && !text.isEmpty()};
}

} // namespace orvel
