/*
 * Checks that an import journal survives writing, reading and a restart, and that recovery uses it
 * to clear up after an import that stopped part way. The fixture fills one profile with what an
 * import made and with work that is not the import's, and its journal names the import's part by
 * id, file prefix and folder. A test writes the journal, restarts the install and runs the
 * recovery, and the journal's phase decides whether the import is taken back or kept. The last two
 * tests give the journal paths that reach for other files, which must outlive the recovery.
 */
#include "services/import_journal/import_journal.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Writing, noting, reading and recovery must all be given this same key, or one of them would miss
// the journal that another left.
const QString key = u"test_import_journal"_s;

TEST(ImportJournalRecord, ReadsBackWhatWasWrittenAndRefusesWhatIsDamaged) {
    // The phase is left at its default, so the round trip also shows that fromJson accepts the
    // default. Each list holds an entry, because a list lost on the way would go unnoticed if it
    // were empty.
    const ImportJournal journal{.id = u"run-1"_s,
                                .previousActiveProjectId = u"p0"_s,
                                .projectIds = {u"p1"_s},
                                .passages = {{.projectId = u"p1"_s, .id = u"custom-1"_s}},
                                .takeIds = {u"rec_import_1"_s},
                                .filePrefixes = {u"/x/recordings/rec_import_5_"_s},
                                .folders = {u"/tmp/ptf_import_run-1"_s}};
    EXPECT_EQ(ImportJournal::fromJson(journal.toJson()), journal);

    // In order: an array in place of an object, no id, an empty id, a phase that is not known, and
    // a phase that is not text. Any one of these costs the whole journal.
    const char* damaged[] = {R"([])", R"({"phase":"importing"})",
                             R"({"id":"","phase":"importing"})", R"({"id":"a","phase":"done"})",
                             R"({"id":"a","phase":true})"};
    for (const char* text : damaged) {
        EXPECT_EQ(ImportJournal::fromJson(test::json(text)), std::nullopt) << text;
    }
    // With a sound id and phase, damage in the lists costs only the damaged part. The number in
    // takeIds reads as an empty list, and the passage whose id is 3 is dropped while the one after
    // it is kept.
    const auto lenient = ImportJournal::fromJson(test::json(
        R"({"id":"a","phase":"applied","takeIds":7,"passages":[{"id":3},{"projectId":"p","id":"c"}]})"));
    ASSERT_TRUE(lenient);
    EXPECT_TRUE(lenient->isApplied());
    EXPECT_TRUE(lenient->takeIds.isEmpty());
    EXPECT_EQ(lenient->passages,
              (QList<ImportJournalPassage>{{.projectId = u"p"_s, .id = u"c"_s}}));
}

