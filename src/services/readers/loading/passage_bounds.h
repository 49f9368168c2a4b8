#pragma once

#include <QStringView>

#include <optional>
#include <utility>

// How the readers of installed content take the passage of a query, and how they file what they
// index under the books of verse keys "BBCCCVVV".

namespace orvel {

/// The two bounds of "start-end": the text is cut at "-", and its first two pieces must be
/// integers; pieces after those are ignored. None otherwise.
[[nodiscard]] std::optional<std::pair<qint64, qint64>> passageBounds(QStringView indexReference);

/// The book of a verse key, kept to two digits so that a damaged key cannot make a loop over
/// books endless; what is indexed and what is asked for are filed alike.
[[nodiscard]] qint64 bookBucket(qint64 verseKey);

} // namespace orvel
