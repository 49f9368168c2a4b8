/*
 * Exercises the rescue of unsaved recordings from the moment a session is noted on disk until it
 * is offered, merged or thrown away. Most tests make real audio or bare session folders, write a
 * marker that names them, then disturb files, tools, paths or worker threads before asking the
 * service what it still offers. The editor, the service and the profile folders work on the same
 * disk state, so the order of calls in a test is part of what it checks. Refusals are checked by
 * what remains on disk as well as by what is returned, since a wrong answer here costs someone a
 * recording.
 */
#include "services/recording/recovery_fixture.h"

#include "services/recording/audio_probe.h"
#include "support/busy_pool.h"
#include "support/manual_clock.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/stored_path.h"

#include <QDir>

#include <functional>

#include <sys/stat.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

TEST_F(Recovery, TheMarkerKeepsTheTakeAndItsCallsKeepTheirOrder) {
    record(tone(500, 500ms));
    PendingTake take = openSession();
    take.verseMarkers = {{.verseStart = 1, .positionMs = 100}};
    // Calling emplace without arguments leaves a value that is present but empty. The comparison
    // below therefore also fails if a round trip through the marker turns an empty value into an
    // absent one.
    take.termDenials.emplace();
    take.editAudioBaseline = {u"seg_1:0:0"_s};
    await(service.persistOpenSession(take));
    EXPECT_EQ(await(service.loadRecoverable(never)), take);

    // Only the temporary name is left now, as after a write that stopped just before its final
    // rename. The session must still be found through it.
    QFile::rename(markerPath, markerPath + u".tmp"_s);
    EXPECT_EQ(await(service.markedSessionDirectory()), take.sessionDirectory);

    // Three calls are started without waiting in between. If the first write landed after the
    // clear, the marker would still name the session. The last take has no pericopeId, and writing
    // it must not leave a marked session either.
    launch(service.persistOpenSession(take));
    launch(service.clearMarker());
    take.pericopeId.clear();
    launch(service.persistOpenSession(take));
    EXPECT_EQ(await(service.markedSessionDirectory()), std::nullopt);
}

TEST_F(Recovery, AFolderInTheMarkersPlaceLeavesTheTakeWrittenBesideIt) {
    record(tone(500, 500ms));
    const PendingTake take = openSession();
    // A directory at the marker's path lets the take be written to its temporary name but not
    // moved into place. The write has to report the failure, yet what it wrote must stay usable.
    ASSERT_TRUE(QDir().mkpath(markerPath));
    EXPECT_THROW(await(service.persistOpenSession(take)), FileError);

    EXPECT_EQ(await(service.markedSessionDirectory()), take.sessionDirectory);
    EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(never, false)), 0);
    const auto offered = await(service.loadRecoverable(never));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->sessionDirectory, take.sessionDirectory);
    // Clearing has to remove the copy beside the marker too. Otherwise the same take would be
    // offered again on the next load.
    await(service.clearMarker());
    EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
}

TEST_F(Recovery, AMarkerThatCannotBeReadKeepsEveryFolderUntilATakeIsWrittenOverIt) {
    record(tone(500, 500ms));
    const PendingTake take = openSession();
    // One byte over the limit is the smallest size that must be refused. The file has no
    // meaningful content, so its size is what this case turns on.
    const auto oversized = [this] {
        QFile file(markerPath);
        return file.open(QIODevice::WriteOnly) && file.resize(SessionMarker::maxBytes + 1);
    };
    const auto pipe = [this] { return ::mkfifo(QFile::encodeName(markerPath), 0600) == 0; };
    // Two lambdas have two unrelated types, so both are wrapped in std::function to share one
    // list.
    for (const auto& make : {std::function<bool()>(oversized), std::function<bool()>(pipe)}) {
        // In the second round the marker written at the end of the first still lies here, and
        // mkfifo fails on a path that exists.
        QFile::remove(markerPath);
        ASSERT_TRUE(make());
        // With the clock moved on, the folder is not kept merely for being new. It must survive
        // because an unreadable marker might be naming it.
        clock.advance(90min);
        EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(never, false)), 0);
        EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
        EXPECT_TRUE(QFileInfo::exists(take.sessionDirectory));

        // Writing has to replace whatever occupies the path, without reading it first: opening the
        // pipe would block. After this the take is offered again in full.
        await(service.persistOpenSession(take));
        EXPECT_EQ(await(service.loadRecoverable(never)), take);
    }
}

