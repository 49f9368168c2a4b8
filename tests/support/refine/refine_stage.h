#pragma once

#include "screens/refine/refine_track.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"

namespace orvel::test {

/// Twenty seconds with verses 1, 2 and 3 at 0, 5 and 12 s. The first two both say "light".
[[nodiscard]] TranslationRecording makeTakeWithVerses(const QString& id = u"rec_1"_s);

/// Stores the take, selects its passage and shows it on the Refine tab.
TranslationRecording openInRefine(TestApp& app,
                                  const TranslationRecording& take = makeTakeWithVerses());

/// Where a moment of the take now lies on the track.
[[nodiscard]] QPoint pointAt(const RefineTrack& track, qint64 ms);

[[nodiscard]] QList<RefineComment> commentsOn(const TestApp& app,
                                              const QString& takeId = u"rec_1"_s);

/// Writes a picture outside the profile and gives its path.
[[nodiscard]] QString makePictureFile(const TestApp& app, const QString& name);

} // namespace orvel::test
