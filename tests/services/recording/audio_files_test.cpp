/*
 * Runs capture, import, joining and peak extraction against a real FFmpeg and judges the files by
 * decoding them and measuring pitch and length. An import copies a sound take byte for byte and
 * converts other audio, so many tests first assert with isTakeFormat which of the two ways a
 * source has to go. Sources are made from tones and then cut short, given a wrong length or filled
 * with something that is not audio. Each test works in a temporary profile of its own, with
 * imports landing in its imports folder.
 */
#include "services/recording/editor_fixture.h"

#include "models/recording/take_format.h"
#include "models/recording/waveform_samples.h"
#include "services/recording/audio_import.h"
#include "services/recording/audio_probe.h"
#include "support/busy_pool.h"
#include "utils/files.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

class AudioFiles : public testing::Test {
protected:
    // The folder's name has an apostrophe, a space and a percent sign, which mean something in
    // FFmpeg's list files or name patterns. Every path in these tests thus checks that names are
    // passed on unharmed.
    [[nodiscard]] QString path(const QString& name) const {
        return profile.outsidePath(u"it's 100%/"_s + name);
    }

    // The target is the stem with .m4a in the imports folder, so two imports with the same stem
    // aim at the same file.
    [[nodiscard]] QCoro::Task<std::optional<ImportedAudio>> import(const QString& source,
                                                                   const QString& stem) const {
        return importAudioFileToM4a(
            ffmpeg, {.sourcePath = source, .destDir = path(u"imports"_s), .stem = stem});
    }

    [[nodiscard]] bool isTakeFormat(const QString& file) const {
        return await(probeAudio(ffmpeg, file)).value().isTakeFormat;
    }

    TempProfile profile;
    Ffmpeg ffmpeg = Ffmpeg::locate();
};

TEST_F(AudioFiles, ACapturePausesInOneFileAndCountsTimeInLevels) {
    ScriptedAudioDevices devices;
    AudioCapture capture(devices, ffmpeg);
    QList<double> levels;
    QObject::connect(&capture, &AudioCapture::levelSampled, [&](double dbfs) { levels << dbfs; });
    await(capture.start(path(u"notes/note.m4a"_s)));
    devices.microphone()->speak(tone(500, 550ms, -20));
    await(capture.pause());
    EXPECT_FALSE(devices.microphone()->isRunning());
    await(capture.resume());
    devices.microphone()->speak(tone(900, 500ms, -6));
    const auto note = await(capture.stop()).value();

    // The capture gives a level for each 100 ms of sound: 550 + 500 = 1050 ms make ten, and the
    // last 50 ms make none. The pause itself adds nothing.
    ASSERT_EQ(levels.size(), 10);
    EXPECT_NEAR(levels[4], -20, 0.1);
    // This level spans 500 to 600 ms, half of it the quiet tone from before the pause. It still
    // reads -6, so the count runs on across the pause and a level tells the loudest sound in its
    // span.
    EXPECT_NEAR(levels[5], -6, 0.1);
    EXPECT_EQ(note.duration, 1050ms);
    // Fragments serve a recording that may be cut off. The finished note is an ordinary file
    // without them.
    EXPECT_FALSE(readFile(note.path).contains("moof"));
    EXPECT_TRUE(isTakeFormat(note.path));
    const Sound sound = decodeAudioFile(note.path);
    // The windows lie at the very start and just behind the join at 550 ms, so a gap or a delay of
    // a few milliseconds would spoil the pitch.
    EXPECT_NEAR(pitchOf(part(sound, 0ms, 15ms)), 500, 10);
    EXPECT_NEAR(pitchOf(part(sound, 552ms, 567ms)), 900, 10);

    await(capture.start(path(u"notes/dropped.m4a"_s)));
    devices.microphone()->speak(tone(500, 1s));
    await(capture.cancel());
    // A cancelled capture leaves no file, not even a partial one, and does not touch the note
    // beside it.
    EXPECT_EQ(QDir(path(u"notes"_s)).entryList(QDir::Files), QStringList{u"note.m4a"_s});
}