// Opening a pipe to read waits for a writer that never comes: a marker that names one as a segment
// must not hold the window.
TEST_F(Recovery, ASegmentThatIsNoFileIsNeverOpened) {
    record(tone(500, 500ms));
    PendingTake take = openSession();
    ASSERT_FALSE(take.segments.isEmpty());
    // The pipe takes the exact path of a recorded segment, so the marker looks ordinary and only
    // the kind of file has changed.
    const QString pipe = take.segments.first().filePath;
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe), 0600), 0);
    await(service.persistOpenSession(take));
    const auto offered = await(service.loadRecoverable(never));
    // Two outcomes are accepted: no offer, or an offer without the pipe. If the service opened the
    // pipe, the load above would not return at all.
    EXPECT_TRUE(!offered || std::ranges::none_of(offered->segments, [&](const AudioSegment& kept) {
        return kept.filePath == pipe;
    }));
}

TEST_F(Recovery, TheMarkerIsWrittenWhileOtherWorkFillsThePool) {
    // Hashing, archives and scans queue on the pool; a recording's change must not wait for them.
    const test::BusyPool busy;
    // The write is only started here, and the marker file is then polled for. A write that queued
    // behind the busy pool would show up as a failed expectation instead of holding the test at an
    // await.
    launch(service.persistOpenSession(takeIn(session(u"translations_1"_s))));
    EXPECT_TRUE(waitUntil([this] { return hasMarker(); }));
}

// Nor for the copies of long takes that someone waits for, which hold the prompt workers for
// seconds, nor for a backup or an export.
TEST_F(Recovery, TheNotesOfASessionAreWrittenWhileOtherWorkFillsEveryLane) {
    const QString folder = session(u"translations_1"_s);
    const test::BusyPool pool;
    const test::BusyPromptWork copies;
    const test::BusyLongWork longWork;
    // Unless both lanes are really occupied, the writes below would succeed without proving
    // anything.
    ASSERT_TRUE(copies.isFilled() && longWork.isFilled());
    await(service.persistOpenSession(takeIn(folder)));
    EXPECT_TRUE(hasMarker());
    await(service.persistPendingDiscard(takeIn(folder)));
    EXPECT_TRUE(QFile::exists(profile.supportPath(u"pending_discard.json"_s)));
    await(service.clearMarker());
    await(service.clearPendingDiscard());
    EXPECT_FALSE(hasMarker());
}

// A take of hours may hold a million markers, which are moved along beside the pool that painting
// waits for, and behind no long work: the one who chose to recover it waits.
TEST_F(Recovery, AnUnsavedTakeIsFoundAndRecoveredWhileOtherWorkFillsTheWorkers) {
    record(tone(400, 1s));
    PendingTake take = openSession();
    take.verseMarkers = {{.verseStart = 1, .positionMs = 200}};
    await(service.persistOpenSession(take));
    // The flag is set inside the coroutine once the load has finished, and the second lambda lets
    // the helper see that while the pool is busy. Both lambdas capture locals by reference. That
    // holds because they live until the whole statement ends, and the result is awaited within it.
    bool found = false;
    const auto offered = awaitBesideBusyPool<std::optional<PendingTake>>(
        [&]() -> QCoro::Task<std::optional<PendingTake>> {
            auto waiting = co_await service.loadRecoverable(never);
            found = true;
            co_return waiting;
        },
        [&] { return found; });
    ASSERT_TRUE(offered);
    // QList::value gives a default marker when the list is empty, so lost markers fail the
    // comparison with 200 instead of reading out of range.
    EXPECT_EQ(offered->verseMarkers.value(0).positionMs, 200);

    const BusyLongWork longWork;
    ASSERT_TRUE(longWork.isFilled());
    const auto recovered = await(service.recover(*offered));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->verseMarkers.value(0).positionMs, 200);
}