// A profile as an import leaves it before it can tidy up. Project p1, passage custom-new and take
// rec_import_a came with the import, while p0 and rec_own were there without it.
class ImportJournalRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        // Made first, so that it is what the store would turn to once the import's project went.
        install->projects().createProject(test::makeProject(u"other"_s));
        install->projects().createProject(test::makeProject(u"p0"_s));
        install->projects().createProject(test::makeProject(u"p1"_s));
        // The import's project is the active one, so an undo has to turn back to the project that
        // the journal remembers.
        install->projects().setActiveProject(u"p1"_s);
        CustomPassageService passages(install.preferences());
        // load picks the project that the add calls after it write to, so moving a load would put
        // the passages in another project.
        passages.load(u"p0"_s);
        passages.add({.id = u"custom-empty"_s, .title = u"Empty"_s});
        passages.add({.id = u"custom-held"_s, .title = u"Held"_s});
        // The user's own take sits on a passage that the journal claims, which sets custom-held
        // apart from custom-empty: only the latter may go.
        install.addTake(test::makeTake(u"rec_own"_s, u"custom-held"_s, u"p0"_s));
        passages.load(u"p1"_s);
        passages.add({.id = u"custom-new"_s, .title = u"New"_s});
        recordings = install.supportPath(u"recordings"_s);
        // Four files for the prefix rec_import_5_ to sort out: the audio of the import's take, an
        // empty file and a .part that no take names, and rec_import_6_0.m4a, which the prefix does
        // not match.
        imported = test::makeFile(recordings + u"/rec_import_5_0.m4a"_s, "audio");
        test::makeFile(recordings + u"/rec_import_5_1.m4a"_s, "");
        test::makeFile(recordings + u"/rec_import_5_1.m4a.0a1b2c3d.part"_s, "");
        other = test::makeFile(recordings + u"/rec_import_6_0.m4a"_s, "");
        staging = QDir(install.folders().orvelTempDirectory()).filePath(u"ptf_import_run-1"_s);
        test::makeFile(staging + u"/src_0.mp3"_s);
        storeTake(u"rec_import_a"_s, u"p1"_s, u"custom-new"_s, imported);
    }

    /// Stores a take of the passage `passage` of `project` on `file`, and lets the store settle.
    void storeTake(const QString& id, const QString& project, const QString& passage,
                   const QString& file) {
        // A take belongs to a custom passage through pericopeId, and that is what makes the
        // passage count as held.
        install->takes().addRecording({.id = id,
                                       .projectId = project,
                                       .pericopeId = passage,
                                       .filePath = file,
                                       .durationMs = 1000,
                                       .createdAt = test::recordTime()});
        install.settle();
    }

    // Gives the same journal for either phase, so that tests differ only in how far the import
    // came. It lists custom-held although rec_own is on it, and it does not list rec_own. The
    // prefix ends in an underscore, so it covers rec_import_5_0 but would not cover a name such as
    // rec_import_50. SetUp must have run, since the paths come from its fields.
    ImportJournal journal(QStringView phase) const {
        return {.id = u"run-1"_s,
                .phase = phase.toString(),
                .previousActiveProjectId = u"p0"_s,
                .projectIds = {u"p1"_s},
                .passages = {{.projectId = u"p0"_s, .id = u"custom-empty"_s},
                             {.projectId = u"p0"_s, .id = u"custom-held"_s},
                             {.projectId = u"p1"_s, .id = u"custom-new"_s}},
                .takeIds = {u"rec_import_a"_s},
                .filePrefixes = {recordings + u"/rec_import_5_"_s},
                .folders = {staging}};
    }

    QStringList passageIds(const QString& project) {
        // A new service loads from the preferences as they are now, so the result is what was
        // stored and not a list held since before a restart.
        CustomPassageService passages(install.preferences());
        passages.load(project);
        QStringList ids;
        for (const CustomPassage& passage : passages.passages()) {
            ids.append(passage.id);
        }
        return ids;
    }

    QStringList recordingFiles() const {
        // Sorted by name, so that a test can compare the whole list and a leftover .part file
        // would show up in it.
        return QDir(recordings).entryList(QDir::Files, QDir::Name);
    }

    // The write is awaited before the restart, so the journal is stored by the time recovery looks
    // for it, and the stores settle before the test looks at them. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    ImportRecovery recoverAfterRestart(const ImportJournal& written) {
        EXPECT_TRUE(test::await(writeImportJournal(install.preferences(), key, written)));
        install.restart();
        const ImportRecovery recovery =
            test::await(recoverInterruptedImport(install.state(), install.preferences(), key));
        install.settle();
        return recovery;
    }

    test::TestInstall install;
    // SetUp fills these paths from the folders of install, and journal() and recordingFiles()
    // build on them.
    QString recordings;
    QString imported;
    // Has the form of an import's file but lies outside the prefix in journal(), so it has to
    // survive.
    QString other;
    QString staging;
};

