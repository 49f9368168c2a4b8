#pragma once

#include "models/key_terms/take_term_mark.h"

#include <QList>

namespace orvel {

/// The marks of one key term inside one section of a take.
struct VerseTextTermChipGroup {
    QString termId{};
    /// In order of position; never empty.
    QList<TakeTermMark> marks{};

    bool operator==(const VerseTextTermChipGroup&) const = default;
};

/// The section that holds a position, given the sections' starts in ascending order. The first one
/// also holds whatever comes before it.
[[nodiscard]] int verseIndexForMs(const QList<qint64>& sectionStartsMs, qint64 positionMs);

/// For each section, its terms in the order in which they are first spoken. The starts ascend.
[[nodiscard]] QList<QList<VerseTextTermChipGroup>>
termMarksByVerse(qint64 durationMs, const QList<qint64>& sectionStartsMs,
                 const QList<TakeTermMark>& marks);

} // namespace orvel
