/*
 * Cuts a passage into its two bounds, without comparing them, and files verse keys by book.
 */
#include "services/readers/loading/passage_bounds.h"

#include "utils/text.h"

#include <QList>

#include <algorithm>

namespace orvel {
namespace {

constexpr qint64 verseKeysPerBook = 1'000'000;
constexpr qint64 lastBookBucket = 99;

} // namespace

std::optional<std::pair<qint64, qint64>> passageBounds(QStringView indexReference) {
    const QList<QStringView> parts = indexReference.split(u'-');
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const auto start = parseInt64(parts[0]);
    const auto end = parseInt64(parts[1]);
    return start && end ? std::make_optional(std::pair(*start, *end)) : std::nullopt;
}

// 43003016 gives book 43; 120000000 would give 120 and is held at 99; a negative key ends in 0.
qint64 bookBucket(qint64 verseKey) {
    return std::clamp<qint64>(verseKey / verseKeysPerBook, 0, lastBookBucket);
}

} // namespace orvel
