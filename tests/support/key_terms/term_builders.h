#pragma once

#include "models/key_terms/project_key_term.h"
#include "models/takes/translation_recording.h"

namespace orvel {
class OrvelAppState;
}

namespace orvel::test {

/// Its id is the word in lower case.
[[nodiscard]] ProjectKeyTerm makeTerm(const QString& word, const QString& rendering = {});
/// Saves the terms in the active project.
void addTerms(OrvelAppState& state, const QList<ProjectKeyTerm>& terms);
/// Turns the active project into one that someone else shared for review.
void makeActiveProjectReadOnly(OrvelAppState& state);
/// A take on which the term is marked at these places.
[[nodiscard]] TranslationRecording makeMarkedTake(const QString& id, const QString& termId,
                                                  const QList<qint64>& positionsMs);

} // namespace orvel::test