TEST_F(Recovery, TheNewestTakeOfATurnIsWrittenOnceTheTurnEndsAndADroppedOneNever) {
    const QString folder = session(u"translations_1"_s);
    PendingTake first = takeIn(folder);
    first.pericopeId = u"first"_s;
    PendingTake second = takeIn(folder);
    second.pericopeId = u"second"_s;
    // The holder is shared between the test and the pending write, so a take given later can still
    // replace the one that the write was started for.
    const auto newest = std::make_shared<SessionMarker::Newest>();

    // A true result means that a write has to be started, false that one already waits and will
    // pick up the newer take. Here first gives true and starts the write, second gives false, and
    // once the turn ends the marker holds second.
    EXPECT_TRUE(newest->give(first));
    auto written = service.persistNewestSession(newest);
    EXPECT_FALSE(newest->give(second));
    newest->endTurn();
    EXPECT_EQ(await(std::move(written)), SessionMarker::Place::marker);
    const auto marked = [this] { return tryReadFile(markerPath).value_or(""); };
    EXPECT_TRUE(marked().contains(R"("pericopeId":"second")"));

    // With the earlier write done, giving a take asks for a new write again. Dropping it before
    // the turn ends must let the task finish without touching the marker, which therefore still
    // says second.
    EXPECT_TRUE(newest->give(first));
    written = service.persistNewestSession(newest);
    newest->drop();
    await(std::move(written));
    EXPECT_TRUE(marked().contains(R"("pericopeId":"second")"));
}

TEST_F(Recovery, ASessionWritesTheMarkerUnlessThatNamesAnotherSession) {
    using Place = SessionMarker::Place;
    const QString first = session(u"translations_1"_s);
    const QString second = session(u"translations_2"_s);
    const QString waiting = QDir(second).filePath(u"pending_take.json"_s);
    // The second argument is the place the session has held so far, the result the place it holds
    // now. The first session finds the marker free and takes it. The second finds it naming
    // another session, so its note goes into its own folder.
    EXPECT_EQ(await(service.persistSession(takeIn(first), Place::none)), Place::marker);
    EXPECT_EQ(await(service.persistSession(takeIn(second), Place::none)), Place::waiting);
    EXPECT_EQ(await(service.markedSessionDirectory()), first);
    EXPECT_TRUE(QFile::exists(waiting));

    // A session that waits goes on waiting in its own folder, even once the marker is free.
    await(service.clearMarker());
    // The earlier note is removed so that finding the file again below proves that a new one was
    // written.
    QFile::remove(waiting);
    EXPECT_EQ(await(service.persistSession(takeIn(second), Place::waiting)), Place::waiting);
    EXPECT_TRUE(QFile::exists(waiting));
    EXPECT_FALSE(hasMarker());
    // The marker was cleared above, so this has to write it afresh, and the session keeps the
    // place it had.
    EXPECT_EQ(await(service.persistSession(takeIn(first), Place::marker)), Place::marker);
    EXPECT_EQ(await(service.markedSessionDirectory()), first);
}

TEST_F(Recovery, DropsOnlyWhatIsGoneAndMovesTheMarkersAlong) {
    for (const double hertz : {400, 600, 800, 1000}) {
        record(tone(hertz, 1s));
    }
    PendingTake take = openSession();
    // The four takes cover 0 to 4000 ms in steps of 1000. The second marker, at 3200, lies 200 ms
    // into the fourth take.
    take.verseMarkers = {{.verseStart = 1, .positionMs = 200},
                         {.verseStart = 4, .positionMs = 3200}};
    await(service.persistOpenSession(take));
    // One segment disappears and another stays but cannot be decoded, so a check that files exist
    // would not be enough. Losing both moves the fourth take from 3000 to 1000 ms, and its marker
    // from 3200 to 1200. The marker in the first take has nothing lost before it and stays at 200.
    QFile::remove(take.segments[1].filePath);
    makeFile(take.segments[2].filePath, "garbage");

    const auto recovered =
        await(service.recover(await(service.loadRecoverable(never)).value())).value();
    EXPECT_EQ(recovered.durationMs, 2000);
    EXPECT_EQ(recovered.verseMarkers[0].positionMs, 200);
    EXPECT_EQ(recovered.verseMarkers[1].positionMs, 1200);
    EXPECT_EQ(recovered.termMarks, std::nullopt);
    // The second half must be the 1000 Hz take. This ties the shifted marker to the sound it
    // belongs to, not just to a plausible number.
    EXPECT_NEAR(pitchOf(part(decodeAudioFile(recovered.path), 1s, 2s)), 1000, 5);
    // Recovering a take does not clear its marker, so the take can still be found if it goes no
    // further than this.
    EXPECT_TRUE(hasMarker());
}

