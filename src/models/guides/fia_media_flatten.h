#pragma once

#include "models/guides/fia_records.h"

namespace orvel {

/// A map or a picture of a study guide, as its chip shows it.
struct FiaPreviewItem {
    bool isMap = false;
    /// With its address trimmed.
    FiaMediaItem item;

    bool operator==(const FiaPreviewItem&) const = default;
};

/// A key term that a study guide lists.
struct FiaKeyTermEntry {
    QString language;
    /// Trimmed, in its own case.
    QString name;

    bool operator==(const FiaKeyTermEntry&) const = default;
};

/// Passages of a list that outlives them.
using FiaPericopeRefs = QList<const FiaPericope*>;

/// The passages of one content language.
struct FiaLanguagePericopes {
    QString language;
    FiaPericopeRefs pericopes;
};

/// `pericopes` by their language, the languages in order of first appearance and the passages of
/// each in their order.
[[nodiscard]] QList<FiaLanguagePericopes>
fiaPericopesByLanguage(const QList<FiaPericope>& pericopes);

// Each keeps the first occurrence, walking the passages in order.

/// The maps of every passage, then their images; an address already taken is skipped, so a
/// picture that is both a map and an image is one map.
[[nodiscard]] QList<FiaPreviewItem> flattenFiaPreviewItems(const FiaPericopeRefs& pericopes);
/// The videos of every passage, with their addresses trimmed; empty and repeated videos skipped.
[[nodiscard]] QList<FiaVideoItem> flattenFiaVideos(const FiaPericopeRefs& pericopes);
/// The key terms of every passage, one for each language and name regardless of case.
[[nodiscard]] QList<FiaKeyTermEntry> flattenFiaKeyTerms(const FiaPericopeRefs& pericopes);

} // namespace orvel
