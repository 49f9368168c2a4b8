#pragma once

#include "models/passages/pericope.h"

namespace orvel {

/// "project-" and the reference; for one range of a composite passage also "#" and its index.
[[nodiscard]] QString buildProjectPericopeId(const QString& indexReference,
                                             std::optional<int> compositeSegmentIndex = {});

/// The index that `buildProjectPericopeId` put at the end of `id`, if any.
[[nodiscard]] std::optional<int> parseCompositeFacetSegmentIndex(QStringView id);

/// The one range that a segment of a composite passage stands for, else the whole reference.
[[nodiscard]] QString indexReferenceForExportChapterExpansion(const Pericope& pericope);

} // namespace orvel
