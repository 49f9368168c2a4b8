// Texts exported from a project's takes, and brought back into them through the Share tab.

#include "l10n/app_localizations.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_flows.h"

#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::ElementsAre;

/// A USFM export of the given types of every passage with takes of the active project.
std::shared_ptr<ProjectTextExportRequest> usfmOfEveryPassage(TestInstall& install,
                                                             QSet<QString> types) {
    // The request is filled from the stores as they are now, so the tests add their take before
    // calling this. The active project is dereferenced, so the install must have one open.
    auto request = std::make_shared<ProjectTextExportRequest>();
    request->project = *install->projects().activeProject();
    request->pericopes = install->takes().pericopesWithRecordings();
    request->recordings = install->takes().allProjectRecordings();
    for (const Pericope& passage : request->pericopes) {
        request->selectedPassageIds.insert(passage.id);
    }
    request->textTypes = std::move(types);
    request->format = ProjectTextExportFormat::usfm;
    return request;
}

TEST_F(ShareFlows, ATextExportComesBackIntoItsTakes) {
    // Texts go only into ancient projects, so the project is turned into one before anything is
    // exported or imported.
    makeProjectAncient();
    TranslationRecording take = takes.first();
    take.indexReference = u"41001001-41001008"_s;
    // Verse starts are book, chapter and verse run together: 41001002 is book 41, chapter 1, verse
    // 2. The second verse has no transcription, so the two types do not cover the same verses.
    take.verseMarkers = {
        {.verseStart = 41001001,
         .positionMs = 0,
         .backTranslation = u"Begin"_s,
         .transcription = u"Start"_s},
        {.verseStart = 41001002, .positionMs = 900, .backTranslation = u"Written"_s}};
    amina.install->takes().addRecording(take);

    auto request = usfmOfEveryPassage(amina.install, {u"back_translation"_s, u"transcription"_s});
    request->filesMode = ProjectTextFilesMode::onePerBook;
    const QString zip = amina.install.outsidePath(u"texts.zip"_s);
    // The save dialog is played by a script, so its answer has to be in place before the export
    // starts.
    amina.dialogs.saveTargets.append(zip);
    amina.view.exportConfig = ExportConfig{.format = ExportFormat::text, .textRequest = request};
    await(amina.exports.startExport(false));
    ASSERT_TRUE(QFileInfo::exists(zip)) << amina.view.errors.join(u'\n').toStdString();

    // The texts are emptied but the markers keep their verses and positions, so the import has
    // takes to fill and the texts found afterwards can have come only from the file.
    auto cleared = take.verseMarkers;
    for (auto& marker : cleared) {
        marker.backTranslation.clear();
        marker.transcription.clear();
    }
    amina.install->takes().setRecordingVerseText(
        take.id, {.markers = cleared, .backTranslationEdited = true, .transcriptionEdited = true});
    // What the export reported is dropped here, because the exact lists below are meant to hold
    // the import's messages and steps alone.
    amina.view.successes.clear();
    amina.view.steps.clear();
    await(amina.imports.importFromPath(zip));
    EXPECT_THAT(amina.view.successes, ElementsAre(u"Added text to 1 recording."_s));
    // The summary waits until the progress dialog is gone.
    EXPECT_THAT(amina.view.steps,
                ElementsAre(u"progress shown"_s, u"progress gone"_s, u"success"_s));
    const auto back = amina.install->takes().recordingById(take.id)->verseMarkers;
    EXPECT_EQ(back[0].backTranslation, u"Begin"_s);
    EXPECT_EQ(back[0].transcription, u"Start"_s);
    EXPECT_EQ(back[1].backTranslation, u"Written"_s);
}

