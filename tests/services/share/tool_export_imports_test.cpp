// Other recording tools' exports on the Share tab's import road, with the screen played by a
// script.

#include "l10n/display_text.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_import_rig.h"
#include "services/share/tool_export_samples.h"
#include "services/share/tool_import_messages.h"
#include "support/busy_pool.h"
#include "support/records/builders.h"
#include "support/tool_exports/sample_exports.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using testing::ElementsAre;
using testing::IsEmpty;

// Fixture shared by the tests that run a whole import. A test sets view.targetChoice as the answer
// to the target question, awaits imports.importFromPath and then reads what the scripted view
// collected in successes, errors, alreadyImported, progress and targetQuestions. Those lists keep
// growing across imports within one test, which is why some tests clear successes before a second
// run.
class ToolExportImport : public testing::Test, protected test::ShareImportRig {
protected:
    // Leaves one project, "earlier", existing and active, so every count of projects in these
    // tests starts at 1 and a failed import has an active project to fall back to.
    void SetUp() override {
        const DeviceIdentity own = await(identity.createIdentity(u"Amina"_s, u"en"_s));
        // The arrow on install reaches the app's stores, while the dot reaches the helper's own
        // functions such as outsidePath and disk.
        install->identities().setLocalFingerprint(own.fingerprint);
        Project earlier = test::makeProject(u"earlier"_s);
        earlier.name = u"Earlier work"_s;
        install->projects().createProject(earlier);
        install->projects().setActiveProject(earlier.id);
        test::writeSampleApmExport(samples);
        test::writeSampleAvttExport(samples);
        test::writeSampleBttExport(samples);
    }

    [[nodiscard]] QString sample(const QString& name) const { return samples.filePath(name); }

    // The qualified call is needed because this member hides the free function of the same name.
    // The fixture passes itself as the rig, a conversion that protected inheritance allows only
    // from inside the class.
    [[nodiscard]] const Project* projectNamed(const QString& name) {
        return test::projectNamed(*this, name);
    }

    // Counts only the takes of one project, so a test can tell takes that were added to it from
    // takes that went elsewhere.
    [[nodiscard]] int takesIn(const QString& projectId) {
        return int(install->takes().takesInProject(projectId).size());
    }

    /// An AVTT export with one passage that speaks and one whose audio is not audio.
    [[nodiscard]] QString halfBrokenAvttExport() {
        const QString path = install.outsidePath(u"AVTT-Half_2024_05_01T10_20_30Z.zip"_s);
        ZipWriter zip(path);
        zip.addBytes(u"Mark 1.1-2-audio.mp3"_s,
                     test::encodedAudio(test::spokenWords(u"The beginning"_s), u"a.mp3"_s));
        zip.addBytes(u"Mark 1.3-4-audio.mp3"_s, "this is no sound at all");
        // A ZIP ends with its directory of entries, so the writer has to finish before the path is
        // handed to an import.
        zip.finish();
        return path;
    }

    // Built after the base classes, which own install, and therefore able to use outsidePath in
    // its initializer. SetUp then fills the folder.
    QDir samples{install.outsidePath(u"samples"_s)};
};

