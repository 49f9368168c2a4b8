/*
 * Drives a real recorder through gestures, clipboard, chips and delivery, and checks what the host
 * is handed in the end: the sound of the sent file, its verse and term markers, its waveform. The
 * pieces of a take have pitches that tell them apart, so decoding the sent file shows which piece
 * ended up where. A test opens a take, edits it at the cursor or over a selection, and usually
 * finishes with send(), after which host.sent holds the result. Opening again within a test
 * replaces the recorder but keeps the host, so what the host collected carries over.
 */
#include "models/term_marks/term_mark_live_session.h"
#include "recorder_fixture.h"
#include "services/recording/audio_probe.h"
#include "support/thread_clock.h"

#include <numeric>
#include <random>

namespace orvel {
namespace {

using std::chrono::milliseconds;

TEST_F(Recorder, MarksVersesWhileRecordingAndSendsWithoutAPause) {
    open();
    EXPECT_TRUE(rig.isScreenKeptAwake());
    // Starting to record has to take playback away from another owner. Without one made active
    // here, the check after record() would hold from the start.
    rig.playback().coordinator().activate(u"reference"_s);
    record(300, 1s);
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
    startRecording();
    speak(600, 1300ms);
    tapVerse(3);
    speak(600, 700ms);
    // The capture still runs, so send() has to end it; that is the last false in micActive.
    send();

    ASSERT_EQ(host.sent.size(), 1);
    const SentTake& take = host.sent.first();
    EXPECT_EQ(test::pitchesOfSeconds(take.path), QList({300, 600, 600}));
    // The first recording is 1000 ms long and the tap comes 1300 ms into the second, hence 2300.
    EXPECT_EQ(versesOf(take.verseMarkers), QList<VerseAt>({{3, 2300}}));
    EXPECT_TRUE(take.waveformExtracted);
    // A hundred values a second, so the 3 s take has about 300.
    EXPECT_NEAR(take.waveform.size(), 300, 2);
    EXPECT_EQ(host.micActive, QList({true, false, true, false}));
    // A delivered take must not be offered again as a pending one.
    EXPECT_FALSE(markedFolder());
}

TEST_F(Recorder, CutsAWholeVerseAndPastesItAtTheEnd) {
    open(storedTake());
    // The hold selects verse 2 whole, 2 s to 4 s. Its marker therefore goes with the cut, and
    // verse 3 moves from 4000 to 2000.
    recorder->gestures().hold(3s);
    test::await(recorder->clipboard().cutSelection());
    expectVersesNear(timeline().verseMarkers, {{1, 0}, {3, 2000}});
    recorder->playback().goToPosition(session().totalDuration());
    test::await(recorder->clipboard().pasteAtCursor());
    EXPECT_EQ(timeline().cursor, session().totalDuration());
    send();

    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_TRUE(host.sent[0].audioChanged);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList({300, 300, 900, 900, 600, 600}));
    // The paste brings back sound but no marker: the 600 Hz tone now lies after the marker of
    // verse 3, and verse 2 stays unmarked.
    expectVersesNear(host.sent[0].verseMarkers, {{1, 0}, {3, 2000}});
}

TEST_F(Recorder, APartialCutKeepsTheMarkerAtItsStartAndASecondHoldSelectsARange) {
    open(storedTake());
    recorder->gestures().hold(1s);
    recorder->gestures().hold(3s);
    EXPECT_EQ(timeline().selection, (TimeRange{0s, 4s}));

    // Dragged backwards, the selection is still 2 s to 3 s. Only half of verse 2 goes, so its
    // marker stays at 2000 while verse 3 moves from 4000 to 3000.
    recorder->gestures().dragSelection(3s, 2s);
    test::await(recorder->clipboard().cutSelection());
    expectVersesNear(timeline().verseMarkers, {{1, 0}, {2, 2000}, {3, 3000}});
}

TEST_F(Recorder, AnInsertOpensTheVerseThatStartsThereAndTakesItsOwnMarkers) {
    auto options = storedTake();
    options.initialVerseMarkers = {{1, {}, 2000}, {3, {}, 4000}};
    options.initialTerms.marks = {{u"grace"_s, 2000}, {u"grace"_s, 3000}};
    open(options);
    // Verse 1 already has a marker, so the tap moves the cursor to it, at 2 s, and the recording
    // is inserted there.
    tapVerse(1);
    startRecording();
    speak(1200, 500ms);
    tapVerse(2);
    speak(1200, 500ms);
    send();

    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path),
              QList({300, 300, 1200, 600, 600, 900, 900}));
    // Verse 1 keeps its place and now opens the insert; verse 2 was tapped 500 ms into it, at
    // 2500; verse 3 is pushed back by the inserted second, from 4000 to 5000.
    EXPECT_EQ(versesOf(host.sent[0].verseMarkers),
              QList<VerseAt>({{1, 2000}, {2, 2500}, {3, 5000}}));
    // A term mark right at the insertion point stays there as well, and the one after it moves on
    // by a second.
    EXPECT_EQ(host.sent[0].terms.marks,
              QList<TakeTermMark>({{u"grace"_s, 2000}, {u"grace"_s, 4000}}));
}