TEST_F(AudioFiles, EveryImportableFormatIsConvertedSideBySide) {
    std::vector<QCoro::Task<std::optional<ImportedAudio>>> imports;
    for (const auto& extension : importableAudioExtensions()) {
        const QString source = path(u"-source."_s + extension);
        // All the imports are started before the first is awaited, so they overlap. The extension
        // serves as the stem to keep their targets apart.
        imports.push_back(
            import(writeAudioFile(source, tone(600, 1s), {u"-ac"_s, u"2"_s}), extension));
    }
    for (auto& task : imports) {
        const auto imported = await(std::move(task)).value();
        SCOPED_TRACE(imported.path.toStdString());
        EXPECT_NEAR(imported.durationMs, 1000, 60);
        EXPECT_TRUE(waveformSamplesAreUsable(imported.envelope, imported.durationMs));
        EXPECT_TRUE(isTakeFormat(imported.path));
        EXPECT_NEAR(pitchOf(decodeAudioFile(imported.path)), 600, 5);
    }
    EXPECT_TRUE(isImportableAudioPath(u"a.b/C.MP3"_s));
    // The dot in the folder's name does not count, and the file's own name ends in a dot with no
    // extension after it.
    EXPECT_FALSE(isImportableAudioPath(u"a.mp3/file."_s));
}

// A take of hundreds of megabytes is copied beside the pool that painting waits for, up to its
// whole copy beside the target.
TEST_F(AudioFiles, ATakeIsCopiedWhileTheSharedPoolIsBusy) {
    const QString take = writeAudioFile(path(u"take.m4a"_s), tone(600, 1s));
    const qint64 bytes = QFileInfo(take).size();
    const auto copied = awaitBesideBusyPool<std::optional<ImportedAudio>>(
        [&] { return import(take, u"copied"_s); },
        [&] {
            // Any name in the folder will do, as the copy grows under a name of its own beside the
            // target. Its full size shows that the copying got to its end while the pool was still
            // busy.
            const QFileInfoList files = QDir(path(u"imports"_s)).entryInfoList(QDir::Files);
            return std::ranges::any_of(files,
                                       [&](const QFileInfo& file) { return file.size() == bytes; });
        });
    ASSERT_TRUE(copied);
    EXPECT_EQ(readFile(copied->path), readFile(take));
}

TEST_F(AudioFiles, ATakeIsCopiedButCoverArtIsDroppedEvenInPlace) {
    const QString take = writeAudioFile(path(u"take.m4a"_s), tone(600, 1s));
    const auto copied = await(import(take, u"take"_s)).value();
    EXPECT_EQ(readFile(copied.path), readFile(take));
    EXPECT_EQ(copied.durationMs, 1000);
    // A copied take comes without an envelope, unlike the converted files above, so a caller
    // cannot count on one after every import.
    EXPECT_TRUE(copied.envelope.isEmpty());

    runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=s=16x16"_s, u"-frames"_s, u"1"_s,
               profile.outsidePath(u"art.png"_s)});
    // Adds the picture as a second stream marked as cover art and leaves the audio packets as they
    // are, so the picture alone makes the file no take.
    runFfmpeg({u"-i"_s, take, u"-i"_s, profile.outsidePath(u"art.png"_s), u"-map"_s, u"0"_s,
               u"-map"_s, u"1"_s, u"-c"_s, u"copy"_s, u"-disposition:v"_s, u"attached_pic"_s,
               copied.path});
    ASSERT_FALSE(isTakeFormat(copied.path));
    // Source and target are the same file here, so the target must not be overwritten before the
    // source has been read.
    ASSERT_TRUE(await(import(copied.path, u"take"_s)));
    EXPECT_TRUE(isTakeFormat(copied.path));
}

TEST_F(AudioFiles, ATakeCutShortIsNotCopiedAsIfItWereWhole) {
    // Its index comes first, and still tells of the whole second that is no longer there.
    const QByteArray whole = readFile(
        writeAudioFile(path(u"whole.m4a"_s), tone(600, 1s), {u"-movflags"_s, u"+faststart"_s}));
    // Cut among its packets, or inside the last one: a few bytes short of the end.
    for (const qsizetype kept : {whole.size() / 2, whole.size() - 8}) {
        SCOPED_TRACE(kept);
        const QString cut = makeFile(path(u"cut.m4a"_s), whole.left(kept));
        ASSERT_FALSE(isTakeFormat(cut));

        // What is there is kept, as from a file of any other kind, in a file that says what it
        // holds.
        const auto imported = await(import(cut, u"take"_s));
        ASSERT_TRUE(imported);
        EXPECT_TRUE(isTakeFormat(imported->path));
        // Half a file gives less than a second, so the length has no fixed value. What counts is
        // that it agrees with the sound decoded below, to within 30 ms.
        EXPECT_GT(imported->durationMs, 0);
        EXPECT_LE(imported->durationMs, 1000);
        EXPECT_NEAR(decodeAudioFile(imported->path).size() * 1000 / takeSampleRate,
                    imported->durationMs, 30);
    }
}

