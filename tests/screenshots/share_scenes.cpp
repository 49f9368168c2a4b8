/*
 * Pictures sharing in both directions: choosing what to export, saving it, and importing the same
 * file again in the same application. Files travel through scripted dialogs, whose answers are
 * queued before the click that asks for them. The snack bar tells the helpers that an export is
 * done, so it is cleared between an export and whatever comes next. The remaining walks cover the
 * text export, a review of a passage without a title, and a collection of two projects.
 */
#include "app/app_navigator.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/security/identity_service.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Exports what the open sheet chose into `path` through the save dialog, and waits for the snack
/// bar that says so.
void exportTo(TestApp& app, const QString& path) {
    // The dialog takes its target from this list, so the path is added before the click that opens
    // it.
    app.fileDialogs.saveTargets.append(path);
    app->click(u"share-export-button"_s);
    app->click(app.l10n().exportDestinationSaveButton());
    // Any text ends the wait, so the snack bar has to be empty when this is called; a message left
    // from an earlier step would pass for the end of this export.
    std::ignore = waitUntil([&] { return !app.snackBarText().isEmpty(); });
}

/// Waits until the window shows `shown`, lets it come to rest, and pictures it as `name`.
void shootWhenShown(TestApp& app, const Shoot& shoot, const QString& shown, const QString& name) {
    std::ignore = app->waitFor(shown);
    app->settle();
    shoot(name);
}

/// Imports the bundle at `path` from the Share tab.
void importFrom(TestApp& app, const QString& path) {
    // Adds one answer holding one file, and leaves answers queued earlier in their place.
    app.fileDialogs.filesToPick.append({path});
    app->click(u"share-import"_s);
}

/// Exports what the open sheet chose into a file called `name` and opens it again, as the one it
/// is sent to would.
void exportAndImport(TestApp& app, const QString& name) {
    const QString path = app.profile.outsidePath(name);
    exportTo(app, path);
    // Takes away the message about the export, so that it neither shows in the pictures of the
    // import nor satisfies a later wait.
    app.context().ui.snackBars.clear();
    importFrom(app, path);
}

const Scene share("share", [](TestApp& app, const Shoot& shoot) {
    const AppScope& context = app.context();
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    giveOwnIdentity(app);
    TranslationRecording take = makeTakeWithVerses();
    // The passage takes its id and reference from the take, which is what ties the takes to the
    // passage selected below.
    const Pericope passage = makePericope(take.pericopeId, take.indexReference);
    const TranslationRecording stored = app.addTake(take);
    TranslationRecording second = makeTakeWithVerses(u"rec_second"_s);
    second.label = arabic ? u"التسجيل الثاني"_s : u"Second reading"_s;
    app.addTake(second);
    app.state().selection().selectPericope(passage);
    app.navigator().showTab(tabIndex::share);
    shootWhenShown(app, shoot, u"share-identity-card"_s, u"share"_s);

    app->click(u"share-export"_s);
    shootWhenShown(app, shoot, u"share-export-options"_s, u"share-export-purpose"_s);
    app->click(app.l10n().exportFormatText());
    app->settle();
    shoot(u"share-export-text"_s);
    app->click(app.l10n().exportFormatBundle());
    app->click(u"share-bundle-type-0"_s);
    app->settle();
    shoot(u"share-export-refine"_s);

    // A name in the sentence's own script still reads as a file name, its extension at the end.
    const QString saved = app.profile.outsidePath(arabic ? u"مراجعة.orvel"_s : u"refine.orvel"_s);
    // The steps of exportTo are spelled out here because the choice of a destination is pictured
    // halfway through them.
    app.fileDialogs.saveTargets.append(saved);
    app->click(u"share-export-button"_s);
    shootWhenShown(app, shoot, app.l10n().exportDestinationSaveButton(),
                   u"share-export-destination"_s);
    app->click(app.l10n().exportDestinationSaveButton());
    std::ignore = waitUntil([&] { return !app.snackBarText().isEmpty(); });
    app->settle();
    shoot(u"share-exported"_s);
    context.ui.snackBars.clear();

    importFrom(app, saved);
    shootWhenShown(app, shoot, u"share-import-result"_s, u"share-import-result"_s);
    app->click(app.l10n().doneButton());
    context.ui.snackBars.clear();
    // Done leads away from the Share tab after an import, so the walk goes back there to find the
    // card of the last import.
    app.navigator().showTab(tabIndex::share);
    std::ignore = app->waitFor(u"share-last-import"_s);
    app->settle();
    shoot(u"share-last-import"_s, [&app] {
        QWidget& card = app->find(u"share-last-import"_s);
        // Climbs from the card to the nearest scrolling column around it and brings the card into
        // view there. It runs for each size, because a card visible in the wide window may lie
        // below the edge of the narrow one.
        for (QWidget* parent = card.parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* page = qobject_cast<ScrollColumn*>(parent)) {
                page->reveal(card);
                break;
            }
        }
        // Lets the scroll come to rest before the picture is taken.
        app->settle();
    });

    // A bundle sealed for this install alone opens after its preview.
    app->click(u"share-export"_s);
    std::ignore = app->waitFor(u"share-export-options"_s);
    app->click(u"share-bundle-type-0"_s);
    // Encryption is picked after the bundle type, on an options sheet opened afresh for this
    // export.
    app->click(app.l10n().securityEncrypted());
    app->settle();
    shoot(u"share-export-encrypted"_s);
    exportAndImport(app, u"sealed.orvel"_s);
    // The plain bundle above went straight to its result; this one stops at a preview, and the
    // import has to be confirmed before the result shows.
    shootWhenShown(app, shoot, u"share-import-preview"_s, u"share-import-preview"_s);
    app->click(app.l10n().importLabel());
    shootWhenShown(app, shoot, u"share-import-result"_s, u"share-import-decrypted"_s);
});

