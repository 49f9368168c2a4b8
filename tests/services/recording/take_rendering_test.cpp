#include "services/recording/editor_fixture.h"
#include "services/recording/take_rendering.h"

#include "platform/audio/ffmpeg.h"
#include "utils/files.h"

#include <QDir>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

/// A saved take with new audio after it and a cut through both: long enough for two processors to
/// share the work of sending it.
class TakeRendering : public EditorFixture {
protected:
    TakeRendering() {
        await(editor->loadExistingRecording(
            writeAudioFile(profile.outsidePath(u"saved.m4a"_s), tone(500, 3s, -35))));
        record(tone(1000, 40s, -28));
        EXPECT_TRUE(editor->cutSelection(2s, 4s));
        for (const auto& segment : editor->segments()) {
            segmentBytes << readFile(segment.filePath);
        }
    }

    MergedTake merge(int processors) {
        return await(mergeSegments(rig.recording().ffmpeg, editor->segments(),
                                   editor->sessionDirectory(), processors));
    }

    QString failedMerge(int processors) {
        return failureOf(mergeSegments(rig.recording().ffmpeg, editor->segments(),
                                       editor->sessionDirectory(), processors));
    }

    /// Each run of FFmpeg, by its arguments.
    void logRuns() { setFfmpeg("printf '%s\\n' \"$*\" >>'" + runLog.toUtf8() + "'"); }

    /// Runs that read what another run gives.
    [[nodiscard]] qsizetype pipedRuns() const {
        return QString::fromUtf8(readFile(runLog)).count(u" -i pipe:0 "_s);
    }

    [[nodiscard]] QStringList sessionFiles() const {
        return QDir(editor->sessionDirectory()).entryList(QDir::Files);
    }

    void expectSegmentsUntouched() {
        const auto segments = editor->segments();
        ASSERT_EQ(segments.size(), segmentBytes.size());
        for (qsizetype i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(readFile(segments[i].filePath), segmentBytes[i]) << i;
        }
    }

    QString runLog = profile.outsidePath(u"runs.txt"_s);
    QList<QByteArray> segmentBytes;
};