// The text of one book and one type is exported as that book's file alone, which comes back in
// under the name that the export gave it.
TEST_F(ShareFlows, ALoneBookFileOfATextExportComesBackIntoItsTakes) {
    makeProjectAncient();
    TranslationRecording take = takes.first();
    take.indexReference = u"41001001-41001008"_s;
    take.verseMarkers = {{.verseStart = 41001001, .positionMs = 0, .transcription = u"Start"_s}};
    amina.install->takes().addRecording(take);

    auto request = usfmOfEveryPassage(amina.install, {u"transcription"_s});
    request->typeLabels = {{u"transcription"_s, AppLocalizations().transcriptionLabel()}};
    const QString saved = amina.install.outsidePath(u"saved.usfm"_s);
    amina.dialogs.saveTargets.append(saved);
    amina.view.exportConfig = ExportConfig{.format = ExportFormat::text, .textRequest = request};
    await(amina.exports.startExport(false));
    // The scripted dialog saves under a name of the test's own, while the export's suggestion is
    // recorded. The file then gets the suggested name, since the import is meant to know it by
    // that.
    ASSERT_EQ(amina.dialogs.suggestedNames.size(), 1);
    const QString named = amina.install.outsidePath(amina.dialogs.suggestedNames[0]);
    // The ending shows that one book with one type was exported as a bare USFM file and not as an
    // archive.
    ASSERT_TRUE(named.endsWith(u".usfm"_s)) << named.toStdString();
    // Renaming fails when the source is missing, so this also proves that the export wrote its
    // file.
    ASSERT_TRUE(QFile::rename(saved, named)) << amina.view.errors.join(u'\n').toStdString();

    auto cleared = take.verseMarkers;
    cleared[0].transcription.clear();
    amina.install->takes().setRecordingVerseText(take.id,
                                                 {.markers = cleared, .transcriptionEdited = true});
    amina.view.successes.clear();
    await(amina.imports.importFromPath(named));
    EXPECT_THAT(amina.view.successes, ElementsAre(u"Added text to 1 recording."_s));
    EXPECT_EQ(amina.install->takes().recordingById(take.id)->verseMarkers[0].transcription,
              u"Start"_s);
}

TEST_F(ShareFlows, TheTextOfferAsksTypeByTypeUntilEachCameInOrTheUserStops) {
    makeProjectAncient();
    TranslationRecording take = takes.first();
    take.indexReference = u"41001001-41001002"_s;
    take.verseMarkers = {{.verseStart = 41001001, .positionMs = 0},
                         {.verseStart = 41001002, .positionMs = 900}};
    amina.install->takes().addRecording(take);
    const QString backOnly =
        writeTextFile(u"back.zip"_s, "\\id MRK\n\\c 1\n\\v 1 Begin\n\\v 2 Written\n");

    // Transcription is asked first, but the file holds none: it says so and asks again.
    amina.view.textTypeAnswers = {u"transcription"_s, u"back_translation"_s};
    // The same file is picked in both rounds. In the first it is read for transcription and gives
    // the error; in the second it is read for back translation and fills the take.
    amina.dialogs.filesToPick = {{backOnly}, {backOnly}};
    await(amina.imports.offerTextImport(project));

    EXPECT_THAT(amina.view.errors, ElementsAre(u"This file doesn't contain Transcription text."_s));
    EXPECT_THAT(amina.view.successes, ElementsAre(u"Added text to 1 recording."_s));
    const QSet<QString> both{u"back_translation"_s, u"transcription"_s};
    // Both types are offered twice, since the first round brought nothing in. After back
    // translation came in, transcription alone is offered, and the script has no third answer,
    // which ends the offer.
    EXPECT_THAT(amina.view.textTypeOffers,
                ElementsAre(both, both, QSet<QString>{u"transcription"_s}));
    const auto markers = amina.install->takes().recordingById(take.id)->verseMarkers;
    EXPECT_EQ(markers[0].backTranslation, u"Begin"_s);
    EXPECT_EQ(markers[1].backTranslation, u"Written"_s);
}

TEST_F(ShareFlows, ATextExportStartsOnTheProjectItIsNamedAfterElseOnTheOpenOne) {
    for (const auto& [id, name] : {std::pair(u"p1"_s, u"Kano"_s), {u"luke"_s, u"Luke Texts"_s}}) {
        // The fixture's own project is already stored and is updated in place; the other one has
        // to be created. Both carry this install's fingerprint, so both may receive texts.
        Project ancient = id == project.id ? project : test::makeProject(id);
        ancient.name = name;
        ancient.projectType = ProjectType::ancient;
        ancient.creatorFingerprint = amina.own.fingerprint;
        if (id == project.id) {
            amina.install->projects().updateProject(ancient);
        } else {
            amina.install->projects().createProject(ancient);
        }
    }
    amina.install->projects().setActiveProject(project.id);
    // The first name matches once the AVTT prefix, the time and the ending are set aside and its
    // hyphens are read as spaces. The second matches despite its letter case and stray spaces. In
    // the third, "texts" is just a part of "Luke Texts", which is not enough, so the open project
    // is preselected.
    const std::pair<QString, QString> cases[] = {
        {u"AVTT-Luke-Texts_2024_05_01T10_20_30Z.ZIP"_s, u"Luke Texts"_s},
        {u"  luke TEXTS .zip"_s, u"Luke Texts"_s},
        {u"texts.zip"_s, u"Kano"_s}};
    for (const auto& [fileName, preselected] : cases) {
        const QString path = writeTextFile(fileName);
        amina.view.textProjectsPreselected.clear();
        // An import may leave another project open, so each case starts again from Kano; otherwise
        // the last case would depend on the ones before it.
        amina.install->projects().setActiveProject(project.id);
        await(amina.imports.importFromPath(path));
        EXPECT_THAT(amina.view.textProjectsPreselected, ElementsAre(preselected))
            << fileName.toStdString();
    }
}