TEST_F(Recovery, NothingIsGivenUpWhileFfmpegIsBroken) {
    record(tone(500, 1s));
    const PendingTake take = openSession();
    await(service.persistOpenSession(take));
    // With a broken ffmpeg, no segment can be told to be good or bad. That must not count as a
    // loss: the take is offered unchanged, recovery returns nothing, and the marker stays for a
    // later attempt.
    setFfmpeg(brokenInstallation);
    EXPECT_EQ(await(service.loadRecoverable(never)), take);
    EXPECT_FALSE(await(service.recover(take)));
    EXPECT_TRUE(hasMarker());

    setFfmpeg({});
    // Now the tool works and the only segment is garbage, so nothing can be rescued. Loading then
    // removes both the marker and the session folder.
    makeFile(take.segments[0].filePath, "garbage");
    EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
    EXPECT_FALSE(hasMarker());
    EXPECT_TRUE(sessions().isEmpty());

    // This marker can be read but breaks off in the middle of its JSON. It names no session, so it
    // is removed and does not come up on each later load.
    makeFile(markerPath, "{\"sessionDirectory\":");
    EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
    EXPECT_FALSE(hasMarker());
}

TEST_F(Recovery, ARecordingKilledBeforeItsFirstFragmentGivesUpOnlyThatRecording) {
    record(tone(500, 1s));
    await(editor->startRecording());
    speak(tone(700, 100ms));
    const QString live = editor->recordingFilePath().value();
    // The file is begun at the first sound, and its first fragment is written only once it is full.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(live).size() > 0; }));
    // These bytes are what a process killed at this moment would leave. The check for moof, the
    // box that opens a fragment in a fragmented MP4, makes sure the snapshot was taken before any
    // audio was written out.
    const QByteArray begun = tryReadFile(live).value();
    ASSERT_FALSE(begun.contains("moof"));
    PendingTake take = openSession();
    // The live file keeps growing and is completed by the pause below, so the frozen bytes go into
    // a file of their own and the last segment is pointed at it.
    take.segments.last().filePath =
        makeFile(QDir(take.sessionDirectory).filePath(u"killed.m4a"_s), begun);
    await(editor->pauseRecording());

    await(service.persistOpenSession(take));
    const auto offered = await(service.loadRecoverable(never)).value();
    // Only the first recording is left in the offer, and merging it gives its 1000 ms. The broken
    // one adds no length and does not spoil the rest.
    EXPECT_EQ(offered.segments, take.segments.first(1));
    EXPECT_NEAR(await(service.recover(offered)).value().durationMs, 1000, 25);

    // With nothing else recorded, there is nothing to offer.
    take.segments = take.segments.last(1);
    await(service.persistOpenSession(take));
    EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
    EXPECT_FALSE(hasMarker());
    // What the recovery above merged was never stored, and only a user may let it go.
    EXPECT_TRUE(QFileInfo::exists(QDir(take.sessionDirectory).filePath(u"final_output.m4a"_s)));
}

TEST_F(Recovery, ASessionDiscardedWhileRecordingComesBackWhole) {
    await(editor->startRecording());
    speak(tone(500, 2s));
    const PendingTake take = openSession();
    // The editor is replaced while it is still recording. The take was captured just before, so it
    // already lists the segment whose file is being finished.
    reopenEditor();
    // The mfra box comes at the end of a fragmented MP4, so its presence shows that the file was
    // completed. Restoring earlier could read a shorter recording.
    ASSERT_TRUE(waitUntil(
        [&] { return tryReadFile(take.segments[0].filePath).value_or("").contains("mfra"); }));

    await(editor->restoreSession(take.segments, take.sessionDirectory));
    EXPECT_NEAR(wholeMilliseconds(editor->totalDuration()), 2000, 25);
    record(tone(900, 1s));
    // The new editor must go on counting from the restored segment. Starting again at seg_1 would
    // give two segments the same id.
    EXPECT_EQ(editor->segments().last().id, u"seg_2"_s);
    EXPECT_NEAR(pitchOf(part(send(), 0s, 2s)), 500, 5);
}

TEST_F(Recovery, NoMarkerCanDeleteAFolderOfSomeoneElse) {
    const QString foreign = makeFile(profile.outsidePath(u"recordings/mine/a.m4a"_s));
    const PendingTake take = takeIn(QFileInfo(foreign).path());
    await(service.discard(take, never));
    // A pending discard is carried out by the launch maintenance, so this pair tests the delayed
    // deletion where the call before tests the direct one.
    await(service.persistPendingDiscard(take));
    await(service.runRecordingSessionMaintenanceOnLaunch(never, false));
    // As text this path starts inside a session folder, but it resolves to the folder that holds
    // the sessions. Deleting it would take edit_1 as well, which the count of one below rules out.
    await(deleteUnsavedSessionDirectory(never, std::nullopt, session(u"edit_1"_s) + u"/.."_s));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_EQ(sessions().size(), 1);
}