TEST_F(Recorder, PeaksTakeOverFromTheLiveLevelsAndAnInsertGrowsBesideTheStoredWaveform) {
    open();
    startRecording();
    speak(300, 2s);
    // Live levels come ten a second, so 2 s give 20.
    EXPECT_EQ(session().waveforms().liveSamples().size(), 20);
    stopRecording();
    EXPECT_TRUE(session().waveforms().liveSamples().isEmpty());
    // The peaks are still being read after the stop. The copy below has to wait for them, or it
    // would be compared with a waveform that can yet change by itself.
    ASSERT_TRUE(test::waitUntil([this] { return !session().waveforms().isRefining(); }));
    EXPECT_TRUE(session().waveforms().takeWaveform().isExtracted);
    const QList<double> stored = session().waveforms().flatAmplitudes();

    recorder->gestures().tap(1s);
    startRecording();
    for (const qint64 liveMs : {500, 1000}) {
        speak(600, 500ms);
        ASSERT_TRUE(timeline().insert);
        EXPECT_EQ(timeline().insert->position, 1s);
        EXPECT_EQ(timeline().insert->liveLengthMs, liveMs);
        // While the insert runs, its length is reported apart from the take, and the waveform of
        // the stored sound must not shift or grow.
        EXPECT_EQ(session().waveforms().flatAmplitudes(), stored);
    }
    stopRecording();
    EXPECT_FALSE(timeline().insert);
    EXPECT_TRUE(session().waveforms().liveSamples().isEmpty());
    EXPECT_EQ(session().totalDuration(), 3s);
}

TEST_F(Recorder, ReplacingAWholeVerseKeepsItsMarkerAndText) {
    auto options = storedTake();
    options.initialVerseMarkers[1].transcription = u"kept"_s;
    open(options);
    recorder->gestures().hold(3s);
    // The recording replaces the 2 s of verse 2 with 1 s, so verse 3 moves from 4000 to 3000.
    record(1200, 1s);
    send();

    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList({300, 300, 1200, 900, 900}));
    expectVersesNear(host.sent[0].verseMarkers, {{1, 0}, {2, 2000}, {3, 3000}});
    EXPECT_EQ(host.sent[0].verseMarkers[1].transcription, u"kept"_s);
}

