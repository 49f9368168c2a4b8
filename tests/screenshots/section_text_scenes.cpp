/*
 * Pictures the sheet for the text of a take's sections: being written, read only, without markers,
 * and after a marker was removed. Helpers prepare the active project's key terms and a take with
 * texts in the stores, and the walks open the sheet on the result. The project is set up before a
 * sheet is opened, so that the sheet finds its terms and bundle type.
 */
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screenshots/scene.h"
#include "support/records/builders.h"
#include "views/section_text/verse_text_sheet.h"
#include "views/waveform/verse_chip_strip.h"

namespace orvel::test {
namespace {

void setUpProject(TestApp& app, std::optional<BundleType> bundleType) {
    // Works on a copy, so nothing changes until updateProject at the end. There has to be an
    // active project, as the result is dereferenced unchecked.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    project.bundleType = bundleType;
    project.keyTerms.insert(
        u"love"_s,
        {.id = u"love"_s, .term = {.label = u"love"_s}, .translation = {.text = u"upendo"_s}});
    // Unlike the term above, this one gets no translation, so the marks on the take cover a term
    // with one and a term without.
    project.keyTerms.insert(u"world"_s, {.id = u"world"_s, .term = {.label = u"world"_s}});
    app.state().projects().updateProject(project);
}

TranslationRecording addWrittenTake(TestApp& app) {
    TranslationRecording take = makeTake();
    take.verseMarkers = makeMarkers(3);
    take.termMarks = {{u"love"_s, 800, u"love"_s},
                      {u"world"_s, 1500, u"world"_s},
                      {u"world"_s, 3500, u"world"_s},
                      {u"world"_s, 5000, u"world"_s}};
    take = app.addTake(take);
    // The take is in the store before its texts are set, because they are set by its id. Two of
    // the three markers get a text, and the third stays empty to show an unwritten section.
    take.verseMarkers[0].backTranslation =
        u"God loved the people of the world so much that he gave his only child, so that nobody "
        "who trusts in him is lost."_s;
    take.verseMarkers[1].backTranslation = u"He did not send him to judge the world."_s;
    app.state().takes().setRecordingVerseText(
        take.id, {.markers = take.verseMarkers, .backTranslationEdited = true});
    // Read back from the store, so that the sheet opens on the take as it was saved and not on the
    // local copy.
    return *app.state().takes().recordingById(take.id);
}

const Scene texts("section-text", [](TestApp& app, const Shoot& shoot) {
    setUpProject(app, {});
    const TranslationRecording take = addWrittenTake(app);
    showVerseTextSheet(app.context().translate.sectionTexts, take);
    // Dictation is pictured in English alone; in other languages the same sheet is shown ready for
    // typing.
    if (app.state().settings().uiLanguage() == u"en") {
        app->click(app.l10n().voiceTypingTooltip());
        shoot(u"section-text-dictating"_s);
    } else {
        app->settle();
        shoot(u"section-text-typing"_s);
    }
    app->goBack();

    showVerseTextSheet(app.context().translate.sectionTexts, take, {.readOnly = true});
    shoot(u"section-text-read-only"_s);
    app->goBack();

    // A second take with no markers set, so there is one text for all of it.
    showVerseTextSheet(app.context().translate.sectionTexts, app.addTake(makeTake(u"rec_2"_s)));
    shoot(u"section-text-whole-take"_s);
});

const Scene markers("section-text-markers", [](TestApp& app, const Shoot& shoot) {
    setUpProject(app, BundleType::backTranslation);
    showVerseTextSheet(app.context().translate.sectionTexts, app.addTake(makeTake(u"rec_2"_s)));
    shoot(u"section-text-no-markers"_s);
    app->goBack();

    showVerseTextSheet(app.context().translate.sectionTexts, addWrittenTake(app));
    // The strip's signal is emitted directly, which takes the sheet through its own handling of a
    // removal without finding and pressing a chip.
    emit app->find<VerseChipStrip>().removeRequested(17);
    shoot(u"section-text-marker-removed"_s);
});

} // namespace
} // namespace orvel::test