TEST_F(Recovery, AMovedProfileKeepsItsUnsavedTakes) {
    record(tone(500, 1s));
    await(service.persistOpenSession(openSession()));
    // A fresh editor gives the next recording a session folder of its own, so one take can hold
    // the marker while the other waits in its folder.
    reopenEditor();
    record(tone(700, 2s));
    const PendingTake waiting = openSession();
    await(service.persistWaitingSession(waiting));
    reopenEditor();
    // Copied to another home as a whole, times and all, and opened there more than an hour later.
    const QString moved = profile.outsidePath(u"moved"_s);
    // The notes were written with paths under the old folder, which no longer exists. The service
    // opened on the new place has to find the same sessions there and not treat them as lost.
    ASSERT_TRUE(QDir().rename(profile.supportPath(), moved));
    clock.advance(90min);
    const PendingTakeRecoveryService there(moved, rig.recording().ffmpeg, clock);

    EXPECT_EQ(await(there.runRecordingSessionMaintenanceOnLaunch(never, false)), 0);
    const auto offered = await(there.loadRecoverable(never)).value();
    EXPECT_TRUE(isInsideFolder(offered.sessionDirectory, moved));
    EXPECT_NEAR(await(there.recover(offered)).value().durationMs, 1000, 25);
    // Discarding the first take gives up its folder and its claim on the marker, which lets the
    // waiting one be offered below.
    await(there.discard(offered, never));
    EXPECT_FALSE(QFileInfo::exists(offered.sessionDirectory));

    // The session that waited behind it comes next, from its place here.
    EXPECT_EQ(await(there.runRecordingSessionMaintenanceOnLaunch(never, false)), 0);
    const auto next = await(there.loadRecoverable(never)).value();
    // The parent folders differ after the move, so only the names are compared. The next check
    // makes sure that the path points into the new place.
    EXPECT_EQ(QFileInfo(next.sessionDirectory).fileName(),
              QFileInfo(waiting.sessionDirectory).fileName());
    EXPECT_TRUE(isInsideFolder(next.sessionDirectory, moved));
    EXPECT_NEAR(await(there.recover(next)).value().durationMs, 2000, 25);
}

TEST_F(Recovery, ASessionWhoseProfileIsAwayRecordsAndNotesNothingInItsPlace) {
    record(tone(500, 1s));
    await(service.persistOpenSession(openSession()));
    const QString home = profile.folders().profileDirectory();
    const QString away = profile.outsidePath(u"away"_s);
    // QDir::rename does not create missing parents, so the outside folder is made first.
    ASSERT_TRUE(QDir().mkpath(profile.outsidePath({})) && QDir().rename(home, away));

    // With the profile gone, both ways to record and both ways to note a session must fail.
    // Creating missing folders on the way would start an empty profile where the real one is about
    // to come back.
    EXPECT_THROW(await(editor->startRecording()), RecordingException);
    EXPECT_THROW(await(editor->startInsertRecordingAtPosition(500ms)), RecordingException);
    EXPECT_THROW(await(service.persistOpenSession(openSession())), FileError);
    EXPECT_THROW(await(service.persistWaitingSession(openSession())), FileError);
    EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";

    // Back in its place, the session goes on where it was.
    ASSERT_TRUE(QDir().rename(away, home));
    record(tone(700, 1s));
    await(service.persistOpenSession(openSession()));
    // The same editor is used throughout. Its first second must still be the 500 Hz take from
    // before the absence, followed by the 700 Hz one recorded after it.
    const Sound take = send();
    EXPECT_NEAR(pitchOf(part(take, 0s, 1s)), 500, 5);
    EXPECT_NEAR(pitchOf(part(take, 1s, 2s)), 700, 5);
}

