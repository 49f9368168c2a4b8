#pragma once

#include <QStringList>

// How one field of the brief changed between two versions, in the rows that show it.

namespace orvel {

enum class BriefDiffMark {
    /// The older value, struck through.
    removed,
    /// The newer value.
    added,
    /// A list with the same items in another order or number: one item of the newer list.
    reordered,
    unchanged,
};

struct BriefDiffRow {
    BriefDiffMark mark = BriefDiffMark::unchanged;
    /// Empty for a text that became empty, and for an unchanged list.
    QString text;

    bool operator==(const BriefDiffRow&) const = default;
};

/// Compares the texts exactly as stored: white space counts.
[[nodiscard]] QList<BriefDiffRow> diffBriefText(const QString& older, const QString& newer);
/// Added items first, in the newer order, then removed ones in the older order.
[[nodiscard]] QList<BriefDiffRow> diffBriefList(const QStringList& older, const QStringList& newer);

} // namespace orvel
