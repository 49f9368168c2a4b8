/*
 * Writes BTT exports, ZIPs with a JSON manifest and cued WAV takes, imports them through
 * BttImportService into a temporary install and checks the stored passages, takes, markers and
 * waveforms. The BttImport fixture sets up the active project p1 and numbers its export files.
 * Further tests bound the memory and time that hostile WAVs may cost, and check bttWavPeaks
 * directly on generated audio. A last pair has a child process killed in the middle of imports and
 * expects each take once at the end.
 */
#include "models/recording/waveform_samples.h"
#include "models/takes/translation_recording.h"
#include "platform/audio/ffmpeg.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/btt_import_service.h"
#include "services/tool_imports/interrupted_imports.h"
#include "services/tool_imports/tool_export_import.h"
#include "support/busy_pool.h"
#include "support/child_test.h"
#include "support/heap_peak.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/riff_wave.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

const QString fingerprint = u"Local-Local-Local"_s;

// At 48000 samples a second, a cue's sample offset divided by 48 is its position in milliseconds:
// 24000 stands at 500.
QByteArray cuedWav(const test::Sound& sound, QList<test::WavCue> cues) {
    return test::RiffWave{.sampleRate = 48000, .data = test::pcm16(sound), .cues = std::move(cues)}
        .bytes();
}

class BttImport : public ::testing::Test {
protected:
    void SetUp() override {
        install->identities().setLocalFingerprint(fingerprint);
        install->projects().createProject(test::makeProject(u"p1"_s));
        install->projects().setActiveProject(u"p1"_s);
    }

    QString writeExport(const QList<std::pair<QString, QByteArray>>& entries) {
        // The counter gives each export of a test its own file name, so a later one does not
        // overwrite an archive that is still needed.
        const QString path = install.outsidePath(u"export%1.zip"_s.arg(++_count));
        ZipWriter writer(path);
        for (const auto& [entry, bytes] : entries) {
            writer.addBytes(entry, bytes);
        }
        writer.finish();
        return path;
    }

    // The Ffmpeg argument lets a test swap in a program that does not exist or one with a short
    // time limit. The service stays alive until the awaited import is over.
    BttImportResult import(const QString& path, BttImportOptions options = {},
                           Ffmpeg ffmpeg = Ffmpeg::locate()) {
        BttImportService service(install.state(), install.preferences(), install.folders(),
                                 std::move(ffmpeg));
        return test::await(service.importZip(path, std::move(options)));
    }

    test::TestInstall install;
    int _count = 0;
};

