/*
 * Keeps the rows and their folded search texts as they are, and filters or reverses by editing a
 * list of indexes into them.
 */
#include "services/passages/recent_rows.h"

#include "utils/text.h"

namespace orvel {

RecentRows::RecentRows(QList<RecentRecording> rows, const ProjectName& projectName)
    : _all(std::move(rows)) {
    for (const auto& [take, pericope] : std::as_const(_all)) {
        const QStringList texts{pericope.title, pericope.book, pericope.reference,
                                projectName ? projectName(take.projectId) : QString()};
        _searchTexts.append(foldedForSearch(texts.join(u'\n')));
        // At this point size() is the number of places added so far, which is the index of the
        // current row.
        _places.append(size());
    }
}

RecentRows RecentRows::matching(const QString& query) const {
    const QString wanted = foldedForSearch(query);
    RecentRows rows = *this;
    // Places index the full lists, so filters can be chained: places 2, 1, 0 become 2, 0 when row
    // 1 does not match.
    rows._places.removeIf([&](int place) { return !_searchTexts[place].contains(wanted); });
    return rows;
}

RecentRows RecentRows::reversed() const {
    RecentRows rows = *this;
    std::ranges::reverse(rows._places);
    return rows;
}

} // namespace orvel
