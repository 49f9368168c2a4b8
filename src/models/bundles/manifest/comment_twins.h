#pragma once

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// Earlier versions named a comment after the millisecond it was written in, so a store may hold two
// comments with one id: two of one millisecond, or one of another install's. A bundle names each
// comment's voice after its id, and its receiver files the voice under it, so each comment travels
// under an id of its own.

namespace orvel {

struct BundleComment;

/// The id under which each comment travels, given its id and its take: its own, unless a comment
/// before it in the list has that id. Such a twin travels under its id, "_" and a token of its take
/// and of how many of that take's comments with the id come before it: the same threads sent again
/// travel under the same ids, so that a receiver merges them rather than taking them in twice.
[[nodiscard]] QStringList partedCommentIds(const QList<std::pair<QString, QString>>& idsAndTakes);

/// Renames the twins among a manifest's comments as `partedCommentIds` does. Their file names stay
/// as they are, since they name the archive's entries.
void partCommentTwins(QList<BundleComment>& comments);

/// Which of the `copies` comments that hold `id` on the take, counted in the take's order, a twin
/// travelling under `travelled` was made from; none when `travelled` is no twin of `id` there. A
/// store that sent its twins finds them again so when they come back, rather than take them in
/// as comments of their own beside themselves.
[[nodiscard]] std::optional<qsizetype> twinCopyOf(const QString& travelled, const QString& id,
                                                  const QString& takeId, qsizetype copies);
/// The id that a twin travelling under `travelled` was parted from; empty when it names none.
[[nodiscard]] QString twinBaseOf(const QString& travelled);

} // namespace orvel