TEST_F(TakeRendering, TwoProcessorsWriteTheFileThatOneWrites) {
    logRuns();
    const MergedTake alone = merge(1);
    const QByteArray written = readFile(alone.path);
    EXPECT_EQ(pipedRuns(), 0);

    // The new audio is brought up by about 10 dB, to two decimals of the meter's reading, so the
    // same bytes also mean the same loudness.
    const MergedTake shared = merge(2);
    EXPECT_EQ(pipedRuns(), 2) << "the meter and the coder each read a pipe";
    EXPECT_GT(written.size(), 20'000);
    EXPECT_TRUE(readFile(shared.path) == written);
    EXPECT_EQ(shared.duration, alone.duration);
    EXPECT_EQ(shared.timeline.map(12'000), alone.timeline.map(12'000));
    EXPECT_NEAR(peakDbfsOf(part(decodeAudioFile(shared.path), 5s, 6s)), -15, 0.7);
}

TEST_F(TakeRendering, AShortTakeKeepsToOneProcess) {
    EXPECT_TRUE(editor->cutSelection(1s, 30s));
    logRuns();
    merge(2);
    EXPECT_EQ(pipedRuns(), 0);
}

TEST_F(TakeRendering, AFailureOfEitherProcessFailsTheMergeAsOneProcessWould) {
    // In two processes, the first of the encoding pass is the one that applies the gain, and the
    // second the one that writes the file; one process does both.
    const auto decoder = "[[ $* == *volume=* ]]"_ba;
    const auto coder = "[[ $* == *ipod* ]]"_ba;
    const auto killedSoon = " && { (sleep 0.3; kill -9 $$) & }; "_ba;
    const struct {
        const char* what;
        QByteArray commands;
        QString reason;
    } cases[] = {
        {"the decoder fails",
         decoder + " && { echo 'file:segment_2.m4a: Invalid data found when processing input' >&2;"
                   " exit 1; }",
         u"Invalid data found when processing input"_s},
        {"the coder fails", coder + " && { trap '' XFSZ; ulimit -f 16; }", u"File too large"_s},
        {"the decoder is killed while the coder starts",
         decoder + killedSoon + coder + " && sleep 1", u"FFmpeg stopped unexpectedly"_s},
        {"the coder is killed while it waits", coder + killedSoon + decoder + " && sleep 1",
         u"FFmpeg stopped unexpectedly"_s},
    };
    const QStringList segmentFiles = sessionFiles();
    for (const auto& [what, commands, reason] : cases) {
        setFfmpeg(commands);
        for (const int processors : {1, 2}) {
            EXPECT_EQ(failedMerge(processors), reason) << what << ", processors: " << processors;
            EXPECT_EQ(sessionFiles(), segmentFiles) << what;
        }
    }
    QFile::remove(rig.recording().ffmpeg.program());
    for (const int processors : {1, 2}) {
        EXPECT_EQ(failedMerge(processors), u"The FFmpeg program could not be run"_s) << processors;
    }
    expectSegmentsUntouched();
    setFfmpeg({});
    EXPECT_NEAR(peakDbfsOf(part(decodeAudioFile(merge(2).path), 5s, 6s)), -15, 0.7);
}

TEST_F(TakeRendering, ADamagedSegmentFailsTheMergeAsOneProcessWould) {
    QFile file(editor->segments().last().filePath);
    ASSERT_TRUE(file.resize(file.size() / 2));
    const QString reason = failedMerge(1);
    EXPECT_NE(reason, u"no failure"_s);
    EXPECT_EQ(failedMerge(2), reason);
    EXPECT_FALSE(sessionFiles().contains(u"final_output.m4a"_s));
}

// Each input of a join is read on a thread of its own, so a damaged file's demuxer and its decoder
// reach the log in either order; the reason must not depend on which came first. A run that also
// logs what it reads and measures gives the error, not a line of that listing.
TEST(FfmpegReason, PrefersWhatTheProgramSaysOverItsPartsInWhateverOrderTheyCame) {
    const QString demuxer =
        u"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55a9] stream 0, offset 0xfdb6: partial file"_s;
    const QString decoder = u"[aac @ 0x55b1] Input buffer exhausted before END element found\n"
                            "Error while decoding stream #1:0: Invalid data found when processing "
                            "input"_s;
    const struct {
        QString log;
        QString reason;
    } cases[] = {
        {demuxer + u'\n' + decoder, u"Invalid data found when processing input"_s},
        {decoder + u'\n' + demuxer, u"Invalid data found when processing input"_s},
        {u"  Duration: N/A, bitrate: 1536 kb/s\n"_s + demuxer, u"partial file"_s},
        {demuxer + u"\n  Duration: N/A, bitrate: 1536 kb/s"_s, u"partial file"_s},
        {u"Error while filtering: Invalid argument\n"
         "size=N/A time=00:00:04.41 bitrate=N/A speed= 274x\n"
         "video:0kB audio:414kB subtitle:0kB other streams:0kB global headers:0kB "
         "muxing overhead: unknown\n"
         "[Parsed_ebur128_3 @ 0x55c0] Summary:\n\n"
         "  Integrated loudness:\n"
         "    I:         -21.8 LUFS\n\n"
         "  Sample peak:\n"
         "    Peak:      -17.6 dBFS\n"
         "Conversion failed!"_s,
         u"Invalid argument"_s},
        {u"Conversion failed!"_s, u"Conversion failed!"_s},
    };
    for (const auto& [log, reason] : cases) {
        EXPECT_EQ(FfmpegResult{.log = log}.reason(), reason) << log.toStdString();
        const FfmpegPipeResult piped{.first = {.succeeded = true, .log = log},
                                     .second = {.succeeded = true}};
        EXPECT_EQ(piped.outcome().reason(), reason) << log.toStdString();
    }
    EXPECT_EQ((FfmpegResult{.crashed = true, .log = demuxer}.reason()),
              u"FFmpeg stopped unexpectedly"_s);
}

} // namespace
} // namespace orvel