/// The text export of a project that keeps chapters: its USFM notice, and the passages to choose.
const Scene textExport("share-text-export", [](TestApp& app, const Shoot& shoot) {
    giveOwnIdentity(app);
    Project project = *app.state().projects().activeProject();
    // The project type is what makes the USFM notice appear, so it is set before the export sheet
    // opens.
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    const TranslationRecording take = app.addTake(makeTakeWithVerses());
    TranslationRecording later = makeTakeWithVerses(u"rec_later"_s);
    // A second passage with a take of its own gives the picker more than one passage to choose
    // from.
    later.pericopeId = u"jhn-1-4"_s;
    later.indexReference = u"43001004-43001005"_s;
    app.addTake(later);
    app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
    app.navigator().showTab(tabIndex::share);
    std::ignore = app->waitFor(u"share-identity-card"_s);
    app->click(u"share-export"_s);
    std::ignore = app->waitFor(u"share-export-options"_s);
    app->click(app.l10n().exportFormatText());
    shootWhenShown(app, shoot, u"share-text-usfm-notice"_s, u"share-text-export"_s);
    app->click(u"share-text-choose"_s);
    shootWhenShown(app, shoot, u"share-text-passage-picker"_s, u"share-text-passage-picker"_s);
});

/// A review of a passage of one's own that has neither verses nor a title in the bundle.
const Scene received("share-received", [](TestApp& app, const Shoot& shoot) {
    const AppScope& context = app.context();
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    TranslationRecording take = makeTake(u"rec_own"_s, u"custom-1798639624658"_s);
    // Without a reference there is nothing to name the passage by, which leads to the fallback
    // title pictured at the end.
    take.indexReference.clear();
    // Replaced by the stored take before the comments are made, as they are tied to it by take.id.
    take = app.addTake(take);
    RefineComment written = makeComment(u"comment-1"_s, take.id);
    written.text = arabic ? u"أبطئ في الآية الثانية"_s : u"Slower in the second verse"_s;
    app.state().comments().addRefineComment(written);
    RefineComment spoken = makeComment(u"comment-2"_s, take.id);
    spoken.audioPath =
        writeAudioFile(app.profile.supportPath(u"comments/note.m4a"_s), tone(330, 800ms));
    // Has to agree with the 800 ms of the tone written to the file, as it is stored apart from the
    // sound.
    spoken.audioDurationMs = 800;
    app.state().comments().addRefineComment(spoken);
    // The empty reference matches the take's cleared one, while the shared id still joins the
    // passage to its take.
    app.state().selection().selectPericope(makePericope(take.pericopeId, {}));
    app.navigator().showTab(tabIndex::share);
    std::ignore = app->waitFor(u"share-identity-card"_s);
    app->click(u"share-export"_s);
    app->click(u"share-bundle-type-0"_s);
    exportAndImport(app, u"review.orvel"_s);
    shootWhenShown(app, shoot, u"share-import-result"_s, u"share-received-result"_s);
    app->click(app.l10n().doneButton());
    // Done moves to the Choose tab, though not at once, so the walk waits for the stored tab index
    // before it clears the snack bar and looks for the title.
    std::ignore =
        waitUntil([&] { return app.state().settings().currentTabIndex() == tabIndex::choose; });
    context.ui.snackBars.clear();
    shootWhenShown(app, shoot, app.l10n().customPassageFallbackTitle(), u"share-received-choose"_s);
});

/// Taps a choice by its segment. Lao names the app bar's information button with the word of the
/// data tables, and that button, higher up, would be found first.
void tapSegment(TestApp& app, const QString& choice) {
    // Looks inside choice bars alone and compares whole texts, so a button elsewhere with the same
    // word is passed over. The first match is clicked and ends the search.
    for (ChoiceBar* bar : app->all<ChoiceBar>()) {
        for (QAbstractButton* segment : bar->findChildren<QAbstractButton*>()) {
            if (segment->text() == choice) {
                app->click(*segment);
                return;
            }
        }
    }
    // Stops the walk when nothing matches; returning quietly would picture the wrong mode under
    // the right name.
    throw std::runtime_error("No segment reads " + choice.toStdString());
}

const Scene collectionShare("collection-share", [](TestApp& app, const Shoot& shoot) {
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    for (const QString& id : {u"north"_s, u"south"_s}) {
        Project project = makeProject(id);
        project.name = id == u"north" ? (arabic ? u"فريق الشمال"_s : u"North team"_s)
                                      : (arabic ? u"فريق الجنوب"_s : u"South team"_s);
        // Three numbered stages leave room for the takes below, with north at stage 1 and south at
        // stage 2, so that the two projects differ in the tables.
        project.stages = {.mode = StageListMode::numbered, .count = 3};
        app.state().projects().createProject(project);
        TranslationRecording take = makeTakeWithVerses(u"rec_"_s + id);
        take.projectId = id;
        take.stage = id == u"north" ? 1 : 2;
        app.addTake(take);
    }
    // Made after both projects, whose ids it lists.
    app.state().collections().createCollection(
        {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"north"_s, u"south"_s}});
    // The collection view is entered first, so that the Share tab shows the collection's page and
    // not that of a single project.
    app.navigator().enterCollectionView(u"both"_s);
    app.navigator().showTab(tabIndex::share);
    std::ignore = app->waitFor(u"collection-share-export"_s);
    app->click(app.l10n().selectAll());
    app->settle();
    shoot(u"collection-share"_s);
    tapSegment(app, app.l10n().collectionShareModeData());
    app->settle();
    shoot(u"collection-share-data"_s);
});

} // namespace
} // namespace orvel::test
