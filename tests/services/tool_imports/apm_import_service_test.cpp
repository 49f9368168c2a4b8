#include "models/takes/translation_recording.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_import_fixture.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/interrupted_imports.h"
#include "services/tool_imports/tool_export_import.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_service.h"
#include "support/busy_pool.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/checksum.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::apmRow;

using ApmImport = test::ApmImportFixture;
constexpr int passageCount = 40;

/// The passages "Song N" of these numbers, each with one take, all of which name the same entry.
/// Forty of them are more than one batch of staging holds.
test::ApmExportFixture songsExport(const QList<int>& numbers) {
    static const QByteArray mp3 =
        test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s);
    test::ApmExportFixture fixture;
    fixture.project(u"9"_s, u"Luke"_s, u"Hausa"_s).file(u"media/one.mp3"_s, mp3);
    for (const int number : numbers) {
        const QString passage = u"p%1"_s.arg(number);
        const QString media = u"m%1"_s.arg(number);
        fixture
            .row(u"passages"_s,
                 apmRow(passage, {{"sequencenum", number}, {"title", u"Song %1"_s.arg(number)}}))
            .row(u"mediafiles"_s, apmRow(media, {{"passage-id", passage}}))
            .row(u"attachedmediafiles"_s, apmRow(media, {{"audio-url", "media/one.mp3"}}));
    }
    return fixture;
}

/// Every song of the export has its passage, and each passage one take, whose file is whole.
void expectOneTakeInEachSong(const OrvelAppState& state, PreferenceStore& preferences) {
    CustomPassageService passages(preferences);
    passages.load(u"p1"_s);
    EXPECT_EQ(passages.passages().size(), passageCount);
    for (const CustomPassage& passage : passages.passages()) {
        const TakeList takes = state.takes().recordingsFor(passage.id);
        EXPECT_EQ(takes.size(), 1) << passage.title.toStdString();
        for (const TranslationRecording& take : takes) {
            EXPECT_GT(QFileInfo(take.filePath).size(), 0) << take.filePath.toStdString();
        }
    }
}

QList<int> allSongs() {
    QList<int> numbers;
    for (int number = 1; number <= passageCount; ++number) {
        numbers.append(number);
    }
    return numbers;
}

