#pragma once

#include "scripture/verse_label.h"

#include <QList>
#include <QMap>
#include <QSet>

namespace orvel {

/// The verse chips of a passage.
struct VerseChipLayout {
    /// Chip values (see `VerseNumbering`) in chip order.
    QList<int> verses;
    /// The chip indexes at which a range other than the first begins.
    QSet<int> segmentStarts;
    /// For those of them where the book changes, the book that begins there.
    QMap<int, int> bookBreaks;

    /// One chip for each real verse of the reference, or for parts 1 to `partCount` when it is
    /// empty.
    [[nodiscard]] static VerseChipLayout forPassage(const QString& indexReference,
                                                    std::optional<int> partCount = {});

    /// The shortest abbreviations that tell the passage's books apart; empty for a single book.
    /// `bookNameLanguage` is a tag of the book-name table, such as "es" or "zh_Hant".
    [[nodiscard]] static BookAbbreviations bookAbbreviations(const QString& indexReference,
                                                             QStringView bookNameLanguage);

    bool operator==(const VerseChipLayout&) const = default;
};

} // namespace orvel
