/*
 * Writes sample exports of three tools, runs them through their scans and import services, and
 * reads back the passages, takes and comments that arrive in project "p1". Each test gets its own
 * install, with that project active before any import. Results are compared as whole structs, so a
 * count that is not named must have its default value.
 */
#include "models/comments/refine_comment.h"
#include "models/comments/refine_session.h"
#include "models/tool_imports/avtt_names.h"
#include "platform/audio/ffmpeg.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/btt_import_service.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/sample_exports.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_error.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The exports that the writer program makes, each through its own import.
class SampleExports : public ::testing::Test {
protected:
    void SetUp() override {
        install->identities().setLocalFingerprint(u"Local-Local-Local"_s);
        install->projects().createProject(test::makeProject(u"p1"_s));
        install->projects().setActiveProject(u"p1"_s);
    }

    QString sample(const QString& name) { return folder.filePath(name); }

    // Must stay above the folder, whose initialiser uses it: members are made in the order they
    // are declared.
    test::TestInstall install;
    QDir folder{install.outsidePath(u"samples"_s)};
};

TEST_F(SampleExports, ApmBringsBothPassagesAndNamesTheProject) {
    test::writeSampleApmExport(folder);
    const QString path = sample(u"apm_two_passages.ptf"_s);
    EXPECT_EQ(apmRecordingCount(path), 2);
    EXPECT_EQ(apmSuggestedProjectName(path), u"Luke — Hausa"_s);
    const ApmScan scan =
        scanApmTakes(path, u"Local-Local-Local"_s, install.folders().orvelTempDirectory());
    EXPECT_TRUE(scan.hasComments);
    EXPECT_EQ(scan.sourceIds.size(), 2);

    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    // The checksums found by the scan are handed to the import. By default only the newest version
    // of each passage comes, hence two takes for two passages.
    const ApmImportResult result =
        test::await(service.importPtf(path, {.knownChecksums = scan.checksums}));
    EXPECT_EQ(result,
              (ApmImportResult{.takesImported = 2, .passagesTouched = 2, .commentsImported = 2}));

    // Only version 2 came: the comments about version 1 wait there, without a place on it.
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    const QString luke = passages.passages()[0].id;
    const TranslationRecording newest = install->takes().recordingsFor(luke)[0];
    // Reads the store at each call, so the same lambda shows where the comments are before and
    // after a later import.
    const auto commentsOn = [this](const QString& takeId) {
        return install->comments().refineSessionFor(takeId).comments;
    };
    // A copy, kept so that the voice's path can be compared after the comments have moved.
    QList<RefineComment> waiting = commentsOn(newest.id);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(waiting.size(), 2);
    EXPECT_EQ(waiting[0].id, u"apm-50"_s);
    EXPECT_TRUE(waiting[0].isAudio());
    EXPECT_GT(waiting[0].audioDurationMs, 500);
    EXPECT_EQ(waiting[0].authorName, u"Amina"_s);
    EXPECT_TRUE(waiting[0].authorIsImported);
    EXPECT_EQ(waiting[0].audioReferenceMs, std::nullopt);
    EXPECT_EQ(waiting[1].text, u"Slower here"_s);

    // With every version, version 1 arrives as a draft and its comments move to it, anchored.
    const ApmImportResult all = test::await(service.importPtf(path, {.importAllTakes = true}));
    // The export holds three takes: the two already here are skipped and version 1 is added, which
    // touches one passage. The two comments are counted again although they only move.
    EXPECT_EQ(
        all,
        (ApmImportResult{
            .takesImported = 1, .takesSkipped = 2, .passagesTouched = 1, .commentsImported = 2}));
    const TakeList both = install->takes().recordingsFor(luke);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].status, RecordingStatus::draft);
    // The comments must leave the newest take, or they would show on both.
    EXPECT_TRUE(commentsOn(newest.id).isEmpty());
    const QList<RefineComment> moved = commentsOn(both[1].id);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0].audioReferenceMs, 1500);
    EXPECT_EQ(moved[0].audioReferenceEndMs, 2250);
    // The same path as before the move: the voice already converted is used again.
    EXPECT_EQ(moved[0].audioPath, waiting[0].audioPath);

    // A third run changes nothing, and converts no voice again.
    const ApmImportResult again = test::await(service.importPtf(path, {.importAllTakes = true}));
    // All three takes are now known, and every other count stays at its default.
    EXPECT_EQ(again, (ApmImportResult{.takesSkipped = 3}));
    EXPECT_EQ(commentsOn(both[1].id), moved);
}

