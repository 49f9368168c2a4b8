/*
 * Builds small AVTT export ZIPs, imports them through AvttImportService into a temporary install,
 * and reads the passage and take stores back to see what came in. The AvttImport fixture supplies
 * that install with p1 as its active project, which has to be set before an import because
 * importZip is given no project. Some tests await a whole import, while others act on it while it
 * runs by deleting the project or keeping the shared pool busy. The InterruptedAvttImport pair
 * works across processes: a parent test has a child test killed while it imports, and both read
 * the same export from one base folder.
 */
#include "models/takes/translation_recording.h"
#include "models/tool_imports/avtt_names.h"
#include "platform/audio/ffmpeg.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/interrupted_imports.h"
#include "services/tool_imports/run_bounded.h"
#include "support/busy_pool.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The local identity of the install. The scan gets the same value, and imported markers and
// references are expected to be signed with it, so a different value in either place would break
// the comparison of source ids.
const QString fingerprint = u"Local-Local-Local"_s;

class AvttImport : public ::testing::Test {
protected:
    void SetUp() override {
        install->identities().setLocalFingerprint(fingerprint);
        install->projects().createProject(test::makeProject(u"p1"_s));
        install->projects().setActiveProject(u"p1"_s);
    }

    // Entries go into the ZIP in list order, which matters where a passage is titled by its place
    // in the export. The writer is finished before the path is handed out, so a caller reads a
    // complete archive.
    QString writeExport(const QString& name, const QList<std::pair<QString, QByteArray>>& entries) {
        const QString path = install.outsidePath(name);
        ZipWriter writer(path);
        for (const auto& [entry, bytes] : entries) {
            writer.addBytes(entry, bytes);
        }
        writer.finish();
        return path;
    }

    /// An export of one short take for each of the first `chapters` chapters of Luke.
    QString writeChapters(int chapters) {
        // The tone is encoded once and reused, since the chapters need to differ only in name.
        // With two chapters the entries are "Luke 1.1-4-audio.mp3" and "Luke 2.1-4-audio.mp3",
        // which makes two passages with one take apiece.
        const QByteArray mp3 =
            test::encodedAudio(test::tone(440, std::chrono::milliseconds(400)), u"a.mp3"_s);
        QList<std::pair<QString, QByteArray>> entries;
        for (int chapter = 1; chapter <= chapters; ++chapter) {
            entries.append({u"Luke %1.1-4-audio.mp3"_s.arg(chapter), mp3});
        }
        return writeExport(u"AVTT-Gone_2024_05_01T10_20_30Z.zip"_s, entries);
    }

    /// Whether the import fails, once it ends.
    static bool fails(QCoro::Task<AvttImportResult> importing) {
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's
        // frame. It therefore needs a name here that outlives the await below; calling a temporary
        // lambda and awaiting it later would leave the reference to the task dangling.
        const auto ending = [&]() -> QCoro::Task<bool> {
            try {
                co_await std::move(importing);
            } catch (const std::exception&) {
                co_return true;
            }
            co_return false;
        };
        return test::await(ending());
    }

    /// The audio that imports converted and left in the recordings folder.
    QStringList convertedLeft() const {
        return QDir(install.folders().orvelApplicationSupportDirectory() + u"/recordings"_s)
            .entryList({u"rec_import_*"_s}, QDir::Files);
    }

    AvttImportResult import(const QString& path, AvttImportOptions options = {},
                            Ffmpeg ffmpeg = Ffmpeg::locate()) {
        // The service is a local that lives until await has returned, so the import it started
        // does not outlast it. A second call makes a new service and has to recognise earlier
        // takes without help from the first one.
        AvttImportService service(install.state(), install.preferences(), install.folders(),
                                  std::move(ffmpeg));
        return test::await(service.importZip(path, std::move(options)));
    }

    test::TestInstall install;
};