TEST_F(BttImport, ImportsTheChosenTakeWithItsCueMarkers) {
    // The speech has to last at least one second, because a cue is placed at sample 48000 and a
    // cue past the end would be moved back to the end.
    const test::Sound spoken = test::spokenWords(u"And he said to them"_s);
    // The first chunk covers verses 3 to 5 and offers two takes. The second has no endv and so
    // stands for verse 6 alone.
    const QByteArray manifest = R"({"language": {"slug": "sw", "name": "Kiswahili"},
        "book": {"slug": "mrk", "number": 41},
        "manifest": [{"chapter": 1, "chunks": [
            {"startv": 3, "endv": 5, "takes": [{"name": "mrk_c01_v03-05_t1.wav"}, {"name": "mrk_c01_v03-05_t2.wav"}]},
            {"startv": 6, "takes": [{"name": "mrk_c01_v06_t1.wav"}]}]}]})";
    // The selection names take 2 of the first chunk and nothing for verse 6, whose only take is
    // used anyway. Three WAVs thus yield two recordings, and take 1 stays out until all takes are
    // asked for.
    const QString path = writeExport({
        {u"manifest.json"_s, manifest},
        {u"selected.json"_s, R"(["mrk_c01_v03-05_t2.wav"])"},
        {u"takes/mrk_c01_v03-05_t1.wav"_s, cuedWav(test::tone(300, 500ms), {})},
        {u"takes/mrk_c01_v03-05_t2.wav"_s,
         cuedWav(spoken, {{1, 0, u"3"_s}, {2, 24000, u"4"_s}, {3, 48000, u"5"_s}})},
        {u"takes/mrk_c01_v06_t1.wav"_s, cuedWav(test::tone(500, 500ms), {{1, 0, u"6"_s}})},
    });
    EXPECT_EQ(bttSuggestedProjectName(path), u"Mark — Kiswahili"_s);
    EXPECT_EQ(bttRecordingCount(path), 2);

    const BttScan scan = scanBttTakes(path, fingerprint, install.folders().orvelTempDirectory());
    EXPECT_EQ(scan.sourceIds.size(), 2);
    // The scan's checksums come from this same export and must not cause its takes to be skipped.
    const BttImportResult result = import(path, {.knownChecksums = scan.checksums});
    EXPECT_EQ(result,
              (BttImportResult{.takesImported = 2, .takesWithMarkers = 1, .passagesTouched = 2}));

    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 2);
    // Mark is book 41, so chapter 1, verse 3 is written 41001003.
    EXPECT_EQ(passages.passages()[0].indexReference, u"41001003-41001005"_s);
    EXPECT_EQ(passages.passages()[0].reference, u"1:3–5"_s);
    const TakeList takes = install->takes().recordingsFor(passages.passages()[0].id);
    ASSERT_EQ(takes.size(), 1);
    EXPECT_EQ(takes[0].label, u"Mark 1:3–5"_s);
    EXPECT_TRUE(scan.sourceIds.contains(*takes[0].sourceRecordingId));
    EXPECT_TRUE(takes[0].sourceRecordingId->contains(u"-trimport-"_s));
    QList<std::pair<int, qint64>> markers;
    for (const auto& marker : takes[0].verseMarkers) {
        markers.append({marker.verseStart, marker.positionMs});
    }
    // The cues at samples 0, 24000 and 48000 come out at 0, 500 and 1000 milliseconds, and their
    // labels have become the verse numbers.
    EXPECT_EQ(markers, (QList<std::pair<int, qint64>>{{3, 0}, {4, 500}, {5, 1000}}));
    // The first waveform comes from the WAV itself.
    EXPECT_FALSE(takes[0].waveformEnvelopeKnown);
    // One hundred peaks for each second of audio, held between 50 and 12000. A sound of 72000
    // samples, one and a half seconds, would have 150.
    EXPECT_EQ(takes[0].waveformSamples.samples().size(),
              std::clamp<qsizetype>(spoken.size() * 100 / 48000, 50, 12000));
    // A one-verse chunk marks nothing, whatever its cues.
    EXPECT_TRUE(
        install->takes().recordingsFor(passages.passages()[1].id)[0].verseMarkers.isEmpty());

    EXPECT_EQ(import(path), (BttImportResult{.takesSkipped = 2}));
    // Only the unselected take 1 is new. The two imported before are recognised and skipped, so
    // one passage is touched.
    const BttImportResult all = import(path, {.importAllTakes = true});
    EXPECT_EQ(all, (BttImportResult{.takesImported = 1, .takesSkipped = 2, .passagesTouched = 1}));
}

// Painting waits for the shared pool: an export of hundreds of megabytes is read beside it.
TEST_F(BttImport, ImportsWhileTheSharedPoolIsBusy) {
    const QString path = writeExport({
        {u"manifest.json"_s, R"({"language": {"slug": "sw", "name": "Kiswahili"},
            "book": {"slug": "mrk", "number": 41},
            "manifest": [{"chapter": 1, "chunks": [
                {"startv": 6, "takes": [{"name": "mrk_c01_v06_t1.wav"}]}]}]})"},
        {u"takes/mrk_c01_v06_t1.wav"_s, cuedWav(test::tone(500, 500ms), {{1, 0, u"6"_s}})},
    });
    BttImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    EXPECT_EQ(test::awaitBesideBusyPool<BttImportResult>(
                  [&] { return service.importZip(path, {}); },
                  test::convertingInto(install.folders().orvelApplicationSupportDirectory())),
              (BttImportResult{.takesImported = 1, .passagesTouched = 1}));
}

TEST_F(BttImport, RefusesAnArchiveWithoutAManifest) {
    const QString path =
        writeExport({{u"takes/mrk_c01_v03_t1.wav"_s, cuedWav(test::tone(300, 500ms), {})}});
    // A missing manifest is reported through the result's errors, not by an exception, and the
    // recording count for such an archive is zero.
    EXPECT_EQ(import(path), (BttImportResult{.errors = {u"Unrecognized recordings export."_s}}));
    EXPECT_EQ(bttRecordingCount(path), 0);
}

TEST_F(BttImport, AnImportThatOutlivesItsStoreEndsQuietly) {
    const QString path = writeExport({
        {u"manifest.json"_s, R"({"book": {"slug": "mrk", "number": 41}, "manifest": [
            {"chapter": 1, "chunks": [{"startv": 3, "takes": [{"name": "a.wav"}]}]}]})"},
        {u"takes/a.wav"_s, cuedWav(test::tone(300, 500ms), {})},
    });
    // The service stays, as the running import keeps it, while the application's store goes.
    BttImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    // The import is called while the arguments are evaluated, and the restart is a function that
    // the helper runs later. The store therefore goes away under an import that has already begun.
    EXPECT_TRUE(test::endsCancelled(service.importZip(path, {}), [&] { install.restart(); }));
}

