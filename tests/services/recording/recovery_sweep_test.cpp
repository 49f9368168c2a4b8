#include "services/recording/recovery_fixture.h"

#include "support/manual_clock.h"
#include "utils/files.h"

#include <QDir>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

// What the start sweeps of the recording sessions that earlier runs left, and what it leaves.

TEST_F(Recovery, TheLaunchSweepTakesOnlyAbandonedSessions) {
    session(u"edit_abandoned"_s);
    session(u"translations_abandoned"_s);
    session(u"translations_finished"_s, {u"final_output.m4a"_s});
    session(u"imports"_s);
    const QString referenced = session(u"edit_referenced"_s);
    const auto isReferenced = [&](const QString& folder) { return folder == referenced; };
    await(service.persistOpenSession(takeIn(session(u"translations_marked"_s))));
    await(service.persistPendingDiscard(takeIn(session(u"translations_discarded"_s))));

    EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, true)), 0);
    EXPECT_EQ(sessions().size(), 7);
    EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false)), 0);
    EXPECT_EQ(sessions().size(), 6);
    EXPECT_FALSE(QFile::exists(profile.supportPath(u"pending_discard.json"_s)));

    clock.advance(90min);
    EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false)), 2);
    EXPECT_EQ(sessions(), (QStringList{u"edit_referenced"_s, u"imports"_s,
                                       u"translations_finished"_s, u"translations_marked"_s}));
}

// As a kill in the tidy-up after a save leaves it: the folder of the audio that the save replaced,
// final output and all, named by the note written before the save committed.
TEST_F(Recovery, TheLaunchSweepFinishesTheTidyUpOfASaveThatAKillCutShort) {
    const QString replaced = session(u"translations_replaced"_s, {u"final_output.m4a"_s});
    const QString stillNamed = session(u"translations_named"_s, {u"final_output.m4a"_s});
    const QString outside = makeFile(profile.outsidePath(u"translations_1/final_output.m4a"_s));
    const auto isReferenced = [&](const QString& folder) { return folder == stillNamed; };
    const QString note = profile.supportPath(u"pending_superseded"_s);
    for (const QString& folder : {replaced, stillNamed, QFileInfo(outside).path()}) {
        await(service.persistSupersededSession(folder));
        EXPECT_TRUE(QFile::exists(note));
        await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, true));
        EXPECT_TRUE(QFile::exists(note)) << "nothing is tidied while the stores are unread";
        await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false));
        EXPECT_FALSE(QFile::exists(note));
    }
    // Hand-made notes: one that climbs out of the recordings, one of bytes that name nothing, a
    // link to a folder elsewhere, and a session whose unsaved take waits its turn.
    const QString climbing = profile.supportPath(u"recordings/../translations_9"_s);
    const QString aside = makeFile(profile.supportPath(u"translations_9/final_output.m4a"_s));
    const QString linked = profile.supportPath(u"recordings/translations_linked"_s);
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), linked));
    const QString waiting = session(u"translations_waiting"_s, {u"final_output.m4a"_s});
    await(service.persistWaitingSession(takeIn(waiting)));
    for (const QByteArray& bytes :
         {climbing.toUtf8(), QByteArray("\xff\0\n", 3), linked.toUtf8(), waiting.toUtf8()}) {
        writeFileDurably(note, bytes);
        await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false));
        EXPECT_FALSE(QFile::exists(note));
    }
    EXPECT_FALSE(QFileInfo::exists(replaced));
    EXPECT_TRUE(QFile::exists(stillNamed + u"/final_output.m4a"_s));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(aside));
    EXPECT_TRUE(QFile::exists(waiting + u"/final_output.m4a"_s));
}

