#include "models/assist/brief_diff.h"

#include <QSet>

namespace orvel {

QList<BriefDiffRow> diffBriefText(const QString& older, const QString& newer) {
    if (older == newer) {
        return {{.mark = BriefDiffMark::unchanged, .text = newer}};
    }
    QList<BriefDiffRow> rows;
    if (!older.isEmpty()) {
        rows.append({.mark = BriefDiffMark::removed, .text = older});
    }
    rows.append({.mark = BriefDiffMark::added, .text = newer});
    return rows;
}

QList<BriefDiffRow> diffBriefList(const QStringList& older, const QStringList& newer) {
    if (older == newer) {
        return {{.mark = BriefDiffMark::unchanged}};
    }
    // A brief from a file may hold lists long enough that searching one for every item of the
    // other would hold the window up.
    const QSet<QString> inOlder(older.cbegin(), older.cend());
    const QSet<QString> inNewer(newer.cbegin(), newer.cend());
    QList<BriefDiffRow> rows;
    for (const QString& item : newer) {
        if (!inOlder.contains(item)) {
            rows.append({.mark = BriefDiffMark::added, .text = item});
        }
    }
    for (const QString& item : older) {
        if (!inNewer.contains(item)) {
            rows.append({.mark = BriefDiffMark::removed, .text = item});
        }
    }
    if (rows.isEmpty()) {
        for (const QString& item : newer) {
            rows.append({.mark = BriefDiffMark::reordered, .text = item});
        }
    }
    return rows;
}

} // namespace orvel
