#pragma once

#include "models/comments/refine_comment.h"
#include "providers/store/media_index.h"

namespace orvel {

/// The voice note that the comment names, if any.
[[nodiscard]] QStringList audioPathsOf(const RefineComment& comment);
/// The pictures that the comment names, in their order.
[[nodiscard]] QStringList imagePathsOf(const RefineComment& comment);
/// Counts the comment's files in or out of the index, by `MediaIndex::retain` or `release`.
void countMedia(MediaIndex& media, const RefineComment& comment,
                void (MediaIndex::*count)(MediaKind, const QString&));
/// The comment with each of its paths mapped, to or from their stored form.
[[nodiscard]] RefineComment withMappedPaths(RefineComment comment,
                                            QString (*map)(const QString&, const QString&),
                                            const QString& supportFolder);
/// The comment without its voice note when the note's file is not here: a voice note that never
/// arrived must not take the place of one that is.
[[nodiscard]] RefineComment withoutMissingAudio(RefineComment comment);

} // namespace orvel