TEST_F(Recovery, TheLaunchSweepTakesOnlyTheScratchFilesThatAKillLeftBehind) {
    const QDir recordings(profile.supportPath(u"recordings"_s));
    for (const auto* name :
         {"rec_1.m4a.0a1b2c3d.part", "rec_2.m4a.0a1b2c3d.part", "rec_3.m4a.0a1b2c3d.part",
          "rec_4.m4a", "notes.partial", "rec_5.m4a.AbCdEf", "rec_6.m4a.AbCdEf", "take.AbCdEf",
          "rec_7.m4a.Ab1dEf", ".m4a.AbCdEf"}) {
        makeFile(recordings.filePath(QLatin1StringView(name)));
    }
    const QString inSession = makeFile(session(u"edit_referenced"_s) + u"/cut.m4a.0a1b2c3d.part"_s);
    const auto isReferenced = [&](const QString& path) {
        return QFileInfo(path).fileName() == "rec_2.m4a.0a1b2c3d.part"_L1 ||
               QFileInfo(path).fileName() == "rec_6.m4a.AbCdEf"_L1 ||
               QFileInfo(path).fileName() == "edit_referenced"_L1;
    };
    clock.advance(90min);
    // A conversion that is writing its file now.
    QFile writing(recordings.filePath(u"rec_3.m4a.0a1b2c3d.part"_s));
    ASSERT_TRUE(writing.open(QIODevice::ReadWrite));
    ASSERT_TRUE(writing.setFileTime(clock.now().toDateTime(), QFileDevice::FileModificationTime));
    writing.close();

    await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, true));
    EXPECT_TRUE(recordings.exists(u"rec_1.m4a.0a1b2c3d.part"_s));
    await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false));
    EXPECT_EQ(recordings.entryList(QDir::Files | QDir::Hidden),
              (QStringList{u".m4a.AbCdEf"_s, u"notes.partial"_s, u"rec_2.m4a.0a1b2c3d.part"_s,
                           u"rec_3.m4a.0a1b2c3d.part"_s, u"rec_4.m4a"_s, u"rec_6.m4a.AbCdEf"_s,
                           u"rec_7.m4a.Ab1dEf"_s, u"take.AbCdEf"_s}));
    EXPECT_TRUE(QFile::exists(inSession));
}

TEST_F(Recovery, TheLaunchSweepGoesOnAfterItsClockIsGone) {
    session(u"edit_abandoned"_s);
    auto ownClock = std::make_unique<ManualClock>(SystemClock().now() + 90min);
    auto sweep =
        PendingTakeRecoveryService(profile.supportPath(), rig.recording().ffmpeg, *ownClock)
            .runRecordingSessionMaintenanceOnLaunch(never, false);
    ownClock.reset();
    EXPECT_EQ(await(std::move(sweep)), 1);
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(Recovery, TheLaunchSweepLeavesTheSessionsThatEnginesHaveOpen) {
    record(tone(500, 1s));
    // The file times lag the clock by more than the sweep's hour, as those of a disk that keeps
    // the local time do once the time zone has changed.
    clock.advance(90min);
    const PendingTakeRecoveryService sweep(profile.supportPath(), rig.recording().ffmpeg, clock,
                                           rig.recording().openSessions);
    EXPECT_EQ(await(sweep.runRecordingSessionMaintenanceOnLaunch(never, false)), 0);
    EXPECT_EQ(sessions().size(), 1);
    record(tone(700, 1s));
    EXPECT_NEAR(wholeMilliseconds(editor->totalDuration()), 2000, 25);
}

// As a start killed before it recorded leaves it: the folder goes at the next start, however
// young, while the empty folders that a session has open or that a marker names stay.
TEST_F(Recovery, TheLaunchSweepTakesAnEmptySessionAtOnceButNoneInUse) {
    const QString recordings = profile.supportPath(u"recordings"_s);
    ASSERT_TRUE(QDir(recordings).mkpath(u"translations_killed"_s));
    ASSERT_TRUE(QDir(recordings).mkpath(u"translations_marked"_s));
    await(service.persistOpenSession(takeIn(QDir(recordings).filePath(u"translations_marked"_s))));
    session(u"translations_recorded"_s);
    await(editor->initSession(u"pack"_s));
    const QString open = editor->sessionDirectory();
    ASSERT_TRUE(QDir(open).isEmpty());
    const PendingTakeRecoveryService sweep(profile.supportPath(), rig.recording().ffmpeg, clock,
                                           rig.recording().openSessions);

    EXPECT_EQ(await(sweep.runRecordingSessionMaintenanceOnLaunch(never, true)), 0);
    EXPECT_EQ(sessions().size(), 4);
    EXPECT_EQ(await(sweep.runRecordingSessionMaintenanceOnLaunch(never, false)), 1);
    EXPECT_EQ(sessions(), (QStringList{QFileInfo(open).fileName(), u"translations_marked"_s,
                                       u"translations_recorded"_s}));
}

} // namespace
} // namespace orvel
