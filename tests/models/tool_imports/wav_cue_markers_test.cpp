#include "models/tool_imports/wav_cue_markers.h"
#include "support/tool_exports/riff_wave.h"
#include "utils/literals.h"

#include <array>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::RiffWave;
using test::WavCue;

TEST(WavCueMarkers, PlaceLabelledVersesAtTheFileRate) {
    RiffWave wave{.cues = {{.id = 1, .sampleOffset = 132300, .label = u"3"_s},
                           {.id = 2, .sampleOffset = 0, .label = u" 7 "_s},
                           {.id = 3, .sampleOffset = 10, .label = u"verse 3"_s},
                           {.id = 4, .sampleOffset = 20, .label = u"0"_s},
                           {.id = 5, .sampleOffset = 30, .label = u""_s},
                           {.id = 6, .sampleOffset = 132300, .label = u"2"_s}}};
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()),
              (QList<WavCueMarker>{{7, 0}, {2, 3000}, {3, 3000}}));

    wave = {.sampleRate = 48000, .cues = {{.id = 9, .sampleOffset = 1000, .label = u"1"_s}}};
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()), (QList<WavCueMarker>{{1, 21}}));

    // A rate outside what a recorder uses is not trusted for positions, only for samples.
    wave.sampleRate = 4000;
    wave.data = test::pcm16({1, 2});
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()), (QList<WavCueMarker>{{1, 23}}));
    const QByteArray slow = wave.bytes();
    EXPECT_EQ(readWavPcm16(slow)->sampleRate, 4000);
}

TEST(WavCueMarkers, FallBackToTheArtistFieldOnlyWithoutLabelledCues) {
    const QString artist = uR"({"markers": {"1": 0, "2": "88200", "3": 132300.0, "x": 5}})"_s;
    RiffWave wave{.cues = {{.id = 1, .sampleOffset = 5}}, .artist = artist};
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()), (QList<WavCueMarker>{{1, 0}, {2, 2000}}));

    wave.cues = {{.id = 1, .sampleOffset = 44100, .label = u"4"_s}};
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()), (QList<WavCueMarker>{{4, 1000}}));

    // Offsets before the start of the audio, also those that only a signed reading makes so,
    // mark no verse.
    wave = {.artist = uR"({"markers": {"1": -44100, "2": "-5", "3": 18446744073709551615,
                                       "4": 9223372036854775808, "5": 44100}})"_s};
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()), (QList<WavCueMarker>{{5, 1000}}));

    wave = {.artist = u"not json"_s};
    EXPECT_TRUE(parseWavCueMarkers(wave.bytes()).isEmpty());
}

TEST(WavCueMarkers, SkipThePadByteOfAnOddChunk) {
    const RiffWave wave{.cues = {{.id = 1, .sampleOffset = 44100, .label = u"2"_s}},
                        .leadingChunks = {{"junk", "abc"}}};
    EXPECT_EQ(parseWavCueMarkers(wave.bytes()), (QList<WavCueMarker>{{2, 1000}}));
}

TEST(WavCueMarkers, KeepWhatCameBeforeAChunkThatRunsPastTheEnd) {
    QByteArray bytes =
        RiffWave{.cues = {{.id = 1, .sampleOffset = 44100, .label = u"2"_s}}}.bytes();
    bytes += test::riffChunk("data", QByteArray(100, '\1')).first(20);
    EXPECT_EQ(parseWavCueMarkers(bytes), (QList<WavCueMarker>{{2, 1000}}));

    // A size near the top of the unsigned range must not wrap around to a small one.
    QByteArray huge = RiffWave{}.bytes();
    huge += "cue " + QByteArray("\xff\xff\xff\xff", 4) + QByteArray(16, '\0');
    EXPECT_TRUE(parseWavCueMarkers(huge).isEmpty());
    EXPECT_TRUE(readWavPcm16(huge).has_value());
}

TEST(WavCueMarkers, ReadNoMoreCuesThanAnyTakeMarks) {
    // A cue list of millions of points inflates from a few megabytes of an export.
    RiffWave wave;
    for (quint32 id = 1; id <= 10001; ++id) {
        wave.cues.append({.id = id, .sampleOffset = id, .label = u"1"_s});
    }
    const QList<WavCueMarker> markers = parseWavCueMarkers(wave.bytes());
    ASSERT_EQ(markers.size(), 10000);
    EXPECT_EQ(markers.last(), (WavCueMarker{1, 227})) << "the first ten thousand, at 44.1 kHz";

    // Within its megabyte, an artist field lists a hundred thousand markers or more.
    QStringList members;
    for (int verse = 1; verse <= 10001; ++verse) {
        members.append(u"\"%1\": %1"_s.arg(verse));
    }
    wave = {.artist = u"{\"markers\": {%1}}"_s.arg(members.join(u", "_s))};
    const QList<WavCueMarker> listed = parseWavCueMarkers(wave.bytes());
    ASSERT_EQ(listed.size(), 10000);
    EXPECT_EQ(listed.last(), (WavCueMarker{10000, 227}));
}