TEST_F(ShareFlows, TextsGoOnlyIntoAncientProjectsOfThisInstall) {
    Project base = project;
    base.projectType = ProjectType::ancient;
    const Timestamp now = amina.install.clock().now();
    const QString own = amina.own.fingerprint;
    // Together the cases give the rule: the project is ancient, is not deleted, and was made here
    // or shared in full. A resource counts when its creator is this install, and an empty creator
    // is not taken for this install.
    const struct {
        const char* name;
        std::optional<BundleType> bundle;
        QString creator;
        ProjectType type;
        bool deleted;
        bool owned;
    } cases[] = {
        {"made here", std::nullopt, own, ProjectType::ancient, false, true},
        {"made here, of another type", std::nullopt, own, ProjectType::health, false, false},
        {"made here and deleted", std::nullopt, own, ProjectType::ancient, true, false},
        {"shared in full with this install", BundleType::sync, u"Other-Other-Other"_s,
         ProjectType::ancient, false, true},
        {"kept as a resource from another install", BundleType::resources, u"Other-Other-Other"_s,
         ProjectType::ancient, false, false},
        {"kept as a resource by whom nobody knows", BundleType::resources, QString(),
         ProjectType::ancient, false, false},
        {"a resource of this install's own", BundleType::resources, own, ProjectType::ancient,
         false, true},
    };
    for (const auto& c : cases) {
        // The candidate is never stored, so the answer comes from the record itself. Every case
        // sets all four fields that matter, which keeps the fixture's own values from deciding any
        // of them.
        Project candidate = base;
        candidate.bundleType = c.bundle;
        candidate.creatorFingerprint = c.creator;
        candidate.projectType = c.type;
        candidate.deletedAt = c.deleted ? std::optional(now) : std::nullopt;
        EXPECT_EQ(amina.imports.isOwnedAncient(candidate), c.owned) << c.name;
    }
}

// Projects may come and go while the user chooses where a text goes.
TEST_F(ShareFlows, ATextGoesToTheChosenProjectThoughProjectsChangedWhileItWasChosen) {
    makeProjectAncient();
    amina.install->projects().setActiveProject(project.id);
    // This runs while the chooser is open. Adding 64 projects can make a growing list move its
    // storage, so a pointer or reference to a project taken before the choice may no longer hold
    // after it; an id still does.
    amina.view.whileChoosingTextProject = [this] {
        for (int index = 0; index < 64; ++index) {
            amina.install->projects().createProject(test::makeProject(u"new-%1"_s.arg(index)));
        }
    };
    const QString path = writeTextFile(u"texts.zip"_s);
    await(amina.imports.importFromPath(path));
    // The preselection was made before the new projects appeared, so it still names the project
    // that was open.
    EXPECT_THAT(amina.view.textProjectsPreselected, ElementsAre(u"Kano"_s));
    EXPECT_EQ(amina.install->projects().activeProjectId(), project.id);
    EXPECT_FALSE(amina.imports.isImporting());
}

TEST_F(ShareFlows, ATextWhoseChosenProjectIsDeletedWhileItWasChosenGoesNowhere) {
    makeProjectAncient();
    amina.install->projects().setActiveProject(project.id);
    // The project is there when it is offered and gone when the answer is used, so the choice has
    // to be looked up again after the dialog closes.
    amina.view.whileChoosingTextProject = [this] { amina.install->deleteProject(project.id); };
    const QString path = writeTextFile(u"texts.zip"_s);
    await(amina.imports.importFromPath(path));
    EXPECT_NE(amina.install->projects().activeProjectId(), project.id)
        << "a deleted project was opened";
    // The user is told that there is no project for the text, and the import ends instead of
    // staying marked as running.
    EXPECT_THAT(amina.view.errors, ElementsAre(amina.localization.l10n().importTextNoProject()));
    EXPECT_FALSE(amina.imports.isImporting());
}

} // namespace
} // namespace orvel::test
