#include "models/term_marks/term_marks_by_verse.h"

#include "models/term_marks/term_mark_edits.h"

#include <algorithm>

namespace orvel {

int verseIndexForMs(const QList<qint64>& sectionStartsMs, qint64 positionMs) {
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
    for (const TakeTermMark& mark : std::as_const(audible)) {
        auto& groups = sections[verseIndexForMs(sectionStartsMs, mark.positionMs)];
        const auto group = std::ranges::find(groups, mark.termId, &VerseTextTermChipGroup::termId);
        if (group == groups.end()) {
            groups.append({mark.termId, {mark}});
        } else {
            group->marks.append(mark);
        }
    }
    return sections;
}

} // namespace orvel