TEST_F(ApmImport, ImportsTheNewestVersionsIntoPassagesAndFindsThemAgain) {
    const QString path = writeExport(twoPassages());
    ASSERT_EQ(apmRecordingCount(path), 2);
    EXPECT_EQ(apmSuggestedProjectName(path), u"Luke — Hausa"_s);

    QList<std::pair<int, int>> progress;
    const ApmImportResult first =
        import(path, {.onProgress = [&](int done, int total) { progress.append({done, total}); }});
    EXPECT_EQ(first, (ApmImportResult{.takesImported = 2, .passagesTouched = 2}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));

    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 2);
    const CustomPassage luke = passages.passages()[0];
    EXPECT_EQ(luke.indexReference, u"42001001-42001004"_s);
    EXPECT_EQ(luke.bookName, u"Luke"_s);
    EXPECT_EQ(luke.reference, u"1:1–4"_s);
    EXPECT_EQ(passages.passages()[1].title, u"Song"_s);

    const TakeList takes = install->takes().recordingsFor(luke.id);
    ASSERT_EQ(takes.size(), 1);
    const TranslationRecording& take = takes.front();
    EXPECT_EQ(take.label, u"Luke 1:1–4"_s);
    EXPECT_EQ(take.status, RecordingStatus::refined);
    EXPECT_EQ(take.statusChangedBy, fingerprint);
    EXPECT_EQ(take.createdAt, Timestamp::tryParse(u"2024-05-01T10:00:00Z"_s));
    ASSERT_EQ(take.verseMarkers.size(), 2);
    EXPECT_EQ(take.verseMarkers[1].positionMs, 400);
    EXPECT_EQ(take.verseMarkers[0].transcription, u"In the beginning"_s);
    EXPECT_EQ(take.txUpdatedBy, fingerprint);
    EXPECT_GT(take.durationMs, 300);
    EXPECT_TRUE(QFile::exists(take.filePath));
    EXPECT_TRUE(take.sourceRecordingId->startsWith(fingerprint + u"-ptfimport-"_s));
    EXPECT_TRUE(take.sourceRecordingId->endsWith(u'-' + take.sourceFileChecksum));

    // The second run converts nothing: every take is found before its audio is touched.
    const QString recordings = install.supportPath(u"recordings"_s);
    const auto filesIn = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files).size();
    };
    const qsizetype filesBefore = filesIn(recordings);
    progress.clear();
    const ApmImportResult again =
        import(path, {.onProgress = [&](int done, int total) { progress.append({done, total}); }});
    EXPECT_EQ(again, (ApmImportResult{.takesSkipped = 2}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(filesIn(recordings), filesBefore);
    EXPECT_EQ(install->takes().recordingsFor(luke.id).size(), 1);

    // Asking for all versions adds only the older one, as a draft.
    const ApmImportResult all = import(path, {.importAllTakes = true});
    EXPECT_EQ(all, (ApmImportResult{.takesImported = 1, .takesSkipped = 2, .passagesTouched = 1}));
    const TakeList both = install->takes().recordingsFor(luke.id);
    ASSERT_EQ(both.size(), 2);
    // The clock stands still, so the new file's first choice of name is the first take's: that
    // file must keep its audio.
    EXPECT_EQ(both[0].filePath, take.filePath);
    EXPECT_EQ(sha256OfFileBlocking(take.filePath), take.checksum);
    EXPECT_NE(both[1].filePath, take.filePath);
    EXPECT_EQ(both[1].status, RecordingStatus::draft);
    EXPECT_EQ(both[1].statusChangedBy, QString());
    EXPECT_EQ(both[1].orderIndex, 1);
    EXPECT_TRUE(both[1].verseMarkers.isEmpty());
    // A recording dated 1999 is no date to trust: the archive entry's time stands in.
    EXPECT_EQ(both[1].createdAt, ZipReader(path).find(u"media/one.mp3")->modifiedAt);
}

// Painting waits for the shared pool: an export of hundreds of megabytes is read beside it.
TEST_F(ApmImport, ImportsWhileTheSharedPoolIsBusy) {
    const QString path = writeExport(twoPassages());
    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    EXPECT_EQ(test::awaitBesideBusyPool<ApmImportResult>(
                  [&] { return service.importPtf(path, {}); },
                  test::convertingInto(install.folders().orvelApplicationSupportDirectory())),
              (ApmImportResult{.takesImported = 2, .passagesTouched = 2}));
}

TEST_F(ApmImport, ReportsMissingAudioAndRefusesWhatIsNoExport) {
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"mediafiles"_s, apmRow(u"m4"_s, {{"passage-id", "10"}, {"version-number", 3}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m4"_s, {{"audio-url", "media/gone.mp3"}}));
    const ApmImportResult result = import(writeExport(fixture));
    EXPECT_EQ(result.takesImported, 2);
    EXPECT_EQ(result.errors,
              QStringList{u"Audio for \"Luke 1:1–4\" (version 3) is not in the export."_s});

    const QString notAnExport = install.outsidePath(u"other.ptf"_s);
    test::ApmExportFixture().row(u"users"_s, apmRow(u"u"_s, {{"name", "A"}})).write(notAnExport);
    EXPECT_EQ(import(notAnExport),
              (ApmImportResult{.errors = {u"Unrecognized recordings export."_s}}));
    EXPECT_EQ(apmRecordingCount(notAnExport), 0);
    EXPECT_EQ(apmSuggestedProjectName(notAnExport), QString());

    install->projects().setActiveProject(QString());
    EXPECT_EQ(import(writeExport(twoPassages())),
              (ApmImportResult{.errors = {u"No active project to import into."_s}}));
}

TEST_F(ApmImport, ReadsNoNeighbouringFileAndWritesNothingOutsideItsFolders) {
    // A playlist posing as audio, which would make a careless reader fetch the file it names.
    const QString secret = install.outsidePath(u"secret.wav"_s);
    test::writeAudioFile(secret, test::tone(440, std::chrono::seconds(2)));
    const QByteArray playlist = "#EXTM3U\n#EXTINF:2,\nfile:" + secret.toUtf8() + "\n";
    test::ApmExportFixture fixture;
    fixture
        .row(u"passages"_s, apmRow(u"1"_s, {{"book", "LUK"},
                                            {"start-chapter", 1},
                                            {"start-verse", 1},
                                            {"end-chapter", 1},
                                            {"end-verse", 1}}))
        .row(u"passages"_s, apmRow(u"2"_s, {{"title", "Escape"}}))
        .row(u"mediafiles"_s, apmRow(u"m1"_s, {{"passage-id", "1"}}))
        .row(u"mediafiles"_s, apmRow(u"m2"_s, {{"passage-id", "2"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m1"_s, {{"audio-url", "media/list.m3u8:x.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m2"_s, {{"audio-url", "media/../../escape.mp3"}}))
        .file(u"media/list.m3u8:x.mp3"_s, playlist)
        .file(u"../escape.mp3"_s, "not audio");
    const ApmImportResult result = import(writeExport(fixture));
    EXPECT_EQ(result.takesImported, 0);
    // The climbing name is read as a name, and names nothing in the media folder.
    EXPECT_EQ(result.errors,
              (QStringList{u"Audio for \"Escape\" (version 1) is not in the export."_s,
                           u"Could not import audio for \"Luke 1:1\"."_s}));
    EXPECT_TRUE(install->takes().allProjectRecordings().isEmpty());
    EXPECT_FALSE(QFile::exists(install.outsidePath(u"../escape.mp3"_s)));
    QDirIterator temp(install.folders().orvelTempDirectory(), QDir::Files,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(temp.hasNext()) << temp.next().toStdString();
}

// Two passages, one in the first batch of staging and one in the next, have their take already.
TEST_F(ApmImport, TakesAcrossTheBatchesOfStagingComeInOnceEach) {
    const QList<int> present = {3, 36};
    ASSERT_EQ(import(writeExport(songsExport(present))).takesImported, present.size());

    std::pair<int, int> lastProgress;
    const ApmImportResult result =
        import(writeExport(songsExport(allSongs())),
               {.onProgress = [&](int done, int total) { lastProgress = {done, total}; }});
    EXPECT_EQ(result, (ApmImportResult{.takesImported = passageCount - int(present.size()),
                                       .takesSkipped = int(present.size()),
                                       .passagesTouched = passageCount - int(present.size())}));
    EXPECT_EQ(lastProgress, std::pair(passageCount, passageCount));
    expectOneTakeInEachSong(install.state(), install.preferences());
    EXPECT_TRUE(QDir(install.folders().orvelTempDirectory())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(ApmImport, ATakeThatAnImportTheDiskRefusedMergedIntoIsShownAsItIsStored) {
    const QString path = writeExport(twoPassages());
    // A take elsewhere holds the recording of version 2 already, without its markers and text.
    install.addTake(holderOfVersionTwo(path, u"held"_s, u"p1"_s));
    ASSERT_TRUE(test::await(install->flush()));
    const TranslationRecording before = *install->takes().recordingById(u"held"_s);

    ToolImportOptions options{.onProgress = [this](int done, int) {
        if (done >= 1) {
            install.disk().setFailing(true);
        }
    }};
    EXPECT_THROW(std::ignore = test::await(
                     importToolExport({install.state(), install.preferences(), install.folders()},
                                      ToolExportKind::apm, path, std::move(options))),
                 SaveException);
    EXPECT_EQ(install->takes().recordingById(u"held"_s), before);
    EXPECT_EQ(install->takes().recordingsForProjectId(u"p1"_s).size(), 1);
}

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_APM_IMPORT_PROFILE";

QString songsPath(const QString& base) {
    return base + u"/songs.ptf"_s;
}

/// In the child: starts as the application does, then imports the songs again and again, the
/// first time into an empty project, after that finding every take present.
TEST(InterruptedApmImport, ChildImportsOverAndOver) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::importOverAndOver(base, ToolExportKind::apm, songsPath(base), ApmImport::fingerprint);
}

// Killed at random moments of an import, before, within and after its batches of staging: the next
// start leaves no journal, no passage without its take and no take without its whole file, and
// the import after the last kill brings each take in once.
TEST(InterruptedApmImport, AKillAnywhereLeavesNothingHalfMadeAndTheNextImportBringsAllOnce) {
    const QTemporaryDir base;
    songsExport(allSongs()).write(songsPath(base.path()));
    test::killImportsAndCheckEachStart(
        {u"InterruptedApmImport.ChildImportsOverAndOver"_s, profileVariable, base.path()},
        u"ptf_import_*"_s);
    test::ReopenedInstall install(base.path());
    test::recoverAsAStartDoes(install);
    const ToolExportImportOutcome outcome =
        test::await(test::importInto(install, ToolExportKind::apm, songsPath(base.path())));
    EXPECT_FALSE(outcome.hasFailures()) << outcome.errors.join(u'\n').toStdString();
    ASSERT_TRUE(test::await(install.state.flush()));
    expectOneTakeInEachSong(install.state, install.profile.preferences);
}

constexpr const char* renamingProfileVariable = "ORVEL_RENAMED_DURING_APM_IMPORT_PROFILE";
const QString ownTake = u"mine"_s;

/// In the child: the user renames a take of their own while the songs are imported, and waits
/// until that is on the disk without asking for it, as after any edit. The child is then killed
/// in the import.
TEST(InterruptedApmImport, ChildRenamesATakeDuringAnImport) {
    ORVEL_CHILD_TEST_VALUE(base, renamingProfileVariable);
    test::ReopenedInstall install(base);
    OrvelAppState& state = install.state;
    test::await(state.awaitInitialLoad());
    state.identities().setLocalFingerprint(ApmImport::fingerprint);
    state.projects().createProject(test::makeProject(u"p1"_s));
    state.projects().setActiveProject(u"p1"_s);
    TranslationRecording mine = test::makeTake(ownTake, u"passage-of-mine"_s, u"p1"_s);
    mine.filePath = test::makeFile(install.profile.folders.orvelApplicationSupportDirectory() +
                                   u"/recordings/mine.m4a"_s);
    state.takes().addRecording(mine);
    ASSERT_TRUE(test::await(state.flush()));

    // The import is the only batch that stays open across turns.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!state.core().isBatching()) {
            return;
        }
        turns.stop();
        state.takes().renameRecording(ownTake, u"Renamed"_s);
        EXPECT_TRUE(
            test::waitUntil([&] { return !install.profile.preferences.hasPendingWrites(); }));
        if (state.core().isBatching()) {
            test::tellParentAndAwaitTheKill("renamed");
        }
        test::tellParent("the import ended first");
    });
    turns.start(0);
    std::ignore = test::await(test::importInto(install, ToolExportKind::apm, songsPath(base)));
}

TEST(InterruptedApmImport, WhatTheUserSavedDuringAKilledImportIsKeptAndNothingOfTheImport) {
    const QTemporaryDir base;
    songsExport(allSongs()).write(songsPath(base.path()));
    ASSERT_TRUE(
        test::killChildTestOnLine({u"InterruptedApmImport.ChildRenamesATakeDuringAnImport"_s,
                                   renamingProfileVariable, base.path()},
                                  "renamed"));

    test::ReopenedInstall next(base.path());
    test::recoverAsAStartDoes(next);
    test::await(next.state.awaitInitialLoad());
    const std::optional<TranslationRecording> mine = next.state.takes().recordingById(ownTake);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->label, u"Renamed"_s);
    EXPECT_EQ(next.state.takes().takesInProject(u"p1"_s).size(), 1);
    EXPECT_TRUE(importJournalKeys(next.profile.preferences, toolImportJournalPrefix).isEmpty());
}

} // namespace
} // namespace orvel