// Follows one export through three imports into the same project. The first brings 2 takes, the
// second brings none because both are there, and the third asks for all versions and brings the 1
// that was left out, which makes 3.
TEST_F(ToolExportImport, ApmGoesIntoANewProjectAndASecondRunSaysWhereItIs) {
    const QString ptf = sample(u"apm_two_passages.ptf"_s);
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Luke — Hausa"_s};
    await(imports.importFromPath(ptf));

    ASSERT_EQ(view.targetQuestions.size(), 1);
    // This refers to an element of the view's list, and later imports append to that list. It is
    // read only before the next import; afterwards the questions are indexed afresh.
    const ImportTargetQuestion& asked = view.targetQuestions.first();
    EXPECT_EQ(asked.takeCount, 2);
    EXPECT_EQ(asked.suggestedName, u"Luke — Hausa"_s);
    EXPECT_TRUE(asked.showAllTakesToggle);
    EXPECT_EQ(asked.allTakesTitle, u"Import all versions"_s);
    EXPECT_THAT(view.successes, ElementsAre(u"Imported 2 recordings into 2 passages."_s));
    EXPECT_THAT(view.errors, IsEmpty());
    EXPECT_FALSE(view.progressShown);
    ASSERT_FALSE(view.progress.isEmpty());
    // Each pair is takes done and takes in total, and the first report comes before any take is
    // finished: 0 of 2.
    EXPECT_EQ(view.progress.first(), std::pair(0, 2));
    const Project* luke = projectNamed(u"Luke — Hausa"_s);
    ASSERT_TRUE(luke);
    EXPECT_EQ(luke->projectType, ProjectType::ancient);
    EXPECT_EQ(install->projects().activeProjectId(), luke->id);
    EXPECT_EQ(takesIn(luke->id), 2);
    EXPECT_FALSE(imports.isImporting());

    // Asked again for a new project, the comments go where the takes are and nothing is made.
    view.successes.clear();
    // Makes the other project active again, so that finding the takes cannot depend on their
    // project being the open one.
    install->projects().setActiveProject(u"earlier"_s);
    await(imports.importFromPath(ptf));
    ASSERT_EQ(view.targetQuestions.size(), 2);
    EXPECT_EQ(view.targetQuestions[1].existingProject->id, luke->id);
    EXPECT_TRUE(view.targetQuestions[1].nameMatchesExisting);
    // The characters U+2068 and U+2069 around the name are Unicode isolates. They keep a
    // right-to-left project name from reordering the quotes and words around it, and they are part
    // of the exact text compared here.
    EXPECT_THAT(view.alreadyImported,
                ElementsAre(u"Already imported to this device as \"\u2068Luke — Hausa\u2069\"."_s));
    // The two are "earlier" from SetUp and the project made by the first import, although the
    // scripted answer still asked for a new one.
    EXPECT_EQ(install->projects().projects().size(), 2);
    EXPECT_EQ(takesIn(luke->id), 2);

    // Every version brings the first version of the passage that has two.
    view.targetChoice = ImportTargetChoice{.existingProjectId = luke->id, .importAllTakes = true};
    await(imports.importFromPath(ptf));
    EXPECT_THAT(view.successes, ElementsAre(u"Imported 1 recording into 1 passage."_s));
    EXPECT_EQ(takesIn(luke->id), 3);
}

// An export of hundreds of megabytes is recognised and scanned, every take hashed, beside the pool
// that painting waits for.
TEST_F(ToolExportImport, ScansWhileTheSharedPoolIsBusy) {
    const QString ptf = sample(u"apm_two_passages.ptf"_s);
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Luke — Hausa"_s};
    // The second lambda is the condition waited for while the pool is occupied. The question
    // carries the take count, so its appearance shows that recognition and scanning have both got
    // through.
    test::awaitBesideBusyPool<void>([&] { return imports.importFromPath(ptf); },
                                    [&] { return !view.targetQuestions.isEmpty(); });
    ASSERT_EQ(view.targetQuestions.size(), 1);
    EXPECT_EQ(view.targetQuestions.first().takeCount, 2);
}

// Which tool made a file just picked is known at once, though a backup holds the long work.
TEST_F(ToolExportImport, RecognisesAPickedFileWhileABackupHoldsTheLongWork) {
    // The refusal itself is the condition waited for: it has to reach the view while the lanes are
    // still held, not after they are released.
    test::awaitBesideBusyLanes<void>([&] { return imports.importFromPath(sample(u"mark.tr"_s)); },
                                     [&] { return !view.errors.isEmpty(); });
    EXPECT_THAT(view.errors, ElementsAre(withFileEndingsIsolated(
                                 u"This is a BTT Recorder .tr file. In BTT Recorder, "
                                 "export the project as a ZIP instead, then import that."_s)));
    EXPECT_FALSE(imports.isImporting());
}