/// The names of the chunks at the offsets.
QList<QByteArray> chunkNamesAt(const QByteArray& bytes, const QList<qint64>& offsets) {
    QList<QByteArray> names;
    for (const qint64 offset : offsets) {
        names.append(bytes.mid(offset, 4));
    }
    return names;
}

TEST(WavCueChunks, AreFoundWhereverAConverterWalksToThem) {
    const QByteArray riff = RiffWave{
        .data = test::pcm16({1, 2}),
        .cues = {{.id = 1, .sampleOffset = 5, .label = u"1"_s}},
        .artist = u"{}"_s,
        .leadingChunks = {
            {"junk", "abc"}}}.bytes();
    EXPECT_EQ(chunkNamesAt(riff, wavCueChunkOffsets(riff)),
              (QList<QByteArray>{"cue ", "LIST", "LIST"}));

    // A large file gives the size of its data in a chunk of its own, and may list after it.
    const QByteArray audio(6, '\1');
    const QByteArray list = test::riffChunk("LIST", "adtl");
    QByteArray rf64 = "RF64" + QByteArray(4, '\xff') + "WAVE" +
                      test::riffChunk("ds64", QByteArray(8, '\0') + "\x06" + QByteArray(19, '\0')) +
                      "data" + QByteArray(4, '\xff') + audio + list;
    EXPECT_EQ(wavCueChunkOffsets(rf64), (QList<qint64>{rf64.size() - list.size()}));

    // Big-endian sizes, and a list that runs past the end of the file.
    const QByteArray rifx = "RIFX" + QByteArray(4, '\0') + "WAVE" + "junk" +
                            QByteArray("\0\0\0\3", 4) + "abc" + '\0' + "LIST" +
                            QByteArray("\0\0\1\0", 4) + "adtl";
    EXPECT_EQ(wavCueChunkOffsets(rifx), (QList<qint64>{24}));

    // Data of no size runs to the end of the file, where nothing is taken for a chunk.
    const QByteArray open = RiffWave{.cues = {{.id = 1, .sampleOffset = 5}}}.bytes();
    for (const QByteArray& other : {open, QByteArray("ID3\4\0\0\0\0\0\0LIST"), riff.first(11)}) {
        EXPECT_TRUE(wavCueChunkOffsets(other).isEmpty());
    }
}

TEST(WavPcm16, ReadsTheFirstChannelOfSixteenBitPcmOnly) {
    RiffWave wave{.channels = 2, .data = test::pcm16({1, -1, 2, -2, 3, -3}) + "x"};
    const QByteArray bytes = wave.bytes();
    const auto pcm = readWavPcm16(bytes);
    ASSERT_TRUE(pcm);
    ASSERT_EQ(pcm->frameCount(), 3);
    std::array<qint16, 4> samples{};
    EXPECT_EQ(pcm->copySamples(1, samples), 2);
    EXPECT_EQ(samples, (std::array<qint16, 4>{2, 3, 0, 0}));
    EXPECT_EQ(pcm->sampleRate, 44100);

    wave = {.bitsPerSample = 24,
            .data = QByteArray(6, '\0'),
            .cues = {{.id = 1, .sampleOffset = 0, .label = u"1"_s}}};
    const QByteArray deep = wave.bytes();
    EXPECT_FALSE(readWavPcm16(deep));
    EXPECT_EQ(parseWavCueMarkers(deep).size(), 1);
    wave.bitsPerSample = 32;
    wave.formatTag = 3;
    const QByteArray floating = wave.bytes();
    EXPECT_FALSE(readWavPcm16(floating));

    for (const QByteArray& bytes : {QByteArray("RIFF1234WAV"), QByteArray("RIFX0000WAVE")}) {
        EXPECT_TRUE(parseWavCueMarkers(bytes).isEmpty()) << bytes.constData();
        EXPECT_FALSE(readWavPcm16(bytes)) << bytes.constData();
    }
}

} // namespace
} // namespace orvel