TEST_F(BttImport, AWavThatInflatesToHundredsOfMegabytesIsNeverHeldInMemory) {
    constexpr qint64 silenceBytes = qint64(256) << 20;
    ASSERT_TRUE(QDir().mkpath(install.outsidePath(u""_s)));
    const QString path = install.outsidePath(u"bomb.zip"_s);
    test::writeSilentBttExport(path, install.outsidePath(u"silence.wav"_s), silenceBytes);
    // Guards the premise of the test: the archive must be tiny beside the 256 MiB it inflates to,
    // so that high memory use could come only from inflating it.
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);

    // A quarter of the WAV's size, so a reader that held the inflated audio whole would exceed it.
    constexpr qint64 allowance = 64 << 20;
    EXPECT_LT(
        test::peakHeapDuring([&] {
            EXPECT_EQ(
                scanBttTakes(path, fingerprint, install.outsidePath(u"scan"_s)).sourceIds.size(),
                1);
        }),
        allowance)
        << "scanning";
    // With no ffmpeg to run, the import ends in one error. The expectation inside the measured
    // function shows that the import got as far as failing on that take and did not merely return
    // early with nothing done.
    EXPECT_LT(
        test::peakHeapDuring([&] {
            EXPECT_EQ(
                import(path, {}, Ffmpeg(install.outsidePath(u"no-such-ffmpeg"_s))).errors.size(),
                1);
        }),
        allowance)
        << "importing";
}

TEST_F(BttImport, AWavThatListsHundredsOfThousandsOfCuesConvertsAtOnce) {
    // Matching every label with its cue one by one, a converter that read them would take about a
    // minute over these, and an hour over ten times as many.
    QList<test::WavCue> cues;
    // The offsets wrap at 24000 samples, the half second that the tone lasts, so each cue lies
    // inside the audio. The labels cycle through 1, 2 and 3, the verses of the chunk.
    for (quint32 id = 0; id < 300'000; ++id) {
        cues.append({.id = id, .sampleOffset = id % 24000, .label = u"%1"_s.arg(id % 3 + 1)});
    }
    const QString path = writeExport({
        {u"manifest.json"_s, R"({"book": {"slug": "mrk"}, "manifest": [{"chapter": 1,
            "chunks": [{"startv": 1, "endv": 3, "takes": [{"name": "a.wav"}]}]}]})"},
        {u"a.wav"_s, cuedWav(test::tone(300, 500ms), std::move(cues))},
    });
    // The converter gets ten seconds. One that worked through the cues for about a minute would
    // run out of time and leave an error, so the empty error list below is the actual proof of
    // speed.
    const BttImportResult result =
        import(path, {}, Ffmpeg(Ffmpeg::locate().program(), std::chrono::seconds(10)));
    EXPECT_EQ(result.errors, QStringList());
    ASSERT_EQ(result.takesImported, 1);
    const TakeList takes = install->takes().recordingsForProjectId(u"p1"_s);
    ASSERT_EQ(takes.size(), 1);
    EXPECT_EQ(takes.first().verseMarkers.first().verseStart, 1);
    // Encoding may shift the length a little, hence the tolerance of 50 milliseconds.
    EXPECT_NEAR(takes.first().durationMs, 500, 50);
}

// A cue that points far past the audio marks no sound of the take: the marker stands at its end.
TEST_F(BttImport, ACuePastTheEndOfItsTakeStandsAtItsEnd) {
    const QByteArray manifest = R"({"book": {"slug": "mrk"}, "manifest": [{"chapter": 1, "chunks": [
        {"startv": 3, "endv": 5, "takes": [{"name": "mrk_c01_v03-05_t1.wav"}]}]}]})";
    // The offset 4000000000 still fits an unsigned 32-bit field but not a signed one, and at 48000
    // samples a second it lies more than 23 hours in. Verse 5 has no cue, so two markers are
    // expected for three verses.
    const QString path = writeExport({
        {u"manifest.json"_s, manifest},
        {u"mrk_c01_v03-05_t1.wav"_s,
         cuedWav(test::tone(300, 500ms), {{1, 0, u"3"_s}, {2, 4000000000U, u"4"_s}})},
    });
    ASSERT_EQ(import(path).takesImported, 1);

    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 1);
    const TakeList takes = install->takes().recordingsFor(passages.passages()[0].id);
    ASSERT_EQ(takes.size(), 1);
    // Without this check, a duration of zero would let a marker wrongly placed at the start pass
    // the comparison below.
    ASSERT_GT(takes[0].durationMs, 0);
    QList<std::pair<int, qint64>> markers;
    for (const auto& marker : takes[0].verseMarkers) {
        markers.append({marker.verseStart, marker.positionMs});
    }
    EXPECT_EQ(markers, (QList<std::pair<int, qint64>>{{3, 0}, {4, takes[0].durationMs}}));
}