TEST_F(AvttImport, ImportsEachPassageWithItsMarkersOnce) {
    static const QByteArray mp3 =
        test::encodedAudio(test::spokenWords(u"Many have set out to write"_s), u"a.mp3"_s);
    // The label track covers three cases: a byte order mark before the first number, two verses
    // inside the passage, and verse 9, which lies outside 1:1-4 and has to be dropped. The WAV
    // names the same passage with a prefix and a suffix around it, so it becomes a second take of
    // Luke 1:1-4. The text file belongs to no passage.
    const QString path = writeExport(
        u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s,
        {{u"Luke 1.1-4-audio.mp3"_s, mp3},
         {u"Luke 1.1-4-timecodes.txt"_s,
          "\xEF\xBB\xBF"
          "0.000\t0.400\tLUK 1:1\n0.400\t0.900\tLUK 1:2\n0.900\t1.0\tLUK 1:9\n"},
         {u"AVTT-Luke 1.1-4 FT-audio.wav"_s,
          test::encodedAudio(test::tone(440, std::chrono::milliseconds(600)), u"a.wav"_s)},
         {u"Intro Song-audio.mp3"_s, mp3},
         {u"Notes.txt"_s, "not a passage"}});
    // The "AVTT-" prefix and the time stamp go, and the hyphen inside the name becomes a space.
    EXPECT_EQ(avttProjectNameFromZip(QFileInfo(path).fileName()), u"My Project"_s);

    CustomPassageService existing(install.preferences());
    existing.load(u"p1"_s);
    // This title differs from the entry "Intro Song" only in case. The import has to find this
    // passage rather than make a second one, which is why two passages, not three, are expected
    // afterwards.
    existing.add({.id = u"custom-song"_s, .title = u"intro song"_s});

    const AvttScan scan = scanAvttTakes(path, fingerprint, install.folders().orvelTempDirectory());
    // There are three checksums for three audio entries, although two of the entries hold the same
    // mp3 bytes.
    ASSERT_EQ(scan.checksums.size(), 3);
    // Handing over the checksums from the scan must not make the import take its own export for
    // one already imported: all three takes still come in.
    const AvttImportResult first = import(path, {.knownChecksums = scan.checksums});
    EXPECT_EQ(first,
              (AvttImportResult{.takesImported = 3, .takesWithMarkers = 1, .passagesTouched = 2}));

    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 2);
    // The song passage was stored first, so the new Luke passage is at index 1.
    const CustomPassage luke = passages.passages()[1];
    // Book, chapter and verse are packed as two, three and three digits: book 42, chapter 001,
    // verse 001 gives 42001001.
    EXPECT_EQ(luke.indexReference, u"42001001-42001004"_s);
    EXPECT_EQ(luke.title, u"Luke 1:1-4"_s);
    EXPECT_EQ(luke.reference, u"1:1–4"_s);

    const TakeList takes = install->takes().recordingsFor(luke.id);
    ASSERT_EQ(takes.size(), 2);
    EXPECT_EQ(takes[0].label, u"Luke 1:1-4"_s);
    EXPECT_EQ(takes[0].orderIndex, 0);
    EXPECT_EQ(takes[1].orderIndex, 1);
    // Verse 9 is gone, and the second label's start of 0.400 seconds has become 400 milliseconds.
    ASSERT_EQ(takes[0].verseMarkers.size(), 2);
    EXPECT_EQ(takes[0].verseMarkers[1].positionMs, 400);
    EXPECT_EQ(takes[0].verseMarkersUpdatedBy, fingerprint);
    EXPECT_TRUE(takes[1].verseMarkers.isEmpty());
    // The take without a label track has no signature on its markers, while its reference is
    // signed all the same.
    EXPECT_EQ(takes[1].verseMarkersUpdatedBy, QString());
    EXPECT_EQ(takes[1].referenceUpdatedBy, fingerprint);
    // The scan names the same takes, so the import screens can tell an export seen before.
    EXPECT_TRUE(scan.sourceIds.contains(*takes[0].sourceRecordingId));
    EXPECT_TRUE(takes[0].sourceRecordingId->contains(u"-import-"_s));
    EXPECT_EQ(install->takes().recordingsFor(u"custom-song"_s).size(), 1);

    QList<std::pair<int, int>> progress;
    const AvttImportResult again =
        import(path, {.onProgress = [&](int done, int total) { progress.append({done, total}); }});
    // No checksums are passed this time, so the takes are recognised from what the install has
    // stored. Skipped takes still count as progress, which therefore ends at 3 of 3.
    EXPECT_EQ(again, (AvttImportResult{.takesSkipped = 3}));
    EXPECT_EQ(progress.last(), std::pair(3, 3));
    EXPECT_EQ(install->takes().recordingsFor(luke.id).size(), 2);
}