// A take from elsewhere may mark its first verse before the start and a last one past the end: a
// held verse still copies, cuts and is replaced as the sound that it covers.
TEST_F(Recorder, AVerseMarkedOutsideTheTakeIsEditedAsItsSound) {
    auto options = storedTake();
    // In a take of 6 s, verse 1 starts 1.5 s too early and verse 3 lies far past the end, so verse
    // 2 is the last one with any sound.
    options.initialVerseMarkers = {{1, {}, -1500}, {2, {}, 2000}, {3, {}, 60'000}};
    open(options);
    recorder->gestures().hold(1s);
    EXPECT_EQ(timeline().selection, (TimeRange{0s, 2s}));
    test::await(recorder->clipboard().copySelection());
    recorder->playback().goToPosition(session().totalDuration());
    test::await(recorder->clipboard().pasteAtCursor());
    EXPECT_NEAR(wholeMilliseconds(session().totalDuration()), 8000, 50);
    recorder->gestures().hold(3s);
    // Verse 2 runs to the end of the take, pasted copy included, because the marker of verse 3 is
    // still beyond it.
    EXPECT_EQ(timeline().selection, (TimeRange{2s, session().totalDuration()}));
    test::await(recorder->clipboard().cutSelection());
    // The cut left the 2 s of verse 1. Holding it selects all of that, so the new second becomes
    // the whole take.
    recorder->gestures().hold(1s);
    record(1200, 1s);
    send();

    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList({1200}));
}

TEST_F(Recorder, MarkersStayOnTheirSoundThroughThirtyRandomEdits) {
    // The model is the take as a list of seconds, each with its pitch and maybe a verse marker.
    struct Second {
        int hertz = 0;
        std::optional<int> verse{};
    };
    QList<Second> model;
    int lastVerse = 0;
    // The seed is fixed and the engine's numbers are laid down by the standard. Taking a remainder
    // keeps the edits the same everywhere, which a standard distribution would not promise.
    std::mt19937 random(7);
    const auto below = [&random](qsizetype limit) { return static_cast<int>(random() % limit); };
    // Edits fall on the markers and the ends of the take, as a user's would.
    const auto boundary = [&](int index) -> std::chrono::microseconds {
        // Reads the edge from the recorder and not from the model, since cuts land on whole audio
        // frames and a second may be a little off. It relies on marker i belonging to second i of
        // the model.
        return index == model.size() ? session().totalDuration()
                                     : milliseconds{timeline().verseMarkers[index].positionMs};
    };
    const auto recordVerse = [&](int index) {
        const Second second{300 + 100 * below(12), ++lastVerse};
        startRecording();
        // Tapped before any sound comes in, so that the marker sits at the very start of the new
        // second.
        tapVerse(lastVerse);
        speak(second.hertz, 1s);
        stopRecording();
        model.insert(index, second);
    };

    open();
    for (int edit = 0; edit < 35; ++edit) {
        // No edit shortens the model, so the first five all append; the other 30 choose among
        // append (0), replace (1) and move to the end (2).
        const int action = model.size() < 5 ? 0 : below(3);
        // An empty model must not reach below(), which would divide by zero.
        const int index = model.isEmpty() ? 0 : below(model.size());
        if (action == 0) {
            recorder->playback().goToPosition(session().totalDuration());
            recordVerse(static_cast<int>(model.size()));
            continue;
        }
        recorder->gestures().dragSelection(boundary(index), boundary(index + 1));
        if (action == 1) {
            startRecording();
            // The verse stays as it is in the model, because replacing a whole verse keeps its
            // marker.
            model[index].hertz = 300 + 100 * below(12);
            speak(model[index].hertz, 1s);
            stopRecording();
            continue;
        }
        test::await(recorder->clipboard().cutSelection());
        // With five seconds and index 1, a b c d e becomes a c d e b.
        model.append(model.takeAt(index));
        recorder->playback().goToPosition(session().totalDuration());
        // The cut took the marker along, so the verse is marked anew. This has to come before the
        // paste, which leaves the cursor at the end of the pasted sound and not at its start.
        tapVerse(*model.last().verse);
        test::await(recorder->clipboard().pasteAtCursor());
    }
    send();

    ASSERT_EQ(host.sent.size(), 1);
    const auto sound = test::decodeAudioFile(host.sent[0].path);
    const auto& markers = host.sent[0].verseMarkers;
    ASSERT_EQ(markers.size(), model.size());
    for (qsizetype i = 0; i < model.size(); ++i) {
        const milliseconds start{markers[i].positionMs};
        const auto end =
            i + 1 < model.size() ? milliseconds{markers[i + 1].positionMs} : test::lengthOf(sound);
        EXPECT_EQ(markers[i].verseStart, model[i].verse);
        // Each length is measured from marker to marker, so small frame offsets do not add up over
        // the edits.
        EXPECT_NEAR((end - start).count(), 1000, 50);
        // Leaves out 50 ms at both edges, where the neighbouring tone may reach in.
        EXPECT_NEAR(test::pitchOf(test::part(sound, start + 50ms, end - 50ms)), model[i].hertz, 10);
    }
}

TEST_F(Recorder, PlaysFromWhereTheUserLeftOff) {
    open(storedTake());
    const auto startsAt = [this] {
        test::await(recorder->playback().play());
        return rig.devices().player()->position();
    };
    // With only 150 ms left, play() starts over from the beginning.
    recorder->playback().goToPosition(session().totalDuration() - 150ms);
    EXPECT_EQ(startsAt(), 0ms);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"recorder-panel"_s));
    rig.devices().player()->advanceTo(2800ms);
    test::await(recorder->playback().pause());
    EXPECT_EQ(timeline().cursor, 2800ms);
    EXPECT_EQ(startsAt(), 2800ms);

    recorder->playback().goToPreviousMarker();
    EXPECT_EQ(timeline().cursor, 2s);
    // From 2 s this goes back to verse 1 at 0, and the step forward returns to 2 s.
    recorder->playback().goToPreviousMarker();
    recorder->playback().goToNextMarker();
    EXPECT_EQ(startsAt(), 2s);
    rig.playback().coordinator().activate(u"reference"_s);
    EXPECT_TRUE(session().editor().isPlaybackPaused());
}

