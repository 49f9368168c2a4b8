/*
 * Stages a take on the Refine tab: builds one with verse markers, stores it and opens it, and
 * gives tests the points, comments and picture files they work with from there.
 */
#include "support/refine/refine_stage.h"

#include "app/app_navigator.h"
#include "providers/comments/comment_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "support/images/photos.h"
#include "utils/files.h"

#include <QFileInfo>

namespace orvel::test {

namespace {

// Must span the verses that the markers of `makeTakeWithVerses` name, 1 to 3.
const QString verses = u"43001001-43001003"_s;

} // namespace

TranslationRecording makeTakeWithVerses(const QString& id) {
    TranslationRecording take = makeTake(id);
    take.indexReference = verses;
    take.durationMs = 20'000;
    // Verse 1 has both texts, verse 2 only a back translation and verse 3 only a transcription, in
    // a right-to-left script.
    take.verseMarkers = {
        {.verseStart = 1,
         .positionMs = 0,
         .backTranslation = u"Before all things there was light."_s,
         .transcription = u"Kabla ya vyote palikuwa na nuru."_s},
        {.verseStart = 2,
         .positionMs = 5000,
         .backTranslation = u"Light was with God from the start."_s},
        {.verseStart = 3, .positionMs = 12'000, .transcription = u"به كان كل شيء."_s},
    };
    return take;
}

TranslationRecording openInRefine(TestApp& app, const TranslationRecording& take) {
    const TranslationRecording stored = app.addTake(take);
    // The passage is built from the take's own ids, and is selected before the tab opens.
    app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
    app.navigator().openInRefine(stored);
    std::ignore = app->find<RefineTrack>();
    app->settle();
    return stored;
}

QPoint pointAt(const RefineTrack& track, qint64 ms) {
    // Eight pixels short of the strip's height, whatever the moment.
    return {qRound(track.viewXOf(ms)), RefineTrack::stripHeight - 8};
}

QList<RefineComment> commentsOn(const TestApp& app, const QString& takeId) {
    return app.state().comments().refineCommentsFor(takeId);
}

QString makePictureFile(const TestApp& app, const QString& name) {
    const QString path = app.profile.outsidePath(name);
    ensureFolder(QFileInfo(path).path());
    // The data is PNG whatever suffix `name` has.
    writeFileDurably(path, encodePicture(twoColorPicture({320, 240}), "PNG"));
    return path;
}

} // namespace orvel::test