TEST_F(AvttImport, APassageNamedWithDirectionMarksIsFoundAgain) {
    static const QByteArray mp3 =
        test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s);
    static const QByteArray wav =
        test::encodedAudio(test::tone(440, std::chrono::milliseconds(600)), u"a.wav"_s);
    // As an earlier import stored them, before the marks were taken out of shown names.
    CustomPassageService existing(install.preferences());
    existing.load(u"p1"_s);
    existing.add({.id = u"custom-song"_s, .title = u"Intro\u202E Song"_s});
    existing.add({.id = u"custom-blank"_s, .title = u"\u200B\u200C"_s});
    // The first and last names equal the two stored titles character for character, invisible
    // marks included, so they must land in those passages. The second and third match neither and
    // get passages of their own, which makes four in all. Matching on cleaned names alone could
    // not tell the three blank ones apart.
    const QString path = writeExport(u"AVTT-Marks.zip"_s, {{u"Intro\u202E Song-audio.mp3"_s, mp3},
                                                           {u"\u2066\u2069-audio.wav"_s, wav},
                                                           {u"\u200B\u200D-audio.mp3"_s, mp3},
                                                           {u"\u200B\u200C-audio.wav"_s, wav}});

    EXPECT_EQ(import(path), (AvttImportResult{.takesImported = 4, .passagesTouched = 4}));
    EXPECT_EQ(install->takes().recordingsFor(u"custom-song"_s).size(), 1);
    EXPECT_EQ(install->takes().recordingsFor(u"custom-blank"_s).size(), 1);
    EXPECT_EQ(import(path), (AvttImportResult{.takesSkipped = 4}));
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    // Still four after the second import, so the passages that were titled by place are also found
    // again.
    ASSERT_EQ(passages.passages().size(), 4);
    // The names that clean away to nothing, or to what shows nothing, are shown by their place in
    // the export.
    EXPECT_EQ(passages.passages()[2].title, u"Passage 2"_s);
    EXPECT_EQ(passages.passages()[3].title, u"Passage 3"_s);
}

TEST_F(AvttImport, ATakeKeepsNoMoreMarkersThanABookHasVerses) {
    // A few megabytes of label track that mark the same verses over and over.
    QByteArray timecodes;
    // Line n starts at n/100000 seconds, and the verses cycle through 1 to 4, so each label lies
    // inside the passage and only the cap can remove some.
    for (int line = 0; line < 100000; ++line) {
        timecodes += QByteArray::number(line / 100000.0, 'f', 5) +
                     "\t0.9\tLUK 1:" + QByteArray::number(1 + line % 4) + "\n";
    }
    const QString path =
        writeExport(u"AVTT-Long_2024_05_01T10_20_30Z.zip"_s,
                    {{u"Luke 1.1-4-audio.mp3"_s,
                      test::encodedAudio(test::spokenWords(u"Many have set out"_s), u"a.mp3"_s)},
                     {u"Luke 1.1-4-timecodes.txt"_s, timecodes}});

    ASSERT_EQ(import(path),
              (AvttImportResult{.takesImported = 1, .takesWithMarkers = 1, .passagesTouched = 1}));
    const TakeList takes = install->takes().recordingsForProjectId(u"p1"_s);
    ASSERT_EQ(takes.size(), 1);
    const QList<TranslationVerseMarker>& markers = takes.first().verseMarkers;
    ASSERT_EQ(markers.size(), 2500);
    // The earliest are kept.
    EXPECT_EQ(markers.first().positionMs, 0);
    EXPECT_EQ(markers.last().positionMs, 25);
}

// Painting waits for the shared pool: an export of hundreds of megabytes is read beside it.
TEST_F(AvttImport, ImportsWhileTheSharedPoolIsBusy) {
    const QString path = writeExport(
        u"AVTT-Busy_2024_05_01T10_20_30Z.zip"_s,
        {{u"Luke 1.1-4-audio.mp3"_s,
          test::encodedAudio(test::spokenWords(u"Many have set out"_s), u"a.mp3"_s)},
         {u"Luke 1.1-4-timecodes.txt"_s, "0.000\t0.400\tLUK 1:1\n0.400\t0.9\tLUK 1:2\n"}});
    AvttImportService service(install.state(), install.preferences(), install.folders(),
                              Ffmpeg::locate());
    // The import is passed as a function, so the helper decides when it starts. The service is
    // declared outside because it has to outlive the task.
    EXPECT_EQ(test::awaitBesideBusyPool<AvttImportResult>(
                  [&] { return service.importZip(path, {}); },
                  test::convertingInto(install.folders().orvelApplicationSupportDirectory())),
              (AvttImportResult{.takesImported = 1, .takesWithMarkers = 1, .passagesTouched = 1}));
}

// A project deleted while its import goes in leaves no take of the import under no project.
TEST_F(AvttImport, StopsWhenItsProjectIsDeletedMidway) {
    const QString path = writeChapters(8);
    AvttImportService service(install.state(), install.preferences(), install.folders(),
                              Ffmpeg::locate());
    // A QCoro task begins to run when it is called, before anything awaits it. That lets the test
    // wait for the first stored take and delete the project while later chapters are still to
    // come.
    auto importing = service.importZip(path, {});
    ASSERT_TRUE(
        test::waitUntil([&] { return !install->takes().takesInProject(u"p1"_s).isEmpty(); }));
    install.state().deleteProject(u"p1"_s);
    EXPECT_TRUE(fails(std::move(importing)));
    EXPECT_TRUE(install->takes().takesInProject(u"p1"_s).isEmpty());
    // Nor any of the audio converted for them, once the deletion's own clean-up is over.
    EXPECT_TRUE(test::waitUntil([&] { return convertedLeft().isEmpty(); }))
        << convertedLeft().join(u' ').toStdString();
}