// Copied as it is, a take whose header says it lasts 24 seconds of its minute would play and show
// as 0:24 wherever it is opened.
TEST_F(AudioFiles, ATakeWhoseHeaderDeclaresAnotherLengthIsNotCopiedAsIs) {
    const QString take = writeAudioFile(path(u"take.m4a"_s), tone(600, 3s));
    // A tag that reads like the true length speaks for nothing.
    const QString withTag = path(u"with tag.m4a"_s);
    // The title holds a line break and then text in the form in which FFmpeg prints a file's
    // length. A probe that took it for the real line would read 3 s, find that it fits the audio
    // and miss the wrong header.
    runFfmpeg({u"-i"_s, take, u"-c"_s, u"copy"_s, u"-metadata"_s,
               u"title=x\n  Duration: 00:00:03.00"_s, withTag});
    const QString misdeclared = makeFile(path(u"short.m4a"_s), declaringLength(readFile(take), 1s));
    const QString tagged =
        makeFile(path(u"short, tagged.m4a"_s), declaringLength(readFile(withTag), 1s));
    for (const QString& source : {misdeclared, tagged}) {
        SCOPED_TRACE(source.toStdString());
        ASSERT_FALSE(isTakeFormat(source));
        const auto imported = await(import(source, u"take"_s)).value();
        // The three seconds that are there are kept, not the one that the header declares.
        EXPECT_NEAR(imported.durationMs, 3000, 30);
        EXPECT_TRUE(isTakeFormat(imported.path));
        EXPECT_NEAR(decodeAudioFile(imported.path).size() * 1000 / takeSampleRate, 3000, 30);
    }
}

TEST_F(AudioFiles, BadInputChangesNothingAndReadsNoNeighbour) {
    const QByteArray take = readFile(writeAudioFile(path(u"neighbour.m4a"_s), tone(600, 1s)));
    const QString target = makeFile(path(u"imports/take.m4a"_s), "earlier");
    const QStringList sources{
        path(u"missing.mp3"_s),
        makeFile(path(u"empty.wav"_s), ""),
        makeFile(path(u"cut.m4a"_s), take.left(take.size() / 2)),
        makeFile(path(u"list.mp3"_s), "ffconcat version 1.0\nfile neighbour.m4a\n"),
        makeFile(path(u"hls.mp3"_s),
                 "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nneighbour.m4a\n#EXT-X-ENDLIST\n"),
    };
    for (const auto& source : sources) {
        EXPECT_FALSE(await(import(source, u"take"_s))) << source.toStdString();
    }
    EXPECT_EQ(readFile(target), "earlier");
    // One file means that the failed imports left no partial copies beside the earlier target.
    EXPECT_EQ(QDir(path(u"imports"_s)).entryList(QDir::Files).size(), 1);
}

/// A WAV file of 16-bit samples in one channel that says it holds `rate` of them a second.
QByteArray wavDeclaring(int rate, const Sound& sound) {
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto dataBytes = static_cast<quint32>(2 * sound.size());
    // Raw writes, because QDataStream puts a length in front of a string that is streamed with its
    // operator.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's header make 36, and the samples come on top.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, plain PCM, one channel, the rate, the bytes in a second,
    // then two bytes and 16 bits to a sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(2 * rate)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (const qint16 sample : sound) {
        out << sample;
    }
    return file;
}

TEST_F(AudioFiles, AFileOfFewerSamplesASecondThanAnyRecordingIsRefused) {
    // 480 samples: 60 ms of telephone speech, but eight minutes at 1 Hz.
    const Sound samples = tone(600, 10ms);
    // The limit is tested from both sides, 7,999 and 8,000. At 8 Hz the same 480 samples would
    // last a minute.
    const std::pair<int, bool> cases[] = {{1, false}, {8, false}, {7'999, false}, {8'000, true}};
    for (const auto& [rate, isImported] : cases) {
        const QString source = makeFile(path(u"%1.wav"_s.arg(rate)), wavDeclaring(rate, samples));
        const auto imported = await(import(source, QString::number(rate)));
        EXPECT_EQ(imported.has_value(), isImported) << rate;
        EXPECT_EQ(QDir(path(u"imports"_s)).exists(u"%1.m4a"_s.arg(rate)), isImported) << rate;
    }
}

