#pragma once

#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "utils/literals.h"

namespace orvel::test {

class TempProfile;

/// Packages short FIA, BSB and EWE lists, and Spanish titles for one BSB section. An install reads
/// each list once, so this comes before its first scripture project.
void packageSampleLists(const TempProfile& profile);

[[nodiscard]] Project makeScriptureProject(const QString& id = u"bible"_s);

/// A take of a whole chapter, filed under that chapter's passage.
[[nodiscard]] TranslationRecording makeChapterTake(const QString& id, int book, int chapter,
                                                   const QString& projectId = u"bible"_s);

} // namespace orvel::test