TEST(BttWavPeaks, FollowTheLengthWithinBounds) {
    const auto peaksOf = [](std::chrono::milliseconds length, int bits = 16) {
        // At 8000 samples a second there are 8 samples in a millisecond, so 3500 ms makes 28000
        // samples. The byte count then follows from the bits per sample.
        const auto samples = qsizetype(length.count() * 8);
        return bttWavPeaks(test::RiffWave{.sampleRate = 8000,
                                          .bitsPerSample = bits,
                                          .data = QByteArray(samples * bits / 8, '\1')}
                               .bytes())
            .size();
    };
    // 3.5 seconds give 350 peaks. 200 ms would give 20 and is raised to 50, and 25 minutes would
    // give 150000 and is lowered to 12000. Audio of 24 bits yields no peaks at all.
    EXPECT_EQ(peaksOf(3500ms), 350);
    EXPECT_EQ(peaksOf(200ms), 50);
    EXPECT_EQ(peaksOf(25min), 12000);
    EXPECT_EQ(peaksOf(3500ms, 24), 0);

    // Read window by window from the file, they are the peaks of all its first channel's samples.
    QList<qint16> samples;
    for (int index = 0; index < 12345; ++index) {
        // The multiplier scatters the values over the whole signed 16-bit range, so neighbouring
        // windows have different peaks: index 0 gives -32768 and index 1 gives -24849. A window
        // read from the wrong place would then show.
        samples.append(qint16((index * 7919) % 65536 - 32768));
    }
    QList<qint16> left;
    // The samples alternate between left and right. Of the 12345 the last has no partner, and the
    // loop condition leaves it out, which makes 6172 left samples.
    for (qsizetype index = 0; index + 1 < samples.size(); index += 2) {
        left.append(samples[index]);
    }
    const QByteArray stereo =
        test::RiffWave{.channels = 2, .sampleRate = 8000, .data = test::pcm16(samples)}.bytes();
    // 6172 samples at 8000 a second last about 0.77 seconds, and one hundred peaks a second make
    // 77.
    EXPECT_EQ(bttWavPeaks(stereo),
              legacyPeaksFromPcm16(std::span(left.constData(), left.size()), qsizetype(77)));
}

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_BTT_IMPORT_PROFILE";
// Sets the number of chunks in the manifest and the number of takes expected at the end. It must
// stay within the 45 verses of Mark 1.
constexpr int chunkCount = 40;

/// A chapter of forty one-verse chunks, each with one take, all of which name the same WAV.
QString writeChapterExport(const QString& base) {
    const QString path = base + u"/chapter.zip"_s;
    // The child finds the archive that the parent finished before starting it, and does not write
    // it anew while importing.
    if (QFile::exists(path)) {
        return path;
    }
    QString chunks;
    for (int verse = 1; verse <= chunkCount; ++verse) {
        // The separator goes before each chunk but the first, since JSON allows no trailing comma.
        chunks += u"%1{\"startv\": %2, \"takes\": [{\"name\": \"t.wav\"}]}"_s.arg(
            verse == 1 ? u""_s : u", "_s, QString::number(verse));
    }
    ZipWriter writer(path);
    writer.addBytes(u"manifest.json"_s,
                    (uR"({"book": {"slug": "mrk"}, "manifest": [{"chapter": 1, "chunks": [)"_s +
                     chunks + u"]}]}"_s)
                        .toUtf8());
    // The manifest says "t.wav" while the entry lies in a folder, so the match is by file name. As
    // the chunks share one WAV, takes have to be told apart by more than their audio.
    writer.addBytes(u"takes/t.wav"_s, cuedWav(test::tone(300, 500ms), {}));
    writer.finish();
    return path;
}

/// In the child: starts as the application does, then imports the chapter again and again, the
/// first time into an empty project, after that finding every take present.
TEST(InterruptedBttImport, ChildImportsOverAndOver) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::importOverAndOver(base, ToolExportKind::btt, writeChapterExport(base), fingerprint);
}

// Each take is staged, and its passage made, on its own, and its waveform written ahead of its
// record: a kill at any moment of that leaves, after the next start, no journal, no passage
// without its take and no staging, and the import after the last kill brings each take in once.
TEST(InterruptedBttImport, AKillAnywhereLeavesNothingHalfMadeAndTheNextImportBringsAllOnce) {
    const QTemporaryDir base;
    // The first argument names the child test as text and has to follow a renaming of it. The
    // pattern tr_import_* picks out this importer's staging, which differs from the import_* of
    // AVTT.
    EXPECT_EQ(test::killImportsThenImportToTheEnd(
                  {u"InterruptedBttImport.ChildImportsOverAndOver"_s, profileVariable, base.path()},
                  ToolExportKind::btt, writeChapterExport(base.path()), u"tr_import_*"_s),
              chunkCount);
}

} // namespace
} // namespace orvel
