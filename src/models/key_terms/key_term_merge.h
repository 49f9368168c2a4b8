#pragma once

#include "models/key_terms/key_term_map.h"

namespace orvel {

/// The outcome of merging a received glossary into the local one.
struct ProjectKeyTermMerge {
    /// The local entries in their order, then the new ones.
    KeyTermMap terms{};
    /// The audio of replaced terms that their replacements do not own.
    QStringList replacedAudio{};
};

/// When the term was deleted or last changed, in UTC; nothing when that is unknown.
[[nodiscard]] std::optional<Timestamp> keyTermOrderStamp(const ProjectKeyTerm& term);

/// An incoming term replaces the local one only when it is known to be later.
[[nodiscard]] ProjectKeyTermMerge mergeProjectKeyTerms(const KeyTermMap& local,
                                                       const KeyTermMap& incoming);

} // namespace orvel
