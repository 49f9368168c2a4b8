#pragma once

#include "models/passages/pericope.h"

#include <QList>

namespace orvel {

/// The key of the first verse in the passage's own book, else of its first verse, else 0.
[[nodiscard]] qint64 pericopeVerseSortKey(const Pericope& pericope);

/// Negative, zero or positive: by book, unknown books last, then by first verse.
[[nodiscard]] int comparePericopesCanonically(const Pericope& a, const Pericope& b);

/// Whether the title, reference or book holds the query, in any case and in the digits of any
/// script. The query comes as `foldedForSearch` gives it, so that a long list is looked through
/// with one fold of it, however long it is. An empty query matches.
[[nodiscard]] bool pericopeMatchesFoldedQuery(const Pericope& pericope, const QString& folded);

} // namespace orvel