TEST_F(ToolExportImport, AvttOffersItsTextsAndGoesStraightToTheProjectThatHoldsIt) {
    const QString zip = sample(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s);
    view.targetChoice = ImportTargetChoice{.newProjectName = u"My Project"_s};
    await(imports.importFromPath(zip));
    ASSERT_EQ(view.targetQuestions.size(), 1);
    // The suggestion equals the middle of the file name, between "AVTT-" and the date, with the
    // hyphen turned into a space.
    EXPECT_EQ(view.targetQuestions.first().suggestedName, u"My Project"_s);
    EXPECT_FALSE(view.targetQuestions.first().showAllTakesToggle);
    EXPECT_THAT(view.successes, ElementsAre(u"Imported 3 recordings into 3 passages."_s));
    // The text offer follows, and cancelling it ends the import.
    EXPECT_EQ(view.textTypeOffers.size(), 1);
    const Project* mine = projectNamed(u"My Project"_s);
    ASSERT_TRUE(mine);

    // The second time the one project that holds every take takes it, without a question.
    view.successes.clear();
    install->projects().setActiveProject(u"earlier"_s);
    await(imports.importFromPath(zip));
    // Still the one question from the first import. The target was settled by where the takes are,
    // so the scripted answer, which names a new project, was not used.
    EXPECT_EQ(view.targetQuestions.size(), 1);
    EXPECT_THAT(view.alreadyImported,
                ElementsAre(u"Already imported to this device as \"\u2068My Project\u2069\"."_s));
    EXPECT_EQ(takesIn(mine->id), 3);
    // The other project was made active just before, so this shows that an import with nothing to
    // add still switches to the project holding the takes.
    EXPECT_EQ(install->projects().activeProjectId(), mine->id);

    // Once that project is in the bin, the import brings it back.
    install->projects().softDeleteProject(mine->id);
    await(imports.importFromPath(zip));
    // Exactly one message, since successes was cleared before the previous run: the restore is
    // reported instead of a count of recordings.
    EXPECT_THAT(view.successes, ElementsAre(u"Restored from Trash."_s));
    EXPECT_TRUE(install->projects().projectById(mine->id));
}

// An export written again over the file while the question is open comes in as it is now, and
// the export that it replaced is still new to the project afterwards.
TEST_F(ToolExportImport, AnExportWrittenOverWhileTheTargetIsAskedComesInAsItIsNow) {
    const auto writeExport = [](const QString& path, const QString& words) {
        ZipWriter zip(path);
        zip.addBytes(u"Mark 1.1-2-audio.mp3"_s,
                     test::encodedAudio(test::spokenWords(words), u"a.mp3"_s));
        zip.finish();
    };
    const QString path = install.outsidePath(u"AVTT-Again_2024_05_01T10_20_30Z.zip"_s);
    const QString earlier = install.outsidePath(u"AVTT-Again_2024_04_01T10_20_30Z.zip"_s);
    writeExport(path, u"The beginning of the good news"_s);
    // The copy has to be taken before the import, because the script overwrites the first path
    // while the question is open. It keeps the old words under another name.
    ASSERT_TRUE(QFile::copy(path, earlier));
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Again"_s};
    // Both captures are by reference, so they must outlive the imports. The script stays set for
    // the second import too, where it could only rewrite the first path and not the earlier copy
    // being imported.
    view.whileTargetIsAsked = [&] { writeExport(path, u"As it is written in the prophets"_s); };
    await(imports.importFromPath(path));
    const Project* again = projectNamed(u"Again"_s);
    ASSERT_TRUE(again);
    ASSERT_EQ(takesIn(again->id), 1);

    view.targetChoice = ImportTargetChoice{.existingProjectId = again->id};
    await(imports.importFromPath(earlier));
    EXPECT_THAT(view.alreadyImported, IsEmpty());
    // One take has the new words and one the old. Had the first import recorded the audio it
    // scanned before the question, the earlier copy would count as already imported and the total
    // would stay at 1.
    EXPECT_EQ(takesIn(again->id), 2);
}

TEST_F(ToolExportImport, BttTakesTheManifestsNameAndTheContainerIsRefused) {
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Mark — Kiswahili"_s};
    await(imports.importFromPath(sample(u"btt_mark.zip"_s)));
    ASSERT_EQ(view.targetQuestions.size(), 1);
    EXPECT_EQ(view.targetQuestions.first().suggestedName, u"Mark — Kiswahili"_s);
    EXPECT_EQ(view.targetQuestions.first().allTakesTitle, std::nullopt);
    EXPECT_THAT(view.successes, ElementsAre(u"Imported 2 recordings into 2 passages."_s));
    // A BTT import offers no texts.
    EXPECT_THAT(view.textTypeOffers, IsEmpty());

    // Every take is here already: a new project would stay empty, so none is made.
    const qsizetype projectCount = install->projects().projects().size();
    const qsizetype progressReports = view.progress.size();
    await(imports.importFromPath(sample(u"btt_mark.zip"_s)));
    // The number of progress reports is compared rather than the messages, because an import that
    // started and then found nothing to do would still have reported progress.
    EXPECT_EQ(view.progress.size(), progressReports) << "nothing was imported";
    EXPECT_TRUE(view.targetQuestions.last().nameMatchesExisting);
    EXPECT_THAT(view.alreadyImported, ElementsAre(u"Already imported to this device as "
                                                  "\"\u2068Mark — Kiswahili\u2069\"."_s));
    EXPECT_EQ(install->projects().projects().size(), projectCount);

    await(imports.importFromPath(sample(u"mark.tr"_s)));
    EXPECT_THAT(view.errors, ElementsAre(withFileEndingsIsolated(
                                 u"This is a BTT Recorder .tr file. In BTT Recorder, "
                                 "export the project as a ZIP instead, then import that."_s)));
}