TEST_F(SampleExports, AvttFindsPassagesByLocalisedNamesAndTimecodes) {
    test::writeSampleAvttExport(folder);
    const QString path = sample(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s);
    EXPECT_EQ(avttRecordingCount(path), 3);
    AvttImportService service(install.state(), install.preferences(), install.folders(),
                              Ffmpeg::locate());
    const AvttImportResult result = test::await(service.importZip(path));
    // Three takes make three passages, but only one take has timecodes that become markers.
    EXPECT_EQ(result,
              (AvttImportResult{.takesImported = 3, .takesWithMarkers = 1, .passagesTouched = 3}));
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    QStringList references;
    for (const CustomPassage& passage : passages.passages()) {
        references.append(passage.indexReference);
    }
    // Separate ranges are joined with a semicolon. The third passage has an empty reference, and
    // its take is imported all the same.
    EXPECT_EQ(references, (QStringList{u"42001001-42001004"_s,
                                       u"42002001-42002003;42002005-42002005"_s, u""_s}));
    // The line for verse 5 lies outside the passage and makes no marker.
    const TakeList luke = install->takes().recordingsFor(passages.passages()[0].id);
    ASSERT_EQ(luke.size(), 1);
    EXPECT_EQ(luke[0].verseMarkers.size(), 3);
}

TEST_F(SampleExports, BttTakesTheSelectionAndFallsBackToTheArtistMarkers) {
    test::writeSampleBttExport(folder);
    const QString path = sample(u"btt_mark.zip"_s);
    // The container and the ZIP are told apart here; the import below is given the ZIP.
    EXPECT_TRUE(isBttContainer(sample(u"mark.tr"_s)));
    EXPECT_FALSE(isBttContainer(path));
    EXPECT_EQ(bttSuggestedProjectName(path), u"Mark — Kiswahili"_s);
    BttImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    const BttImportResult result = test::await(service.importZip(path));
    // Both takes end up with markers, wherever each one's markers came from.
    EXPECT_EQ(result,
              (BttImportResult{.takesImported = 2, .takesWithMarkers = 2, .passagesTouched = 2}));
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 2);
    const TakeList later = install->takes().recordingsFor(passages.passages()[1].id);
    ASSERT_EQ(later.size(), 1);
    // Checked before the second marker is read, so a missing one fails the test instead of reading
    // past the end.
    ASSERT_EQ(later[0].verseMarkers.size(), 2);
    EXPECT_EQ(later[0].verseMarkers[1].positionMs, 1500);
}

TEST_F(SampleExports, EachImportRemovesItsStagingFolderWhenItsFileIsNoArchive) {
    test::writeSampleBttExport(folder);
    // The tool's own container is no ZIP, so each import fails before it reads anything.
    const QString notAnArchive = sample(u"mark.tr"_s);
    // All three services share one install and so one temporary folder, which lets a single look
    // at the end cover them all.
    ApmImportService apm(install.state(), install.preferences(), install.folders(),
                         Ffmpeg::locate());
    AvttImportService avtt(install.state(), install.preferences(), install.folders(),
                           Ffmpeg::locate());
    BttImportService btt(install.state(), install.preferences(), install.folders(),
                         Ffmpeg::locate());
    // The failure comes out of the awaited task, and it has to be a ZipError: any other exception
    // fails the test.
    EXPECT_THROW((void)test::await(apm.importPtf(notAnArchive)), ZipError);
    EXPECT_THROW((void)test::await(avtt.importZip(notAnArchive)), ZipError);
    EXPECT_THROW((void)test::await(btt.importZip(notAnArchive)), ZipError);
    // The "." and ".." entries are left out, as they would keep the list from being empty.
    EXPECT_EQ(QDir(install.folders().orvelTempDirectory())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(SampleExports, AScanWhoseWorkingFolderCannotBeMadeFindsNothingRatherThanFailing) {
    test::writeSampleApmExport(folder);
    test::writeSampleAvttExport(folder);
    test::writeSampleBttExport(folder);
    // A file where the scan's folder would go.
    const QString blocked = install.outsidePath(u"blocked"_s);
    // Opening the file for writing creates it, and it can stay empty: it only has to be there.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder cannot be made beneath a file, whatever rights the user has, so this blocks the
    // scan on any machine.
    const QString inside = blocked + u"/scan"_s;
    const QString fingerprint = u"Local-Local-Local"_s;
    // This same export gives two source ids when its folder can be made, so the empty list comes
    // from the blocked folder and not from an empty export.
    EXPECT_EQ(scanApmTakes(sample(u"apm_two_passages.ptf"_s), fingerprint, inside).sourceIds,
              QStringList());
    EXPECT_EQ(
        scanAvttTakes(sample(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s), fingerprint, inside)
            .sourceIds,
        QStringList());
    EXPECT_EQ(scanBttTakes(sample(u"btt_mark.zip"_s), fingerprint, inside).sourceIds,
              QStringList());
}

} // namespace
} // namespace orvel