TEST_F(Recovery, AMarkerWithNothingLeftTakesOnlyTheFolderThatItMeant) {
    // Of another home, and naming a folder that shares only its name with a session here.
    const QString elsewhere = profile.outsidePath(u"recordings/edit_7"_s);
    // The folder named here is not created, while one called edit_7 exists in this profile.
    // Looking sessions up by name alone would lead to that folder, whose segment_9.m4a the marker
    // does not list.
    PendingTake foreign = takeIn(elsewhere);
    foreign.segments[0].filePath = elsewhere + u"/segment_1.m4a"_s;
    const QString sameName = session(u"edit_7"_s, {u"segment_9.m4a"_s});
    // A finished take whose record is gone.
    const QString finished = session(u"translations_done"_s, {u"final_output.m4a"_s});

    for (const auto& [marker, kept] :
         {std::pair{foreign, sameName}, {takeIn(finished), finished}}) {
        await(service.persistOpenSession(marker));
        EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(never, false)), 0);
        EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
        EXPECT_FALSE(hasMarker());
        // Each kept folder began with one file. The marker goes away in both rounds, but that file
        // has to stay.
        EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 1) << kept.toStdString();
    }
}

TEST_F(Recovery, TheUnsavedTakeOfAnotherProfileIsNotOfferedHere) {
    record(tone(500, 1s));
    PendingTake take = openSession();
    reopenEditor();
    // Its session lies where another profile keeps its own, and this one has none of that name.
    const QString elsewhere =
        profile.outsidePath(u"recordings/"_s) + QFileInfo(take.sessionDirectory).fileName();
    ASSERT_TRUE(QDir().mkpath(profile.outsidePath(u"recordings"_s)));
    ASSERT_TRUE(QDir().rename(take.sessionDirectory, elsewhere));
    // The listed paths follow the move, so the marker describes files that really exist. The take
    // is refused for where it lies and not because anything is missing.
    for (auto& segment : take.segments) {
        segment.filePath.replace(take.sessionDirectory, elsewhere);
    }
    take.sessionDirectory = elsewhere;
    const QStringList files = QDir(elsewhere).entryList(QDir::Files);
    await(service.persistOpenSession(take));

    EXPECT_EQ(await(service.loadRecoverable(never)), std::nullopt);
    EXPECT_FALSE(hasMarker());
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), files);
}

TEST_F(Recovery, AHostileProfileLosesNothingThatIsKeptOrLiesElsewhere) {
    const QString victim =
        writeAudioFile(profile.outsidePath(u"victim/segment_1.m4a"_s), tone(500, 1s));
    // The link sits among the sessions and looks like one of them, but leads to a folder outside
    // the profile.
    const QString linked = profile.supportPath(u"recordings/edit_linked"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
    ASSERT_TRUE(QFile::link(QFileInfo(victim).path(), linked));
    const QString theirs =
        writeAudioFile(profile.outsidePath(u"recordings/edit_7/segment_1.m4a"_s), tone(500, 1s));
    const QString saved =
        QFileInfo(
            writeAudioFile(profile.supportPath(u"recordings/translations_saved/final_output.m4a"_s),
                           tone(500, 1s)))
            .path();
    const QString finished = session(u"translations_finished"_s, {u"final_output.m4a"_s});
    // Both the folder and everything in it count as referenced, because the code under test may
    // ask about either.
    const auto isReferenced = [&](const QString& path) {
        return isSamePath(path, saved) || isInsideFolder(path, saved);
    };
    const auto listing = [](const QString& file) {
        return PendingTake{.sessionDirectory = QFileInfo(file).path(),
                           .segments = {{.id = u"seg_1"_s, .filePath = file, .duration = 1s}},
                           .pericopeId = u"passage"_s};
    };
    // The path begins with the saved folder and then climbs out through a relative path to the
    // foreign session. A comparison of prefixes would take it for a place inside the saved take.
    PendingTake escaping = listing(theirs);
    escaping.sessionDirectory =
        saved + u"/"_s + QDir(saved).relativeFilePath(QFileInfo(theirs).path());
    clock.advance(90min);

    for (const PendingTake& marker :
         {listing(linked + u"/segment_1.m4a"_s), listing(theirs), escaping,
          listing(saved + u"/final_output.m4a"_s), listing(finished + u"/segment_1.m4a"_s)}) {
        await(service.persistOpenSession(marker));
        await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false));
        // An offer is optional here, but if there is one it may only be for the saved folder. Even
        // a discard must then leave its stored file, as the predicate still refers to it.
        if (const auto offered = await(service.loadRecoverable(isReferenced))) {
            EXPECT_EQ(offered->sessionDirectory, saved);
            await(service.discard(*offered, isReferenced));
        }
        // The four files are checked after each marker, so a loss is reported with the marker that
        // caused it.
        for (const QString& kept :
             {victim, theirs, saved + u"/final_output.m4a"_s, finished + u"/final_output.m4a"_s}) {
            EXPECT_TRUE(QFileInfo::exists(kept))
                << kept.toStdString() << " after " << marker.sessionDirectory.toStdString();
        }
    }
}