TEST_F(Recorder, VerseChipsVisitRemoveAndJoinMarkers) {
    open(storedTake());
    // The verse is marked already, so the tap only visits it: the cursor goes to 2 s and nothing
    // is changed.
    tapVerse(2);
    EXPECT_EQ(recorder->verses().removableChipVerse(), 2);
    recorder->gestures().tap(1s);
    EXPECT_FALSE(recorder->verses().removableChipVerse());
    EXPECT_FALSE(session().isDirty());

    // The range may be given last verse first. Verses 2 and 3 become one marker at the cursor,
    // 1000, and their own markers at 2000 and 4000 go.
    recorder->verses().startVerseRange(3);
    tapVerse(2);
    EXPECT_EQ(timeline().verseMarkers, VerseMarkers({{1, {}, 0}, {2, 3, 1000}}));
    // Dragged from 0 past the joined marker at 1000, verse 1 becomes the second in the list, which
    // is kept in order of position.
    recorder->gestures().dragVerseMarker(0, 1500);
    recorder->gestures().drop();
    EXPECT_EQ(versesOf(timeline().verseMarkers), QList<VerseAt>({{2, 1000}, {1, 1500}}));
    // Naming the last verse of the joined marker removes all of it.
    recorder->verses().removeChipMarker(3);
    send();

    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_FALSE(host.sent[0].audioChanged);
    EXPECT_EQ(versesOf(host.sent[0].verseMarkers), QList<VerseAt>({{1, 1500}}));
}

// Every change of the recorder, among them each of the steps of closing it, asks whether the
// take has unsaved changes: with thousands of term flags that may not read them all each time.
TEST_F(Recorder, ATakeOfThousandsOfFlagsTellsQuicklyWhetherItChanged) {
    RecorderOptions options = storedTake();
    for (int flag = 0; flag < 2500; ++flag) {
        options.initialTerms.marks.append(
            {.termId = u"grace"_s, .positionMs = 6000LL * flag / 2500, .sourceLabel = u"Grace"_s});
    }
    open(std::move(options));
    const test::ThreadClock took;
    for (int ask = 0; ask < 200; ++ask) {
        ASSERT_FALSE(session().isDirty());
    }
    EXPECT_LT(took.elapsed(), 100);

    // Deletes one flag, so that a quick answer that misses a real change would fail too.
    recorder->terms().handleTermChipTap(u"grace"_s);
    recorder->terms().removeSelectedTermMark();
    ASSERT_EQ(timeline().terms.marks.size(), 2499);
    EXPECT_TRUE(session().isDirty());
}

