#pragma once

#include "models/passages/pericope.h"
#include "soak/journal.h"

namespace orvel {
class OrvelAppState;
struct TranslationRecording;
} // namespace orvel

namespace orvel::test {

/// The project that the translator works in; imports may make others.
inline const QString translatorsProject = QStringLiteral("project-1");

/// The first verses of a chapter of Genesis.
[[nodiscard]] Pericope passageIn(int chapter);
inline constexpr int versesInPassage = 12;

[[nodiscard]] std::optional<TranslationRecording> takeIn(const OrvelAppState& state, int chapter);
/// Notes that the user is owed this take's audio, markers and name just as they are.
void noteAsSaved(Journal& journal, int chapter, const TranslationRecording& take);

/// Holds the stored takes against the journal, once every unsaved one has been recovered. Prints a
/// "FAULT" line for each loss, and a "LOST" line for each recording that a kill broke off.
void audit(const OrvelAppState& state, Journal& journal, bool decodesAll);

/// Holds the profile in `folder` against the journal from outside the application, with the
/// program that scripts/soak names, as the files stand now.
void auditFromOutside(const QString& folder, const Journal& journal);

} // namespace orvel::test