// A stored take's marker, hand-made to list a file that a link in its folder leads to.
TEST_F(Recovery, TheTidyUpOfAStoredTakeDeletesNothingThroughALinkInItsFolder) {
    const QString victim = writeAudioFile(profile.outsidePath(u"victim/take.m4a"_s), tone(500, 1s));
    const QString saved = session(u"translations_saved"_s, {u"final_output.m4a"_s});
    ASSERT_TRUE(QFile::link(QFileInfo(victim).path(), saved + u"/elsewhere"_s));
    await(service.persistOpenSession({.sessionDirectory = saved,
                                      .segments = {{.id = u"seg_1"_s,
                                                    .filePath = saved + u"/elsewhere/take.m4a"_s,
                                                    .duration = 1s}},
                                      .pericopeId = u"passage"_s}));
    // Only the folder itself is reported as referenced, which makes this a stored take. Loading
    // must then offer nothing and clear the marker, without following the listed segment through
    // the link to the file outside.
    const auto isReferenced = [&](const QString& path) { return isSamePath(path, saved); };
    const QObject owner;
    EXPECT_EQ(await(loadUnsavedTake(&owner, service, isReferenced,
                                    [](const PendingTake&) { return true; })),
              std::nullopt);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_FALSE(hasMarker());
}

TEST_F(Recovery, ARecoveryWritesNothingThroughALinkInItsFolder) {
    const QString folder = session(u"edit_1"_s, {});
    const QString segment = writeAudioFile(folder + u"/segment_1.m4a"_s, tone(500, 2s));
    // An edit of a saved take that was left as it was is copied, any other take is encoded.
    const AudioSegment untouched{.id = u"seg_1"_s,
                                 .filePath = segment,
                                 .duration = 2s,
                                 .savedRanges = {TimeRange{.end = 2s}}};
    const AudioSegment recorded{.id = u"seg_1"_s, .filePath = segment, .duration = 2s};

    // The two segments share one file and differ in savedRanges: one covers the whole 0 to 2 s,
    // the other has none. Each round thus goes through a different way of writing the output, and
    // both have to hold. The count also gives each round its own victim file, victim_1 and
    // victim_0.
    for (const AudioSegment& only : {untouched, recorded}) {
        const QString victim = writeAudioFile(
            profile.outsidePath(u"victim_%1.m4a"_s.arg(only.savedRanges.size())), tone(300, 1s));
        const QByteArray victimBytes = readFile(victim);
        const QString output = folder + u"/final_output.m4a"_s;
        // The first round leaves a real output file here, and a link cannot be created over an
        // existing one.
        QFile::remove(output);
        ASSERT_TRUE(QFile::link(victim, output));
        await(service.persistOpenSession(
            {.sessionDirectory = folder, .segments = {only}, .pericopeId = u"passage"_s}));

        const auto recovered =
            await(service.recover(await(service.loadRecoverable(never)).value())).value();
        EXPECT_TRUE(readFile(victim) == victimBytes) << victim.toStdString();
        EXPECT_FALSE(QFileInfo(recovered.path).isSymLink());
        // The victim lasts 1 s and the take 2 s, so the length also shows that the result is the
        // take and not the linked file.
        EXPECT_NEAR(recovered.durationMs, 2000, 25);
    }
}

TEST_F(Recovery, AMarkerIsWrittenOverNoLinkThatLiesInItsWay) {
    const QString waitingIn = session(u"translations_2"_s);
    // The order matters. The first session takes the free marker, which sends the second one to
    // its own folder, so both places are written in one test.
    const std::pair<QString, QString> markers[] = {
        {markerPath, session(u"translations_1"_s)},
        {waitingIn + u"/pending_take.json"_s, waitingIn}};
    for (const auto& [marker, folder] : markers) {
        const QString victim = makeFile(profile.outsidePath(u"victim"_s), "kept");
        // The link lies at the temporary name that a write goes through. Opening it for writing
        // would follow it and overwrite the victim's content.
        ASSERT_TRUE(QFile::link(victim, marker + u".tmp"_s));
        await(service.persistSession(takeIn(folder), SessionMarker::Place::none));
        EXPECT_EQ(readFile(victim), "kept") << marker.toStdString();
        EXPECT_TRUE(QFileInfo(marker).isFile());
        QFile::remove(victim);
    }
}