TEST_F(ToolExportImport, ApmImportedBeforeSaysSoThoughAVersionLacksItsAudio) {
    const QString path = install.outsidePath(u"apm_missing_version.ptf"_s);
    // Both versions belong to passage 1 and both rows name an audio file, but only media/v1.mp3 is
    // packed. Version 2 is therefore known to the export without having any sound to import.
    test::ApmExportFixture()
        .project(u"7"_s, u"Luke"_s, u"Hausa"_s)
        .row(u"passages"_s, test::apmRow(u"1"_s, {{"title", "Opening"}}))
        .row(u"mediafiles"_s, test::apmRow(u"m1"_s, {{"passage-id", "1"}, {"version-number", 1}}))
        .row(u"mediafiles"_s, test::apmRow(u"m2"_s, {{"passage-id", "1"}, {"version-number", 2}}))
        .row(u"attachedmediafiles"_s, test::apmRow(u"m1"_s, {{"audio-url", "media/v1.mp3"}}))
        .row(u"attachedmediafiles"_s, test::apmRow(u"m2"_s, {{"audio-url", "media/v2.mp3"}}))
        .file(u"media/v1.mp3"_s,
              test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s))
        .write(path);
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Opening"_s};
    await(imports.importFromPath(path));
    const Project* opening = projectNamed(u"Opening"_s);
    ASSERT_TRUE(opening);
    // The one take is version 1, the only one with audio.
    EXPECT_EQ(takesIn(opening->id), 1);
    // The file was read: only its newest version's audio was never in it.
    EXPECT_THAT(view.successes, ElementsAre(u"Imported 1 recording into 1 passage."_s));
    EXPECT_THAT(view.errors, IsEmpty());

    view.errors.clear();
    view.targetChoice = ImportTargetChoice{.existingProjectId = opening->id};
    await(imports.importFromPath(path));
    EXPECT_THAT(view.errors, IsEmpty());
    EXPECT_THAT(view.alreadyImported,
                ElementsAre(u"Already imported to this device as \"\u2068Opening\u2069\"."_s));
    EXPECT_EQ(takesIn(opening->id), 1);
}

// One import can report both outcomes: the readable passage is kept and counted, and the broken
// one adds an error without undoing it.
TEST_F(ToolExportImport, SaysWhatFailedBesideWhatCameIn) {
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Half"_s};
    await(imports.importFromPath(halfBrokenAvttExport()));
    EXPECT_THAT(view.successes, ElementsAre(u"Imported 1 recording into 1 passage."_s));
    EXPECT_THAT(view.errors, ElementsAre(u"Couldn't read that file."_s));
}

// With no take read, the new project is removed again and the project that was active before the
// import becomes active once more.
TEST_F(ToolExportImport, TakesBackANewProjectThatNothingCameInto) {
    const QString path = install.outsidePath(u"AVTT-Broken_2024_05_01T10_20_30Z.zip"_s);
    test::writeSoundlessAvttExport(path);
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Broken"_s};
    await(imports.importFromPath(path));
    EXPECT_THAT(view.errors, ElementsAre(u"Couldn't read that file."_s));
    EXPECT_THAT(view.successes, IsEmpty());
    EXPECT_FALSE(projectNamed(u"Broken"_s));
    EXPECT_EQ(install->projects().activeProjectId(), u"earlier"_s);
}