TEST_F(Recorder, AMarkerBeyondEitherEndOfTheTakeIsVisitedAtThatEnd) {
    auto options = storedTake();
    // Out of order on purpose, with one marker past the end at 6 s and one before the start.
    options.initialVerseMarkers = {{3, {}, 9000}, {2, {}, 2000}, {1, {}, -500}};
    open(options);
    for (const auto& [verse, cursor] : {std::pair{1, 0s}, {3, 6s}, {2, 2s}}) {
        tapVerse(verse);
        EXPECT_EQ(timeline().cursor, cursor) << verse;
        // The chip counts as visited although the cursor stopped at the end of the take and not at
        // the marker's own position.
        EXPECT_EQ(recorder->verses().removableChipVerse(), verse);
    }
}

TEST_F(Recorder, ReadsTheWaveformOfAStoredTakeOnlyWhenItLacksOne) {
    auto options = storedTake();
    open(options);
    EXPECT_TRUE(session().waveforms().isRefining());
    ASSERT_TRUE(test::waitUntil([this] { return !host.extractedWaveform.isEmpty(); }));

    options.initialWaveform = host.extractedWaveform;
    open(options);
    EXPECT_FALSE(session().waveforms().isRefining());
    EXPECT_NEAR(session().waveforms().flatAmplitudes().at(300), 0.75, 0.05);
}

TEST_F(Recorder, SendsTheWaveformAtTheLevelsThatTheMergeGaveTheTake) {
    // The merge evens out the loudness of what was newly recorded and leaves a stored take's own
    // audio as it was; a waveform read from the segments before it would show a quiet take quiet.
    const auto levelAt = [](const QList<double>& waveform, qint64 durationMs, qint64 atMs) {
        const auto index = [&](qint64 ms) { return waveform.size() * ms / durationMs; };
        // The mean over 200 ms to either side; the second argument is a length. With 200 values
        // for 2000 ms, a moment at 500 takes 40 values from index 30.
        const QList<double> around = waveform.mid(index(atMs - 200), index(400));
        return std::accumulate(around.begin(), around.end(), 0.0) /
               static_cast<double>(around.size());
    };
    struct Case {
        bool editsAStoredTake;
        // The moments to compare. Inserted at 1 s, the new 2 s lie between 1000 and 3000 of the
        // stored take, so 2000 falls in them and 500 and 4000 in the old sound.
        QList<qint64> heardAtMs;
    };
    for (const auto& [editsAStoredTake, heardAtMs] :
         {Case{false, {500, 1500}}, Case{true, {500, 2000, 4000}}}) {
        // Both cases share one host, and the size check below expects this case's take alone.
        host.sent.clear();
        open(editsAStoredTake ? storedTake() : test::threeVerseOptions());
        if (editsAStoredTake) {
            recorder->gestures().tap(1s);
        }
        startRecording();
        rig.devices().microphone()->speak(test::tone(440, 2s, -40));
        stopRecording();
        send();
        ASSERT_EQ(host.sent.size(), 1);
        const SentTake& sent = host.sent[0];
        ASSERT_TRUE(sent.waveformExtracted);
        // Reads the peaks anew from the sent file, which is what a listener gets, as the measure
        // for the waveform sent with it.
        const QList<double> heard = test::await(extractLegacyEncodedPeaksFromAudioFile(
            rig.recording().ffmpeg, sent.path, sent.durationMs, {}));
        for (const qint64 atMs : heardAtMs) {
            EXPECT_NEAR(levelAt(sent.waveform, sent.durationMs, atMs),
                        levelAt(heard, sent.durationMs, atMs), 0.03)
                << editsAStoredTake << " " << atMs;
        }
    }
}