TEST_F(ImportJournalRecovery, TakesBackEverythingThatACutShortImportMade) {
    EXPECT_EQ(recoverAfterRestart(journal(import_journal_phase::importing)),
              ImportRecovery::undone);

    EXPECT_FALSE(install->takes().recordingById(u"rec_import_a"_s));
    EXPECT_TRUE(install->takes().recordingById(u"rec_own"_s));
    EXPECT_FALSE(install->projects().projectById(u"p1"_s));
    // The project made first is "other", so finding p0 here shows that the journal's
    // previousActiveProjectId was used.
    EXPECT_EQ(install->projects().activeProjectId(), u"p0"_s);
    // A passage that holds someone's take stays, though the import made it.
    EXPECT_EQ(passageIds(u"p0"_s), QStringList{u"custom-held"_s});
    // Three of the four files begin with the prefix and go, the .part file among them.
    EXPECT_EQ(recordingFiles(), QStringList{u"rec_import_6_0.m4a"_s});
    EXPECT_FALSE(QFileInfo::exists(staging));
    // The journal goes with the undo, which is why the recovery after the next restart finds
    // nothing to do.
    EXPECT_EQ(readImportJournal(install.preferences(), key), std::nullopt);

    install.restart();
    EXPECT_EQ(test::await(recoverInterruptedImport(install.state(), install.preferences(), key)),
              ImportRecovery::none);
}

// A run notes each passage and take apart from the journal that it wrote whole: read back, after
// a restart too, the journal holds them all, and the undo takes them back; the notes go with it.
TEST_F(ImportJournalRecovery, WhatARunNotedOneByOneIsTakenBackWithItsJournal) {
    // Used up to the restart only; after it the test asks install for its preferences again.
    PreferenceStore& preferences = install.preferences();
    const ImportJournal whole = journal(import_journal_phase::importing);
    // The journal as it stands early in a run: one passage of three and no take yet.
    ImportJournal begun = whole;
    begun.passages = {whole.passages.first()};
    begun.takeIds.clear();
    ASSERT_TRUE(test::await(writeImportJournal(preferences, key, begun)));
    // The notes start after the passage that begun already holds and keep the order of the whole
    // journal, since the lists are compared in order.
    for (const ImportJournalPassage& passage : whole.passages.sliced(1)) {
        noteImportJournalPassage(preferences, key, passage);
    }
    noteImportJournalTake(preferences, key, whole.takeIds.first());
    EXPECT_EQ(readImportJournal(preferences, key), whole);
    // Written whole again, it holds each note once.
    noteImportJournal(preferences, key, whole);
    EXPECT_EQ(readImportJournal(preferences, key), whole);
    // Goes back to the short journal and notes the rest again, so that what crosses the restart is
    // pieced together from notes and not the whole journal written just above.
    noteImportJournal(preferences, key, begun);
    noteImportJournalPassage(preferences, key, whole.passages[1]);
    noteImportJournalPassage(preferences, key, whole.passages[2]);
    noteImportJournalTake(preferences, key, whole.takeIds.first());
    // The notes are not awaited one by one, so this flush is what makes sure that they are stored
    // before the restart.
    ASSERT_TRUE(test::await(preferences.flush()));

    install.restart();
    EXPECT_EQ(readImportJournal(install.preferences(), key), whole);
    EXPECT_EQ(test::await(recoverInterruptedImport(install.state(), install.preferences(), key)),
              ImportRecovery::undone);
    install.settle();
    EXPECT_FALSE(install->takes().recordingById(u"rec_import_a"_s));
    EXPECT_EQ(passageIds(u"p0"_s), QStringList{u"custom-held"_s});
    EXPECT_EQ(readImportJournal(install.preferences(), key), std::nullopt);
    // Uses the key again after the undo. A note that had outlived its journal would turn up here
    // as a passage or take that begun does not have.
    ASSERT_TRUE(test::await(writeImportJournal(install.preferences(), key, begun)));
    EXPECT_EQ(readImportJournal(install.preferences(), key), begun);
}