TEST_F(Recovery, SavingReleasesOnlyWhatNothingNeeds) {
    const QString folder =
        session(u"edit_2"_s, {u"final_output.m4a"_s, u"segment_1.m4a"_s, u"shared.m4a"_s});
    const QString saved = folder + u"/final_output.m4a"_s;
    // Here the predicate does not refer even to the saved file, and nothing at all is released. In
    // the next call it refers to everything except segment_1.m4a, so only that file goes.
    await(retainSavedSessionFile(never, saved, folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    await(retainSavedSessionFile([](const QString& path) { return !path.contains("segment"_L1); },
                                 saved, folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{u"final_output.m4a"_s, u"shared.m4a"_s}));

    const QString older = session(u"edit_1"_s, {u"final_output.m4a"_s});
    const QString superseded = older + u"/final_output.m4a"_s;
    // Each of these four calls has one reason to delete nothing: the folder is named again in
    // another spelling, everything is referenced, the superseded file is the saved one, or the
    // unsaved session holds a finished output. The last call below has none of these, and the
    // older session goes.
    await(deleteSupersededSession(never, saved, older + u"/."_s, superseded));
    await(deleteSupersededSession([](const QString&) { return true; }, saved, std::nullopt,
                                  superseded));
    await(deleteSupersededSession(never, saved, std::nullopt, saved));
    await(deleteUnsavedSessionDirectory(never, std::nullopt, older));
    EXPECT_EQ(sessions().size(), 2);
    await(deleteSupersededSession(never, saved, std::nullopt, superseded));
    EXPECT_EQ(sessions(), QStringList{u"edit_2"_s});
}

// Hand-made, with times beyond any session: a sum or a conversion of them would overflow.
TEST_F(Recovery, AMarkerWithTimesBeyondAnySessionIsNeitherOfferedNorMisread) {
    const QString folder = session(u"translations_1"_s, {});
    const QString segment = writeAudioFile(folder + u"/segment_1.m4a"_s, tone(500, 2s));
    // The JSON is built by hand so that any number can be put in. Segment times are in
    // microseconds, where 2000000 stands for the 2 s recorded above, while positions are in
    // milliseconds.
    const auto marker = [&](const QByteArray& times, const QByteArray& position) {
        return R"({"sessionDirectory": ")" + folder.toUtf8() + R"(", "pericopeId": "passage",
            "verseMarkers": [{"verseStart": 1, "positionMs": 0},
                             {"verseStart": 2, "positionMs": )" +
               position + R"(}],
            "termMarks": [{"termId": "grace", "positionMs": )" +
               position + R"(}],
            "segments": [{"id": "seg_1", "filePath": ")" +
               segment.toUtf8() + R"(", )" + times + "}]}";
    };
    // 9223372036854775807 is the largest signed 64-bit value. Subtracting the negative trimStart
    // from it, or adding the duration to it as a start, would overflow, and 1e30 does not fit the
    // type at all. The small trimStart of -5 shows that a negative value is refused without any
    // overflow.
    for (const QByteArray times :
         {R"("duration": 9223372036854775807, "trimStart": -9223372036854775807)",
          R"("duration": 2000000, "trimStart": -5)", R"("duration": 1e30)",
          R"("duration": 2000000, "start": 9223372036854775807)"}) {
        writeFileDurably(markerPath, marker(times, "1000"));
        EXPECT_FALSE(await(service.loadRecoverable(never))) << times.toStdString();
        EXPECT_FALSE(hasMarker()) << times.toStdString();
    }

    // The segment is valid this time and only the positions are extreme. That is no reason to lose
    // the take: both marks are pulled back to its end, at about 2000 ms.
    writeFileDurably(markerPath, marker(R"("duration": 2000000)", "9223372036854775807"));
    const auto recovered =
        await(service.recover(await(service.loadRecoverable(never)).value())).value();
    EXPECT_NEAR(recovered.durationMs, 2000, 25);
    EXPECT_EQ(recovered.verseMarkers.value(1).positionMs, recovered.durationMs);
    EXPECT_EQ(recovered.termMarks.value().value(0).positionMs, recovered.durationMs);
}

} // namespace
} // namespace orvel
