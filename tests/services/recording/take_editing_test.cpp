/*
 * Records, cuts, pastes, sends and previews takes through the fixture's editor, with generated
 * tones standing for speech. A sent take is decoded and measured for length, pitch and level;
 * where the order of pieces matters, each has a pitch of its own, so a frequency tells which piece
 * lies there. Edits change a list of segments, and a send merges that list into one file, so most
 * tests edit first and then look at what `send()` or `stopRecording()` gives.
 */
#include "services/recording/editor_fixture.h"

#include "support/busy_pool.h"
#include "support/platform/temp_profile.h"
#include "utils/async.h"
#include "utils/files.h"

#include <QDir>

#include <random>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;
using std::chrono::microseconds;
using std::chrono::milliseconds;

using TakeEditing = EditorFixture;

/// The sharpest bend in the wave, against its peak. A tone of 1 kHz has 0.02, a click about 1.
double sharpestBend(const Sound& sound) {
    int bend = 0;
    for (qsizetype i = 2; i < sound.size(); ++i) {
        // The second difference is zero along a straight line. For a sine it is at most the
        // amplitude times (2π · pitch / rate)², so 887.7 Hz at 48 samples a millisecond gives
        // about 0.0135, well under the 0.1 that the test allows.
        bend = std::max(bend, std::abs(sound[i] - 2 * sound[i - 1] + sound[i - 2]));
    }
    // Brings the peak back from decibels to sample units, -20 dBFS being 3276.8, so that the
    // result does not depend on how loud the take is.
    return bend / (32'768 * std::pow(10, peakDbfsOf(sound) / 20));
}

double quietestTenMilliseconds(const Sound& sound) {
    double quietest = 0;
    // Windows overlap by half, so a gap that straddles two of them still fills much of a third.
    // The last one starts more than 40 ms before the end, which leaves the tail of the take
    // unmeasured.
    for (auto at = 0ms; at + 40ms < lengthOf(sound); at += 5ms) {
        quietest = std::min(quietest, peakDbfsOf(part(sound, at, at + 10ms)));
    }
    return quietest;
}

TEST_F(TakeEditing, AVerseThatIsCutAndPastedMovesWithoutClicksOrGaps) {
    for (const double hertz : {443.3, 661.1, 887.7}) {
        record(tone(hertz, 5s));
    }
    // The copy must come before the cut: afterwards the third verse has moved up to 5 s, and the
    // same range would give 887.7 Hz instead of 661.1 Hz.
    const auto clipboard = await(editor->extractAudioRange(5s, 10s)).value();
    EXPECT_EQ(editor->cutSelection(5s, 10s), (TimeRange{5s, 10s}));
    await(editor->insertAudioFileAtPosition(clipboard, editor->totalDuration()));
    EXPECT_EQ(editor->lastInsertDuration(), 5s);
    EXPECT_EQ(editor->segments().last().id, u"paste_5"_s);

    const Sound take = send();
    EXPECT_EQ(editor->totalDuration(), 15s);
    const std::pair<milliseconds, double> verses[] = {{0s, 443.3}, {5s, 887.7}, {10s, 661.1}};
    for (const auto& [start, hertz] : verses) {
        // Both windows keep only 3 ms from a join, so a verse that is displaced by more than a few
        // milliseconds brings its neighbour's pitch into one of them. For the verse at 5 s they
        // are 5003–5020 ms and 9980–9997 ms.
        EXPECT_NEAR(pitchOf(part(take, start + 3ms, start + 20ms)), hertz, 5);
        EXPECT_NEAR(pitchOf(part(take, start + 4980ms, start + 4997ms)), hertz, 5);
    }
    EXPECT_LT(sharpestBend(take), 0.1);
    EXPECT_GT(quietestTenMilliseconds(take), peakDbfsOf(take) - 4);
    EXPECT_EQ(
        editor->remapMarkersToMergedTimeline({{.verseStart = 3, .positionMs = 5000}})[0].positionMs,
        5000);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TakeEditing, ThirtyRandomEditsMatchAModel) {
    // The model holds the pitch of every sample.
    QList<int> model;
    int lastPitch = 400;
    // Raises the pitch before using it, so the first tone has 460 Hz and no two tones share a
    // pitch. Callers read `lastPitch` afterwards to make the matching audio, so the model's tone
    // has to be asked for first.
    const auto nextTone = [&](milliseconds length) {
        return QList<int>(samplesIn(length), lastPitch += 60);
    };
    const auto insertIntoModel = [&](const QList<int>& pitches) {
        // The editor may move an insert to a nearby place, so the model follows where it landed.
        // The newest segment is taken to be the one with the highest number in its id, such as 5
        // in `paste_5`.
        const auto placed = std::ranges::max(editor->segments(), {}, [](const auto& segment) {
            return segment.id.section(u'_', 1, 1).toInt();
        });
        model =
            model.first(samplesIn(placed.start)) + pitches + model.sliced(samplesIn(placed.start));
        return placed.start;
    };
    for (int verse = 0; verse < 3; ++verse) {
        model += nextTone(3s);
        record(tone(lastPitch, 3s));
    }

    // A fixed seed gives the same edits in every run. The generator's output is set by the C++
    // standard, and a plain remainder is used because the results of the standard distributions
    // differ between libraries.
    std::mt19937 random(7);
    const auto upTo = [&](microseconds limit) {
        // Gives 0 up to one less than the limit, which must be at least 1 ms, or the remainder
        // divides by zero.
        return milliseconds(random() % wholeMilliseconds(limit));
    };
    for (int edit = 0; edit < 30; ++edit) {
        const auto start = upTo(editor->totalDuration() - 200ms);
        // The range is 150 to 1049 ms long and starts at least 200 ms before the end of the take,
        // so it may reach past that end.
        const auto end = start + 150ms + upTo(900ms);
        // Edits go round in threes: an insert of a new tone, a cut that is pasted elsewhere, and a
        // cut alone.
        if (edit % 3 == 0) {
            const auto pitches = nextTone(end - start);
            insert(tone(lastPitch, end - start), start);
            EXPECT_LE(abs(insertIntoModel(pitches) - start), aacFrameDuration);
            continue;
        }
        const auto clipboard = await(editor->extractAudioRange(start, end)).value();
        const auto removed = editor->cutSelection(start, end).value();
        EXPECT_LE(abs(removed.start - start), 2 * aacFrameDuration);
        // The model loses what the editor says it removed, not what was asked for. The pitches are
        // copied out first, both for the paste and because `mid` stops at the model's end, so
        // their count is what can be removed.
        const auto pitches = model.mid(samplesIn(removed.start), samplesIn(removed.length()));
        model.remove(samplesIn(removed.start), pitches.size());
        if (edit % 3 == 1) {
            await(editor->insertAudioFileAtPosition(clipboard, upTo(editor->totalDuration())));
            insertIntoModel(pitches);
        }
    }

    const Sound take = send();
    EXPECT_NEAR(samplesIn(editor->totalDuration()), model.size(), 48 * 5);
    constexpr qsizetype window = 48 * 30;
    int checked = 0;
    for (qsizetype at = 0; at + window <= model.size(); at += window) {
        // A window with a join in it has no single pitch and is skipped. In the others a tolerance
        // of 15 Hz still tells neighbouring tones, 60 Hz apart, from each other.
        if (model.mid(at, window).count(model[at]) == window) {
            EXPECT_NEAR(pitchOf(take.mid(at, window)), model[at], 15) << at / 48 << " ms";
            ++checked;
        }
    }
    // Keeps the loop above from passing by skipping nearly everything: at least 151 windows of 30
    // ms, about 4.5 s of audio, must have been compared.
    EXPECT_GT(checked, 150);
    for (const auto& segment : EditList(editor->segments()).activeSegments()) {
        const qint64 ms = wholeMilliseconds(segment.start);
        EXPECT_NEAR(editor->remapTermMarksToMergedTimeline({{.positionMs = ms}})[0].positionMs, ms,
                    1);
    }
}

TEST_F(TakeEditing, MoreSegmentsThanOneCommandTakesAreMerged) {
    record(tone(500, 4s) + tone(900, 4s));
    // Goes from the end to the start, so that a cut does not shift the places still to be cut. The
    // 61 cuts of 64 ms leave 62 pieces and 4096 ms of the 8 s.
    for (auto at = 7808ms; at > 0ms; at -= 128ms) {
        ASSERT_TRUE(editor->cutSelection(at, at + 64ms));
    }
    const auto expected = editor->totalDuration();
    const Sound take = send();
    EXPECT_NEAR(wholeMilliseconds(editor->totalDuration()), wholeMilliseconds(expected), 1);
    // The change of tone was at 4000 ms. Thirty whole cuts and half of the one at 3968 ms come
    // before it, 1952 ms in all, so it is now at 2048 ms, between these two windows.
    EXPECT_NEAR(pitchOf(part(take, 1800ms, 2000ms)), 500, 5);
    EXPECT_NEAR(pitchOf(part(take, 2100ms, 2300ms)), 900, 5);
    // All the pieces still read the one recorded file, and the merge leaves nothing of its own but
    // the output.
    EXPECT_EQ(QDir(editor->sessionDirectory()).entryList(QDir::Files),
              (QStringList{u"final_output.m4a"_s, u"segment_1.m4a"_s}));
}

TEST(NormalisingGain, AimsAtTheTargetWithinItsLimits) {
    // The target is -18 LUFS, so -30 needs 12 dB. The other cases meet the limits: -55 would need
    // 37 dB but gets 20, a peak of -6 allows only 4 dB up to -2, and at -70 the sound is left as
    // it is.
    const std::pair<Loudness, double> cases[] = {
        {{-30, -20}, 12}, {{-10, -1}, -8}, {{-55, -45}, 20}, {{-30, -6}, 4}, {{-70, -30}, 0}};
    for (const auto& [loudness, gainDb] : cases) {
        EXPECT_DOUBLE_EQ(normalisingGainDb(loudness), gainDb) << loudness.integratedLufs;
    }
}

TEST_F(TakeEditing, OnlyNewAudioIsBroughtToLevelEvenWhenPasted) {
    await(editor->loadExistingRecording(
        writeAudioFile(profile.outsidePath(u"saved.m4a"_s), tone(500, 2s, -35))));
    record(tone(1000, 2s, -28));
    const auto clipboard = await(editor->extractAudioRange(1s, 3s)).value();
    await(editor->insertAudioFileAtPosition(clipboard, 4s));

    // A tone of 1 kHz at -18 LUFS peaks at -15 dBFS.
    const Sound take = send();
    // The take is 2 s saved, 2 s new, then the paste with 1 s of each. New audio rises by 13 dB,
    // from -28 to -15, in both places, and the saved audio keeps its -35.
    const std::pair<milliseconds, double> levels[] = {
        {1000ms, -35}, {3000ms, -15}, {4400ms, -35}, {5400ms, -15}};
    for (const auto& [at, dbfs] : levels) {
        EXPECT_NEAR(peakDbfsOf(part(take, at, at + 200ms)), dbfs, 0.7) << at.count();
    }
}

TEST_F(TakeEditing, SilenceCanBeSent) {
    record(silence(1s));
    EXPECT_NEAR(lengthOf(send()).count(), 1000, 25);
}

// A take of hundreds of MB is copied for its editing beside the pool that painting waits for, and
// behind no long work.
TEST_F(TakeEditing, ATakeIsOpenedWhileOtherWorkFillsTheWorkers) {
    const QString saved = writeAudioFile(profile.outsidePath(u"saved.m4a"_s), tone(500, 2s));
    awaitBesideBusyLanes<void>([&] { return editor->loadExistingRecording(saved, 1900ms); },
                               [&] { return editor->totalDuration() == 1900ms; });
    EXPECT_EQ(readFile(editor->segments().value(0).filePath), readFile(saved));
}

TEST_F(TakeEditing, AnUntouchedTakeSettlesAndIsCopiedByteForByte) {
    const QString saved = writeAudioFile(profile.outsidePath(u"saved.m4a"_s), tone(500, 2s));
    // The length given is 100 ms short of the file's, so the test can tell which one the editor
    // goes by: 1900 ms while it settles, 2 s after the send.
    await(editor->loadExistingRecording(saved, 1900ms));
    EXPECT_TRUE(editor->isDurationSettling());
    EXPECT_EQ(editor->totalDuration(), 1900ms);
    EXPECT_EQ(editor->cutSelection(0s, 1s), std::nullopt);

    // The first send is left running while the second is asked for, and both must end with the
    // same path.
    auto first = editor->stopRecording();
    const auto path = await(editor->stopRecording());
    EXPECT_EQ(await(std::move(first)), path);
    EXPECT_EQ(editor->totalDuration(), 2s);
    EXPECT_EQ(readFile(path.value()), readFile(saved));
    EXPECT_THAT(path->toStdString(),
                testing::ContainsRegex("/recordings/edit_[0-9]+/final_output.m4a$"));

    editor->cutSelection(0s, 1s);
    EXPECT_FALSE(editor->state().hasMergedOutput);
    EXPECT_THROW(await(editor->loadExistingRecording(saved + u"x"_s)), std::runtime_error);
}

TEST_F(TakeEditing, ASendOfATakeThatTurnsOutUnreadableFailsRatherThanWaitsForever) {
    const QString saved =
        test::makeFile(profile.outsidePath(u"saved.m4a"_s), QByteArray(4096, 'x'));
    await(editor->loadExistingRecording(saved, 1900ms));
    ASSERT_TRUE(editor->isDurationSettling());

    EXPECT_THROW(await(editor->stopRecording()), RecordingException);
    EXPECT_EQ(readFile(saved), QByteArray(4096, 'x'));
}

TEST_F(TakeEditing, ATakeIsMergedAgainOnlyOnceItChanged) {
    record(tone(500, 2s));
    const auto path = await(editor->stopRecording());
    ASSERT_TRUE(path);
    // From here each run of FFmpeg fails, so the next send can succeed only by giving the file
    // that is already merged.
    setFfmpeg("exit 1");
    EXPECT_EQ(await(editor->stopRecording()), path);

    editor->cutSelection(0s, 500ms);
    EXPECT_THROW(await(editor->stopRecording()), RecordingException);
    setFfmpeg({});
    // The failed send lost neither the take nor its cut: 2000 - 500 ms remain.
    EXPECT_NEAR(lengthOf(send()).count(), 1500, 25);
}

TEST_F(TakeEditing, EveryChangeAfterASendIsInTheNextSend) {
    record(tone(500, 2s));
    ASSERT_NEAR(lengthOf(send()).count(), 2000, 25);
    const QString other = writeAudioFile(profile.outsidePath(u"other.m4a"_s), tone(900, 700ms));
    // The changes build on each other, so their order matters: 2000 + 1000 = 3000, + 500 = 3500, +
    // 500 = 4000, - 1000 = 3000. Removing the merged file keeps the length, and the last two start
    // from other audio.
    const struct {
        const char* change;
        std::function<void()> make;
        int lengthMs;
    } changes[] = {
        {"more recorded at the end", [&] { record(tone(600, 1s)); }, 3000},
        {"an insert", [&] { insert(tone(700, 500ms), 1s); }, 3500},
        {"a paste",
         [&] {
             const auto clip = await(editor->extractAudioRange(0s, 500ms)).value();
             await(editor->insertAudioFileAtPosition(clip, 0s));
         },
         4000},
        {"a cut", [&] { editor->cutSelection(0s, 1s); }, 3000},
        {"the merged file gone",
         [&] { ASSERT_TRUE(QFile::remove(await(editor->stopRecording()).value())); }, 3000},
        {"another take opened", [&] { await(editor->loadExistingRecording(other)); }, 700},
        {"a new session",
         [&] {
             await(editor->initSession(u"translations"_s));
             record(tone(800, 1200ms));
         },
         1200},
    };
    for (const auto& [change, make, lengthMs] : changes) {
        SCOPED_TRACE(change);
        make();
        EXPECT_NEAR(lengthOf(send()).count(), lengthMs, 25);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TakeEditing, PreviewPlaysTheEditListAndEveryEditEndsIt) {
    record(tone(500, 2s));
    insert(tone(700, 500ms), 1s);
    int portions = 0;
    int completions = 0;
    QObject::connect(editor.get(), &AudioEditorService::portionEnded, [&] { ++portions; });
    QObject::connect(editor.get(), &AudioEditorService::playbackCompleted, [&] { ++completions; });
    ScriptedPlayer& player = *rig.devices().player();

    await(editor->playPortion(800ms, 1200ms));
    EXPECT_EQ(player.position(), 800ms);
    // The insert splits the recording into clips of 1000, 500 and 1000 ms. The portion takes 200
    // ms from the end of the first and 200 ms from the start of the insert.
    EXPECT_EQ(player.source()->clips.last().length, 200ms);
    player.complete();
    drainEvents();
    await(editor->playAll());
    EXPECT_EQ(player.source()->clips.size(), 3);
    player.complete();
    drainEvents();
    EXPECT_EQ(std::pair(portions, completions), std::pair(1, 1));

    await(editor->playAll());
    await(editor->pausePlayback());
    editor->cutSelection(0s, 500ms);
    // Two kinds of pause: the cut ends the paused preview, while the recording itself stays
    // paused.
    EXPECT_FALSE(editor->isPlaybackPaused());
    EXPECT_TRUE(editor->state().isPaused);
}

TEST_F(TakeEditing, ANewSessionWaitsForTheSendAndCancellingDeletesIt) {
    record(tone(500, 200ms));
    const Promise<> sending;
    editor->setPendingSendBarrier(sending);
    auto starting = editor->initSession(u"translations"_s);
    drainEvents();
    // The old session must keep its segments until the barrier resolves, since the send may still
    // be reading them.
    EXPECT_EQ(editor->segments().size(), 1);
    sending.resolve();
    await(std::move(starting));
    EXPECT_TRUE(editor->segments().isEmpty());

    const QString folder = editor->sessionDirectory();
    await(editor->startRecording());
    speak(tone(500, 1s));
    await(editor->cancelRecording());
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(await(editor->stopRecording()), std::nullopt);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
} // namespace orvel
