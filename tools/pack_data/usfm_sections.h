#pragma once

#include "scripture/index_reference.h"
#include "utils/json_fwd.h"

namespace orvel {

/// The verses from one section heading to the next.
struct UsfmSection {
    /// Empty for the verses before a book's first heading.
    QString title;
    IndexRange verses;
};

/// The number or bridge that a chapter or verse marker starts with; zeros when there is none.
[[nodiscard]] std::pair<int, int> usfmLeadingNumbers(QStringView text);

/// The sections of the 66 books in a USFM text. Of several headings in a row the first is the
/// title, and a heading inside a verse counts from the next verse.
[[nodiscard]] QList<UsfmSection> readUsfmSections(QStringView usfm);

/// The sections in canonical order, as a packaged passage list whose ids start with `idPrefix`.
[[nodiscard]] Json passageListOf(QList<UsfmSection> sections, const QString& idPrefix);

} // namespace orvel
