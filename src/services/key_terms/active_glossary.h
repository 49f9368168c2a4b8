#pragma once

#include "models/key_terms/key_term_map.h"
#include "models/key_terms/project_key_term.h"

// What the key term views ask of the application's state.

namespace orvel {

class OrvelAppState;

/// The active project's term, or null when it has none or only a tombstone. Valid until the next
/// change.
[[nodiscard]] const ProjectKeyTerm* liveKeyTerm(const OrvelAppState& state, const QString& termId);
/// The active project's live terms, in list order.
[[nodiscard]] QList<ProjectKeyTerm> sortedActiveKeyTerms(const OrvelAppState& state);
/// The same in the glossary's own order, in which a word finds the term that carries it.
[[nodiscard]] QList<ProjectKeyTerm> activeKeyTerms(const OrvelAppState& state);
/// The active project's glossary, tombstones included: a copy that shares the terms, to be read
/// on a worker or compared with what it later holds.
[[nodiscard]] KeyTermMap activeGlossary(const OrvelAppState& state);
/// The live terms of a glossary, in its own order.
[[nodiscard]] QList<ProjectKeyTerm> liveTermsOf(const KeyTermMap& glossary);
[[nodiscard]] bool mayEditActiveGlossary(const OrvelAppState& state);
/// The selected passage, when terms can be tied to it.
[[nodiscard]] std::optional<QString> passageInViewForTerms(const OrvelAppState& state);

} // namespace orvel