/// Matroska audio whose header lists `count` chapters. Unless they are `sorted`, FFmpeg matches
/// each one with all those before it.
QString withChapters(const Ffmpeg& ffmpeg, const QString& path, int count, bool sorted) {
    QByteArray list = ";FFMETADATA1\n";
    for (int chapter = 0; chapter < count; ++chapter) {
        // Each chapter lasts one millisecond and begins where the one before ends.
        list += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + QByteArray::number(chapter) +
                "\nEND=" + QByteArray::number(chapter + 1) + "\n";
    }
    const QString made = path + u".mka"_s;
    const int exitCode = QProcess::execute(
        ffmpeg.program(), {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                           u"sine=d=2"_s, u"-i"_s, makeFile(path + u".txt"_s, list), u"-map"_s,
                           u"0"_s, u"-map_chapters"_s, u"1"_s, u"-c:a"_s, u"pcm_s16le"_s, made});
    EXPECT_EQ(exitCode, 0);
    QByteArray file = readFile(made);
    if (!sorted) {
        // The first chapter's number becomes the greatest that its room holds.
        const qsizetype number = file.indexOf("\x73\xc4");
        EXPECT_GT(number, 0);
        const int length = file.at(number + 2) & 0x7f;
        // The length stays the same, so no other offset in the file moves. With the greatest
        // number in front, the chapters after it are no longer in rising order.
        file.replace(number + 3, length, QByteArray(length, '\xff'));
    }
    return makeFile(path, file);
}

TEST_F(AudioFiles, AHeaderOfEndlessChaptersIsRefusedInSeconds) {
    // Unsorted, these would hold every run over a minute.
    for (const bool sorted : {true, false}) {
        const QString name = sorted ? u"sorted.ogg"_s : u"unsorted.ogg"_s;
        const QString source = withChapters(ffmpeg, path(name), 300'000, sorted);
        QElapsedTimer took;
        took.start();
        // The sorted header has just as many chapters and is imported, so it is the time they cost
        // and not their count that gets the other one refused.
        EXPECT_EQ(await(import(source, u"chapters"_s)).has_value(), sorted);
        EXPECT_LT(took.elapsed(), 20'000) << sorted;
    }
}

TEST_F(AudioFiles, PartsAreJoinedOrTheJoinFails) {
    const QString first = writeAudioFile(path(u"first.m4a"_s), tone(500, 1s));
    const QString output = path(u"joined.m4a"_s);
    // The second part is once in the format of the first and once an MP3, which cannot simply be
    // appended to it. The second round also writes over the output of the first.
    for (const auto& name : {u"second.m4a"_s, u"second.mp3"_s}) {
        const QString second = writeAudioFile(path(name), tone(900, 1s));
        ASSERT_EQ(await(concatAudioFiles(ffmpeg, {first, second}, output)), output);
        const Sound joined = decodeAudioFile(output);
        EXPECT_NEAR(lengthOf(joined).count(), 2000, 90);
        // Measured away from the join at 1 s and from the end, where the coding may blur the tone.
        EXPECT_NEAR(pitchOf(part(joined, 1100ms, 1900ms)), 900, 5);
    }
    // A part that is missing fails the whole join instead of giving a shorter file that looks
    // complete.
    EXPECT_EQ(await(concatAudioFiles(ffmpeg, {first, path(u"missing.m4a"_s)}, output)),
              std::nullopt);
    // A single part needs no joining: its own path comes back, not that of the output, so a caller
    // must not take the result for a new file.
    EXPECT_EQ(await(concatAudioFiles(ffmpeg, {first}, output)), first);
}

TEST_F(AudioFiles, PeaksFollowTheSoundOrFallBack) {
    const QString take = writeAudioFile(path(u"take.m4a"_s), silence(1s) + tone(600, 1s, -30));
    const QList<double> fallback{0.1};
    const auto peaks = await(extractLegacyEncodedPeaksFromAudioFile(ffmpeg, take, 2000, fallback));
    // The 2000 ms give 200 peaks, one for each 10 ms, so peak 50 lies in the silence and peak 150
    // in the tone.
    ASSERT_EQ(peaks.size(), 200);
    EXPECT_EQ(peaks[50], 0);
    // A tone at -30 dB has an amplitude of about 0.03. The 0.5 expected here shows that the peaks
    // follow decibels instead.
    EXPECT_NEAR(peaks[150], 0.5, 0.01);

    // A length of zero leaves nothing to divide into peaks, and an FFmpeg that is not there cannot
    // decode. Both give the fallback instead of an empty list.
    EXPECT_TRUE(isFallbackWaveform(
        await(extractLegacyEncodedPeaksFromAudioFile(ffmpeg, take, 0, fallback)), fallback));
    EXPECT_TRUE(isFallbackWaveform(await(extractLegacyEncodedPeaksFromAudioFile(
                                       Ffmpeg(path(u"none"_s)), take, 2000, fallback)),
                                   fallback));
}

} // namespace
} // namespace orvel