TEST_F(ImportJournalRecovery, KeepsWhatAnAppliedImportBroughtAndTidiesTheRest) {
    EXPECT_EQ(recoverAfterRestart(journal(import_journal_phase::applied)),
              ImportRecovery::finished);

    EXPECT_TRUE(install->takes().recordingById(u"rec_import_a"_s));
    EXPECT_TRUE(install->projects().projectById(u"p1"_s));
    EXPECT_EQ(install->projects().activeProjectId(), u"p1"_s);
    // Even an applied import loses the passage that holds no take, so custom-empty goes while
    // custom-held and custom-new, which have takes, stay.
    EXPECT_EQ(passageIds(u"p0"_s), QStringList{u"custom-held"_s});
    EXPECT_EQ(passageIds(u"p1"_s), QStringList{u"custom-new"_s});
    // The take still names rec_import_5_0.m4a, so that file stays; the other two files with the
    // prefix have no take and go.
    EXPECT_EQ(recordingFiles(), (QStringList{u"rec_import_5_0.m4a"_s, u"rec_import_6_0.m4a"_s}));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(readImportJournal(install.preferences(), key), std::nullopt);
}

// The text "long" where durationMs needs a number is what makes the row unreadable.
TEST_F(ImportJournalRecovery, TellsOfAnUndoOnceThoughADamagedRowKeepsItsFiles) {
    // A row that cannot be read may name any file, so the import's files wait for a later start.
    install.preferences().putRow(
        u"translation_recordings"_s,
        {u"custom-held"_s, u"rec_damaged"_s, R"({"id":"rec_damaged","durationMs":"long"})"});
    EXPECT_EQ(recoverAfterRestart(journal(import_journal_phase::importing)),
              ImportRecovery::undone);
    EXPECT_FALSE(install->takes().recordingById(u"rec_import_a"_s));
    EXPECT_FALSE(install->projects().projectById(u"p1"_s));
    // The take that named this file is gone, yet the file has to wait, because the damaged row
    // might name it too.
    EXPECT_TRUE(QFile::exists(imported));

    install.restart();
    // The journal was kept for the files still waiting, so this start has work to do, but it
    // answers finished and not undone, and the undo is told of once.
    EXPECT_EQ(test::await(recoverInterruptedImport(install.state(), install.preferences(), key)),
              ImportRecovery::finished);
    EXPECT_TRUE(install->projects().projectById(u"p0"_s));
    EXPECT_TRUE(install->takes().recordingById(u"rec_own"_s));
}

// A take may name a file of the import by another way, through a link, and it keeps the file.
TEST_F(ImportJournalRecovery, KeepsAFileThatATakeNamesThroughALink) {
    ASSERT_TRUE(QFile::link(recordings, install.supportPath(u"alias"_s)));
    // The journal's prefix uses the direct path and the take the path through alias, so comparing
    // the two as text would find no match and the file would be lost.
    storeTake(u"rec_linked"_s, u"p0"_s, u"custom-held"_s,
              install.supportPath(u"alias/rec_import_5_1.m4a"_s));
    EXPECT_EQ(recoverAfterRestart(journal(import_journal_phase::importing)),
              ImportRecovery::undone);
    EXPECT_TRUE(install->takes().recordingById(u"rec_linked"_s));
    // rec_import_5_0.m4a goes with its own take, while rec_import_5_1.m4a is kept by the linked
    // one.
    EXPECT_EQ(recordingFiles(), (QStringList{u"rec_import_5_1.m4a"_s, u"rec_import_6_0.m4a"_s}));
}