TEST_F(ToolExportImport, ANewProjectWhoseTakesTheDiskRefusedIsGoneAtOnce) {
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Luke — Hausa"_s};
    view.onProgress = [this](int done, int) {
        // The disk starts failing only after the first take has been reported done, so the import
        // is already under way when writing is refused.
        if (done >= 1) {
            install.disk().setFailing(true);
        }
    };
    await(imports.importFromPath(sample(u"apm_two_passages.ptf"_s)));

    EXPECT_THAT(view.errors, ElementsAre(u"Couldn't read that file."_s));
    EXPECT_THAT(view.successes, IsEmpty());
    EXPECT_FALSE(projectNamed(u"Luke — Hausa"_s));
    EXPECT_EQ(install->projects().activeProjectId(), u"earlier"_s);
    // Checked across all projects, so a take left behind by the removed project would show up
    // here.
    EXPECT_THAT(install->takes().allRecordings(), IsEmpty());
}

TEST_F(ToolExportImport, CancellingTheTargetOrAnUnknownArchiveChangesNothing) {
    // No choice stands for cancelling the question. The single error expected below comes from the
    // unknown archive, so cancelling must add none.
    view.targetChoice = std::nullopt;
    await(imports.importFromPath(sample(u"btt_mark.zip"_s)));
    const QString other = install.outsidePath(u"holiday.zip"_s);
    {
        // The inner block ends the writer's life before the import opens the file.
        ZipWriter zip(other);
        zip.addBytes(u"photo.txt"_s, "not a recording");
        zip.finish();
    }
    await(imports.importFromPath(other));
    EXPECT_THAT(view.successes, IsEmpty());
    EXPECT_THAT(view.errors, ElementsAre(withFileEndingsIsolated(
                                 u"Couldn't recognize this file. Import a .orvel bundle or "
                                 "another app's export (.zip)."_s)));
    EXPECT_EQ(install->projects().projects().size(), 1);
    EXPECT_FALSE(imports.isImporting());
}

TEST(ToolImportMessages, NameWhereTheTakesAlreadyAre) {
    Localization localization;
    const AppLocalizations& l10n = localization.l10n();
    Project kano = test::makeProject(u"a"_s);
    kano.name = u"Kano"_s;
    Project binned = test::makeProject(u"b"_s);
    binned.name = u"Old"_s;
    // Having a deletion time is what puts the project in the bin for the message; the moment
    // itself is arbitrary.
    binned.deletedAt = Timestamp::fromMilliseconds(1);
    EXPECT_EQ(alreadyImportedLocationMessage(l10n, {}), std::nullopt);
    EXPECT_EQ(alreadyImportedLocationMessage(l10n, {kano}),
              u"Already imported to this device as \"\u2068Kano\u2069\"."_s);
    EXPECT_EQ(alreadyImportedLocationMessage(l10n, {binned}),
              u"Already imported to this device as \"\u2068Old\u2069\", in Trash."_s);
    // With several projects the wording changes: the names are listed without quotes, and the
    // binned one is not marked as being in Trash.
    EXPECT_EQ(alreadyImportedLocationMessage(l10n, {kano, binned}),
              u"Already imported to this device in \u2068Kano\u2069, \u2068Old\u2069."_s);
    Project received = kano;
    // The name has a line break and 200,000 repeats of five characters, about a million in all.
    // The message must turn the break into a space and cut the name so that the whole stays under
    // 200 characters.
    received.name = u"Kano\nteam "_s + u"word "_s.repeated(200'000);
    const QString message = alreadyImportedLocationMessage(l10n, {received}).value_or(QString());
    EXPECT_TRUE(message.startsWith(u"Already imported to this device as \"\u2068Kano team word"_s))
        << message.left(60).toStdString();
    EXPECT_LT(message.size(), 200);

    const QString where = u"There."_s;
    // Each row holds whether a new project was asked for, whether one was created, the base
    // message, the location message and the expected result. The location is added only when a
    // project was asked for, none was created and a location is known, as in "Done. There."
    const std::tuple<bool, bool, QString, std::optional<QString>, QString> cases[] = {
        {false, false, u"Done."_s, where, u"Done."_s},
        {true, true, u"Done."_s, where, u"Done."_s},
        {true, false, u"Done."_s, std::nullopt, u"Done."_s},
        {true, false, u""_s, where, where},
        {true, false, u"Done."_s, where, u"Done. There."_s},
    };
    // The bound name message hides the string of the same name above. The streamed values identify
    // the failing row, and the loop goes on to the remaining rows after a mismatch.
    for (const auto& [asked, created, base, location, message] : cases) {
        EXPECT_EQ(importAskedForNewProjectMessage(asked, created, base, location), message)
            << asked << created << base.toStdString();
    }
}

} // namespace
} // namespace orvel
