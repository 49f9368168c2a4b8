/*
 * Drops marks outside the take, sorts the rest by position and collects them by section and term.
 * Because marks are handled in that order, groups appear as their terms are first spoken, and the
 * marks inside each group ascend too.
 */
#include "models/term_marks/term_marks_by_verse.h"

#include "models/term_marks/term_mark_edits.h"

#include <algorithm>
#include <map>

namespace orvel {

int verseIndexForMs(const QList<qint64>& sectionStartsMs, qint64 positionMs) {
    // With starts 0, 1000 and 2000, position 1000 finds 2000 as the next start and gives section
    // 1. A position before the first start would give -1 and is raised to 0.
    const auto next = std::ranges::upper_bound(sectionStartsMs, positionMs);
    return std::max(0, static_cast<int>(next - sectionStartsMs.begin()) - 1);
}

QList<QList<VerseTextTermChipGroup>> termMarksByVerse(qint64 durationMs,
                                                      const QList<qint64>& sectionStartsMs,
                                                      const QList<TakeTermMark>& marks) {
    QList<QList<VerseTextTermChipGroup>> sections(sectionStartsMs.size());
    if (sections.isEmpty()) {
        return sections;
    }
    QList<TakeTermMark> audible = dropTermMarksPastDuration(marks, durationMs);
    std::ranges::stable_sort(audible, {}, &TakeTermMark::positionMs);
    // A received take may mark thousands of terms in one section: their groups are looked up.
    std::map<std::pair<int, QString>, qsizetype> groupIndexes;
    for (const TakeTermMark& mark : std::as_const(audible)) {
        const int section = verseIndexForMs(sectionStartsMs, mark.positionMs);
        auto& groups = sections[section];
        const auto [group, isNew] = groupIndexes.try_emplace({section, mark.termId}, groups.size());
        if (isNew) {
            groups.append({mark.termId, {mark}});
        } else {
            groups[group->second].marks.append(mark);
        }
    }
    return sections;
}

} // namespace orvel