// Journals that this application never writes: whatever files and folders they name, nothing
// outside the profile's own folders goes, nor anything reached through a link in them.
TEST_F(ImportJournalRecovery, AHostileJournalDeletesNothingOutsideTheProfile) {
    const QString outside = install.outsidePath(u"mine"_s);
    const QString temporary = install.folders().orvelTempDirectory();
    struct Case {
        const char* what;
        QStringList filePrefixes;
        QStringList folders;
    };
    // Several of these paths begin with a permitted folder as text and leave it on disk, through
    // ".." or a link. The path link/deeper/.. is the subtlest: as text it shortens to link, but
    // followed on disk it is the outside folder itself.
    const std::vector<Case> cases{
        {"a folder outside", {}, {outside}},
        {"files outside", {outside + u"/note"_s}, {}},
        {"a way up and out",
         {recordings + u"/../../../outside/mine/note"_s},
         {temporary + u"/../../outside/mine"_s}},
        {"a relative path", {u"mine/note"_s}, {u"mine"_s}},
        {"a link in the temporary folder", {temporary + u"/link/note"_s}, {temporary + u"/link"_s}},
        {"a link in the support folder",
         {install.supportPath(u"link/note"_s)},
         {install.supportPath(u"link/deeper/.."_s)}},
        {"the places themselves", {}, {temporary, install.supportPath()}},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        // Made anew for each case, so that a file lost in one case does not fail the cases after
        // it.
        test::makeFile(outside + u"/note.txt"_s, "mine");
        test::makeFile(outside + u"/deeper/notes.txt"_s, "mine");
        for (const QString& link : {temporary + u"/link"_s, install.supportPath(u"link"_s)}) {
            // The links last from one case to the next, and QFile::link fails where the name is
            // already taken.
            if (!QFileInfo(link).isSymLink()) {
                ASSERT_TRUE(QFile::link(outside, link));
            }
        }
        ImportJournal written = journal(import_journal_phase::importing);
        written.filePrefixes = hostile.filePrefixes;
        written.folders = hostile.folders;
        // The outcome is left unchecked, since only what remains on disk matters here.
        recoverAfterRestart(written);
        EXPECT_TRUE(QFile::exists(outside + u"/note.txt"_s));
        EXPECT_TRUE(QFile::exists(outside + u"/deeper/notes.txt"_s));
        EXPECT_TRUE(QFileInfo(temporary).isDir());
        EXPECT_TRUE(QFile::exists(other)) << "the support folder's own files stay";
    }
}

// Inside the profile too, a journal that this application never writes deletes none of its work:
// no take's audio, no recording still unsaved, no installed content and no draft.
TEST_F(ImportJournalRecovery, AHostileJournalDeletesNoneOfTheProfilesWork) {
    const QString session = recordings + u"/session_9"_s;
    const QString take = session + u"/final_output.m4a"_s;
    // No take is stored on this file, so a check against the stored takes alone would not spare
    // it.
    const QString unsaved = recordings + u"/session_10/segment_1.m4a"_s;
    const QString content = install.supportPath(u"content_bundles/pub/eng/manifest.json"_s);
    const QString draft = install.supportPath(u"project_key_term_drafts/p0_t1.json"_s);
    const QString marker = install.supportPath(u"pending_take.json"_s);
    // The chopped paths are prefixes that end inside a file name: the manifest's ends in
    // "manifest.", the draft's in "p0" and the marker's in "pending_".
    const struct {
        const char* what;
        QStringList filePrefixes;
        QStringList folders;
    } cases[] = {
        {"every recording", {}, {recordings}},
        {"a take's folder", {}, {session}},
        {"an unsaved recording", {}, {QFileInfo(unsaved).path()}},
        {"installed content", {content.chopped(4)}, {install.supportPath(u"content_bundles"_s)}},
        {"drafts and markers", {draft.chopped(8), marker.chopped(9)}, {}},
    };
    for (const auto& [what, filePrefixes, folders] : cases) {
        for (const QString& file : {take, unsaved, content, draft, marker}) {
            test::makeFile(file, "mine");
        }
        // rec_kept is not among the journal's takeIds, so the undo has no claim on it even where
        // the journal names its folder.
        storeTake(u"rec_kept"_s, u"p0"_s, u"custom-held"_s, take);
        ImportJournal written = journal(import_journal_phase::importing);
        written.filePrefixes = filePrefixes;
        written.folders = folders;
        recoverAfterRestart(written);
        // Checks the five files in every case, not only those that the case names.
        for (const QString& file : {take, unsaved, content, draft, marker}) {
            EXPECT_TRUE(QFile::exists(file)) << what << ": " << qPrintable(file);
        }
        EXPECT_TRUE(install->takes().recordingById(u"rec_kept"_s)) << what;
    }
}

} // namespace
} // namespace orvel
