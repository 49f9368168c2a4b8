#pragma once

#include "models/comments/refine_comment.h"

namespace orvel {

/// The outcome of merging two copies of one comment.
struct CommentMerge {
    RefineComment comment{};
    /// The local voice note when it was replaced and is known not to be the newer one; else empty.
    QString displacedAudio{};
};

/// The newer copy decides the texts; reactions and images are those of both.
[[nodiscard]] CommentMerge mergeRefineComment(const RefineComment& local,
                                              const RefineComment& incoming);

} // namespace orvel