TEST_F(Recorder, TermChipsMarkVisitAndInspect) {
    auto options = storedTake();
    options.initialTerms.denials = {{u"grace"_s}};
    open(options);
    TermMarking& terms = recorder->terms();
    terms.handleTermChipTap(u"grace"_s);
    ASSERT_EQ(host.openedTerms, QStringList{u"grace"_s});
    const auto live = host.liveAccess.liveSession;

    // The first tap opened the term without placing a mark. The marks come from this tap, at 1 s,
    // and from the long press at 3 s, after which the denial is gone.
    recorder->gestures().tap(1s);
    terms.handleTermChipTap(u"grace"_s);
    recorder->gestures().tap(3s);
    terms.handleTermLongPress(u"grace"_s);
    EXPECT_TRUE(timeline().terms.denials.isEmpty());
    // Repeated taps go round the marks: after 3000 comes 1000, then 3000 again, which is the one
    // removed below.
    for (const qint64 visited : {3000, 1000, 3000}) {
        terms.handleTermChipTap(u"grace"_s);
        EXPECT_EQ(terms.removableTermMark(), (TakeTermMark{u"grace"_s, visited, u"grace"_s}));
    }
    terms.removeSelectedTermMark();

    test::await(recorder->playback().play());
    rig.devices().player()->advanceTo(5s);
    test::drainEvents();
    host.catalogChoice = u"light"_s;
    test::await(terms.openTermCatalog());
    // Given without its label, the mark is still found by term and position. What remains is the
    // term chosen at the player's position, 5 s.
    host.liveAccess.onRemove({u"grace"_s, 1000});
    EXPECT_EQ(live->value()->termMarks, QList<TakeTermMark>({{u"light"_s, 5000, u"light"_s}}));
    EXPECT_EQ(live->value()->versePoints.size(), 3);

    recorder.reset();
    // The sheet may outlive the recorder: its session must turn empty, and a late removal must do
    // nothing.
    EXPECT_FALSE(live->value());
    host.liveAccess.onRemove({u"light"_s, 5000});
}

// A verse point names a last verse only for a marker of several verses, however the stored marker
// ends: the key term sheets label marks by it.
TEST_F(Recorder, PublishesALastVerseOnlyForAMarkerOfSeveral) {
    auto options = storedTake();
    // A last verse equal to the first, or lower than it, counts as none; only the marker of verses
    // 2 to 3 keeps its end.
    options.initialVerseMarkers = {{1, 1, 0}, {2, 3, 2000}, {3, 2, 4000}};
    open(options);
    recorder->terms().handleTermChipTap(u"grace"_s);
    const auto live = host.liveAccess.liveSession;
    ASSERT_TRUE(live && live->value());
    EXPECT_EQ(live->value()->versePoints,
              (QList<TermMarkVersePoint>{{0, 1, {}}, {2000, 2, 3}, {4000, 3, {}}}));
}

TEST_F(Recorder, ACutHasTheTakeToItselfButAnAutosaveWaitsForIt) {
    open(storedTake());
    recorder->gestures().hold(3s);
    // Started but not awaited, so the calls that follow meet a cut still under way.
    launch(recorder->clipboard().cutSelection());
    recorder->verses().removeChipMarker(1);
    EXPECT_EQ(notices, QList{Notice::takeBusy});
    send();
    EXPECT_TRUE(host.sent.isEmpty());

    // Unlike send(), this waits for the cut and delivers its result. Verse 1 is still marked,
    // since its removal was refused.
    test::await(recorder->delivery().autoSave());
    ASSERT_EQ(host.sent.size(), 1);
    expectVersesNear(host.sent[0].verseMarkers, {{1, 0}, {3, 2000}});
}

} // namespace
} // namespace orvel