// Nor does it convert the rest of its audio once its project is gone.
TEST_F(AvttImport, ConvertsNoMoreOnceItsProjectIsDeleted) {
    // There have to be more takes than conversions running side by side, or the bound on the count
    // below would prove nothing.
    const QString path = writeChapters(12);
    AvttImportService service(install.state(), install.preferences(), install.folders(),
                              Ffmpeg::locate());
    int converted = 0;
    const auto onProgress = [&](int done, int) {
        // std::exchange stores the new count and returns the previous one, so the project is
        // deleted on the report that follows a count of zero. Afterwards converted holds the last
        // count reported.
        if (std::exchange(converted, done) == 0) {
            install.state().deleteProject(u"p1"_s);
        }
    };
    EXPECT_TRUE(fails(service.importZip(path, {.onProgress = onProgress})));
    // Those already under way when it went may end; no other starts.
    EXPECT_LE(converted, toolImportTranscodeConcurrency());
    EXPECT_TRUE(install->takes().takesInProject(u"p1"_s).isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return convertedLeft().isEmpty(); }))
        << convertedLeft().join(u' ').toStdString();
}

TEST_F(AvttImport, LeavesNoFileBehindWhenFfmpegCannotRun) {
    const QString path =
        writeExport(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s,
                    {{u"Luke 1.1-4-audio.mp3"_s,
                      test::encodedAudio(test::spokenWords(u"Many have set out"_s), u"a.mp3"_s)}});
    const QDir recordings(install.folders().orvelApplicationSupportDirectory() + u"/recordings"_s);

    // A program that cannot be started shows up as one error in the result; importZip does not
    // throw for it.
    const AvttImportResult result =
        import(path, {}, Ffmpeg(install.outsidePath(u"no-such-ffmpeg"_s)));

    EXPECT_EQ(result.takesImported, 0);
    EXPECT_EQ(result.errors.size(), 1);
    EXPECT_EQ(recordings.entryList(QDir::Files), QStringList());
    EXPECT_TRUE(install->takes().recordingsFor(u"p1"_s).isEmpty());
}

// The parent passes the base folder to the child under this name. Both sides use the constant, so
// they cannot drift apart.
constexpr const char* profileVariable = "ORVEL_INTERRUPTED_AVTT_IMPORT_PROFILE";
// This is both the number of passages written and the number of takes expected at the end. Verses
// are numbered from 1 up to it, so it must not exceed the 80 verses of Luke 1.
constexpr int passageCount = 30;

/// Thirty one-verse passages of Luke 1, each with its audio and its label track.
QString writeChapterExport(const QString& base) {
    const QString path = base + u"/AVTT-Luke_2024_05_01T10_20_30Z.zip"_s;
    // Parent and child both call this with the same base. The parent's call completes before its
    // first child starts, so a child finds the finished archive and leaves it alone.
    if (QFile::exists(path)) {
        return path;
    }
    const QByteArray wav =
        test::encodedAudio(test::tone(330, std::chrono::milliseconds(500)), u"a.wav"_s);
    ZipWriter writer(path);
    for (int verse = 1; verse <= passageCount; ++verse) {
        // Verse 7 gives "Luke 1.7-audio.wav" and "Luke 1.7-timecodes.txt", whose single label
        // reads LUK 1:7. The shared stem is what joins the two files into one passage.
        const QString stem = u"Luke 1.%1"_s.arg(verse);
        writer.addBytes(stem + u"-audio.wav"_s, wav);
        writer.addBytes(stem + u"-timecodes.txt"_s, u"0.0\t0.5\tLUK 1:%1\n"_s.arg(verse).toUtf8());
    }
    writer.finish();
    return path;
}

/// In the child: starts as the application does, then imports the export again and again.
TEST(InterruptedAvttImport, ChildImportsOverAndOver) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::importOverAndOver(base, ToolExportKind::avtt, writeChapterExport(base), fingerprint);
}

// A kill at any moment of an import leaves, after the next start, no journal, no passage without
// its take and no staging, and the import after the last kill brings each take in once.
TEST(InterruptedAvttImport, AKillAnywhereLeavesNothingHalfMadeAndTheNextImportBringsAllOnce) {
    const QTemporaryDir base;
    // The child is named by suite and test in a string, so renaming ChildImportsOverAndOver means
    // changing this text too. The last argument is the name pattern of the staging that must be
    // gone after a restart.
    EXPECT_EQ(
        test::killImportsThenImportToTheEnd(
            {u"InterruptedAvttImport.ChildImportsOverAndOver"_s, profileVariable, base.path()},
            ToolExportKind::avtt, writeChapterExport(base.path()), u"import_*"_s),
        passageCount);
}

} // namespace
} // namespace orvel
