#include "filing_fixture.h"

#include "platform/preferences/preference_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/recorder_hosting.h"
#include "support/audio/sound.h"
#include "support/busy_pool.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/waiting.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Adds the hosting and the recovery to the fixture, both bound to the install, rig and filing of
// the base class, which is built before them and outlives them.
class Filing : public test::FilingFixture {
protected:
    QString folder(const QString& name) { return install.supportPath(u"recordings/"_s + name); }
    // Leaves two files in the session's folder, a segment and the finished output, and reports
    // only the output. Tests count on both: two files must remain after a refused save, one after
    // a good one.
    SentTake sentFrom(const QString& session) {
        test::makeFile(folder(session) + u"/segment_1.aac"_s);
        return {.path = test::makeFile(folder(session) + u"/final_output.m4a"_s),
                .durationMs = 2000};
    }
    // Writes a real second of sound, since a recovery has to read the segment and its length is
    // checked afterwards. An empty recordingId makes this a new take, a filled one an edit of that
    // take.
    PendingTake pendingIn(const QString& session, const QString& recordingId = {}) {
        const QString audio =
            test::writeAudioFile(folder(session) + u"/segment_1.m4a"_s, test::tone(440, 1s));
        // Passage and project are fixed here and not read from the install, so a test can open
        // another project and still see where the session gets filed.
        return {.sessionDirectory = folder(session),
                .segments = {{.id = u"seg_1"_s, .filePath = audio, .duration = 1s}},
                .verseMarkers = test::makeMarkers(1),
                .pericopeId = u"passage-1"_s,
                .recordingId = recordingId,
                .projectId = u"project-1"_s,
                .indexReference = u"43003016-43003018"_s};
    }
    // The take is on the disk before this returns, so a test may make the disk fail right
    // afterwards and still have a good last save to compare with. Its audio has a folder of its
    // own, translations_1, which lets a test see when an edit gives up the old audio.
    TranslationRecording storedTake() {
        TranslationRecording take = test::makeTake();
        take.filePath = test::makeFile(folder(u"translations_1"_s) + u"/final_output.m4a"_s);
        take.verseMarkers = test::makeMarkers(1);
        take.termMarks = {{u"term"_s, 100}};
        install->takes().addRecording(take);
        install.settle();
        return take;
    }
    // A refused save comes out of the await as a SaveException, which the tests catch here.
    void send(const SentTake& sent) { test::await(hosting.host().onSend(sent)); }
    // The session is offered for undo first and the recorder closed second. A test that calls
    // onCancel alone ends a session with no undo on offer.
    void discard(const PendingTake& take) {
        hosting.host().onDiscardedForUndo(take);
        hosting.host().onCancel();
    }
    /// The take that a start two hours on offers, once its sweep of abandoned sessions is done.
    std::optional<PendingTake> offeredAtLaunch() {
        // The session files carry the present time, so moving the clock two hours ahead ages them
        // without any waiting.
        const test::ManualClock later(SystemClock().now() + 2h);
        // A separate service on the same folder knows only what is on the disk, as after a real
        // start; nothing the hosting holds in memory can help it.
        const PendingTakeRecoveryService service(install.supportPath(), rig.recording().ffmpeg,
                                                 later);
        // The sweep has to come before the question: a session that it wrongly removed would then
        // be missing from the answer.
        test::await(service.runRecordingSessionMaintenanceOnLaunch(filing.keepsAudio(), false));
        return test::await(service.loadRecoverable(filing.keepsAudio()));
    }
    // Reads project-1 whichever project is open at the time.
    TakeList takes() { return install->takes().takesInProject(u"project-1"_s); }
    bool hasMarker(const QString& name) { return QFile::exists(install.supportPath(name)); }

    RecorderHosting hosting{install.state(), rig.recording(), filing};
    // Shares the filing with the hosting, so a session whose send was refused can be recovered
    // into the take that the send had already listed.
    PendingTakeRecovery recovery{install.state(), rig.recording(), filing};
    /// As the Translate tab does.
    QMetaObject::Connection reopening =
        QObject::connect(&hosting, &RecorderHosting::reopening, &hosting,
                         [this] { install->settings().setTabIndex(tabIndex::translate); });
};

TEST_F(Filing, AnUndoneTakeIsFiledWhereItWasRecorded) {
    hosting.openNewTake();
    discard(pendingIn(u"translations_2"_s));
    // Project, passage and tab all change between the discard and its undo. The take must still go
    // to passage-1 of project-1, and the tab must come back through the reopening signal.
    install->projects().createProject(test::makeProject(u"project-2"_s));
    install->selection().selectPericope(test::makePericope(u"passage-2"_s));
    install->settings().setTabIndex(tabIndex::choose);

    test::await(hosting.undoDiscard());
    EXPECT_EQ(install->settings().currentTabIndex(), tabIndex::translate);
    EXPECT_TRUE(hosting.options().pendingTake);
    SentTake sent = sentFrom(u"translations_2"_s);
    // One mark on a take that had none counts as one edit of the term marks, hence the count of 1
    // below.
    sent.terms.marks = {{u"term"_s, 100}};
    send(sent);

    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].pericopeId, u"passage-1"_s);
    EXPECT_EQ(takes()[0].indexReference, test::makePericope().indexReference);
    EXPECT_TRUE(install->takes().takesInProject(u"project-2"_s).isEmpty());
    EXPECT_EQ(takes()[0].termMarksEditCount, 1);
    EXPECT_FALSE(takes()[0].waveformEnvelopeKnown);
    // Both must be false: a closed recorder that left the settings at recording would fail here
    // too.
    EXPECT_FALSE(hosting.isOpen() || install->settings().isRecording());
}

TEST_F(Filing, AnUndoneEditReopensOnItsTakeUnlessItIsGone) {
    const TranslationRecording before = storedTake();
    hosting.openEditor(before);
    discard(pendingIn(u"edit_2"_s, before.id));
    test::await(hosting.undoDiscard());
    ASSERT_TRUE(hosting.isOpen());
    // The reopened session is still an edit of the same take, so the send that follows replaces
    // that take and the list stays at one.
    EXPECT_EQ(hosting.options().recordingId, before.id);
    EXPECT_TRUE(hosting.options().pendingTake);
    send(sentFrom(u"edit_2"_s));
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].id, before.id);

    // The take goes from elsewhere while the undo is on offer: the session is not lost with it.
    hosting.openEditor(takes()[0]);
    const PendingTake orphaned = pendingIn(u"edit_3"_s, before.id);
    discard(orphaned);
    install->takes().softDeleteRecording(before.id);
    // The spy has to exist before the undo starts, or a signal sent early in it would go
    // uncounted.
    QSignalSpy deferred(&hosting, &RecorderHosting::undoDeferred);
    test::await(hosting.undoDiscard());
    EXPECT_FALSE(hosting.isOpen() || install->settings().isRecording());
    EXPECT_EQ(deferred.count(), 1);
    // The undo is used up although no recorder opened, so its marker goes. The session itself must
    // still be found by the next start, as the following check shows.
    EXPECT_FALSE(hasMarker(u"pending_discard.json"_s));
    EXPECT_EQ(offeredAtLaunch().value().sessionDirectory, orphaned.sessionDirectory);
}

// An undo writes to the disk before it reopens the recorder; what happens meanwhile must neither
// take its place nor be missed by it.
TEST_F(Filing, AnUndoUnderWayIsNeitherOvertakenNorBlindToItsTakeGoing) {
    hosting.openNewTake();
    const PendingTake pending = pendingIn(u"translations_2"_s);
    discard(pending);
    // A QCoro task starts running when it is called and returns at its first suspension, so the
    // lines up to the await happen in the middle of the undo.
    QCoro::Task<> undoing = hosting.undoDiscard();
    hosting.openNewTake();
    test::await(std::move(undoing));
    ASSERT_TRUE(hosting.isOpen());
    // The folder tells the two apart: had openNewTake won, the options would hold no pending take
    // from translations_2.
    EXPECT_EQ(hosting.options().pendingTake.value().sessionDirectory, pending.sessionDirectory);
    send(sentFrom(u"translations_2"_s));

    const TranslationRecording take = storedTake();
    hosting.openEditor(take);
    discard(pendingIn(u"edit_2"_s, take.id));
    QSignalSpy deferred(&hosting, &RecorderHosting::undoDeferred);
    // The earlier task was moved into its await and is spent, so the variable can take a second
    // undo. This time the take is deleted while the undo is suspended, after any check made at its
    // start.
    undoing = hosting.undoDiscard();
    install->takes().softDeleteRecording(take.id);
    test::await(std::move(undoing));
    EXPECT_FALSE(hosting.isOpen()) << "no editor of a take that has gone";
    EXPECT_EQ(deferred.count(), 1);
}

TEST_F(Filing, AnUndoneDiscardIsNotedDownBeforeTheRecorderHasIt) {
    hosting.openNewTake();
    const PendingTake pending = pendingIn(u"translations_2"_s);
    discard(pending);
    // The discard returns before its marker is written, so the test waits for the file; otherwise
    // its absence after the undo would prove nothing.
    ASSERT_TRUE(test::waitUntil([this] { return hasMarker(u"pending_discard.json"_s); }));
    test::await(hosting.undoDiscard());
    ASSERT_TRUE(hosting.isOpen());
    EXPECT_FALSE(hasMarker(u"pending_discard.json"_s));
    // The application ends before the reopened recorder has written anything.
    EXPECT_EQ(offeredAtLaunch().value().sessionDirectory, pending.sessionDirectory);

    // Another session's marker stays as it is, and this one waits behind it.
    const PendingTake other = pendingIn(u"translations_3"_s);
    // The marker file has room for one session. With translations_3 in it, the undo of
    // translations_2 must write its note into its own folder instead, as pending_take.json there.
    test::await(recovery.service().persistOpenSession(other));
    discard(pending);
    test::await(hosting.undoDiscard());
    EXPECT_EQ(test::await(recovery.service().markedSessionDirectory()), other.sessionDirectory);
    EXPECT_TRUE(QFile::exists(pending.sessionDirectory + u"/pending_take.json"_s));
    EXPECT_EQ(offeredAtLaunch().value().sessionDirectory, other.sessionDirectory);
    // The start offers translations_3, but its sweep must also spare the audio of the session
    // waiting behind.
    EXPECT_TRUE(QFile::exists(pending.segments[0].filePath));
}

TEST_F(Filing, AFailedSaveKeepsEveryFileAndASecondSendMakesNoSecondTake) {
    hosting.openNewTake();
    const SentTake sent = sentFrom(u"translations_2"_s);
    // From here each save is refused until the switch is set back; the recorder must stay open so
    // that the same session can be sent again.
    install.disk().setFailing(true);
    EXPECT_THROW(send(sent), SaveException);
    EXPECT_TRUE(hosting.isOpen());
    EXPECT_EQ(QDir(folder(u"translations_2"_s)).entryList(QDir::Files).size(), 2);

    install.disk().setFailing(false);
    send(sent);
    ASSERT_EQ(takes().size(), 1);
    // The refused send has already listed a take. A retry that added another would show as a
    // second entry or a later place in the order.
    EXPECT_EQ(takes()[0].orderIndex, 0);
    EXPECT_EQ(QDir(folder(u"translations_2"_s)).entryList(QDir::Files).size(), 1);
}

TEST_F(Filing, ADiscardAfterARefusedSaveLeavesEveryTakeAsItsLastSaveDid) {
    const TranslationRecording before = storedTake();
    hosting.openEditor(before);
    install.disk().setFailing(true);
    EXPECT_THROW(send(sentFrom(u"edit_2"_s)), SaveException);
    discard(pendingIn(u"edit_2"_s, before.id));
    hosting.openNewTake();
    EXPECT_THROW(send(sentFrom(u"translations_3"_s)), SaveException);
    // The last take listed is the one whose save was just refused. Renaming it changes it after
    // that refusal, which is why it outlives the discard below while the take of translations_4
    // does not.
    install->takes().renameRecording(takes().last().id, u"Named meanwhile"_s);
    discard(pendingIn(u"translations_3"_s));
    hosting.openNewTake();
    EXPECT_THROW(send(sentFrom(u"translations_4"_s)), SaveException);
    discard(pendingIn(u"translations_4"_s));
    install.disk().setFailing(false);
    install.settle();
    // The discarded edit does not take the place of the audio that the take had; a take that
    // was changed after its refused save keeps the change.
    ASSERT_EQ(takes().size(), 2);
    EXPECT_EQ(takes()[0].filePath, before.filePath);
    EXPECT_TRUE(QFile::exists(before.filePath));
    EXPECT_EQ(takes()[1].label, u"Named meanwhile"_s);

    // The discard of translations_4 took its unsaved take off the list. Undoing that discard and
    // sending again must bring it back as a third take with its own audio.
    test::await(hosting.undoDiscard());
    ASSERT_TRUE(hosting.isOpen());
    send(sentFrom(u"translations_4"_s));
    ASSERT_EQ(takes().size(), 3);
    EXPECT_EQ(takes()[2].filePath, folder(u"translations_4/final_output.m4a"_s));
}

// The recorder cancels a session that a send finds emptied, after removing its folder, and one
// whose discard finds it as it was opened.
TEST_F(Filing, ACancelAfterARefusedSaveLeavesEveryTakeAsItsLastSaveDid) {
    const TranslationRecording before = storedTake();
    hosting.openEditor(before);
    install.disk().setFailing(true);
    EXPECT_THROW(send(sentFrom(u"edit_2"_s)), SaveException);
    // Nothing is offered for undo here, so the cancel alone has to put the take back to its old
    // audio and, further down, take the unsaved new one off the list.
    hosting.host().onCancel();
    hosting.openNewTake();
    EXPECT_THROW(send(sentFrom(u"translations_3"_s)), SaveException);
    hosting.host().onCancel();
    install.disk().setFailing(false);
    install.settle();
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].filePath, before.filePath);

    // A restart reads the records from the disk again and shows that the withdrawn changes were
    // not written by a late save either.
    install.restart();
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].filePath, before.filePath);
    EXPECT_TRUE(QFile::exists(before.filePath));
}

// The recorder reads the opened take's waveform again as it opens, which may end after a send.
TEST_F(Filing, TheOpenedAudiosWaveformLeavesARefusedSaveAlone) {
    const TranslationRecording before = storedTake();
    hosting.openEditor(before);
    install.disk().setFailing(true);
    EXPECT_THROW(send(sentFrom(u"edit_2"_s)), SaveException);
    // These samples belong to the audio that was opened, while the listed take now names the audio
    // of edit_2. Storing them would also count as a change after the refused save, and the discard
    // would then keep the edit.
    hosting.host().onWaveformExtracted(QList<double>(100, 0.5));
    EXPECT_TRUE(takes()[0].waveformSamples.samples().isEmpty());
    discard(pendingIn(u"edit_2"_s, before.id));
    install.disk().setFailing(false);
    install.settle();
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].filePath, before.filePath);
}

TEST_F(Filing, AnEditGivesUpItsOldAudioOnlyOnceItIsSaved) {
    const TranslationRecording before = storedTake();
    hosting.openEditor(before);
    // The rename happens while the editor is open with the older record, so the send has to build
    // on the take as it is now, not as it was opened.
    install->takes().renameRecording(before.id, u"Named meanwhile"_s);
    install.disk().setFailing(true);
    const SentTake sent = sentFrom(u"edit_2"_s);
    EXPECT_THROW(send(sent), SaveException);
    install.disk().setFailing(false);
    install.settle();
    // Settling does not release the old audio; it goes only with a send that succeeds.
    EXPECT_TRUE(QFile::exists(before.filePath));
    // Noted before the save, for a start after a kill in its tidy-up.
    EXPECT_EQ(readFile(install.supportPath(u"pending_superseded"_s)),
              folder(u"translations_1"_s).toUtf8());

    send(sent);
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].filePath, sent.path);
    EXPECT_EQ(takes()[0].label, u"Named meanwhile"_s);
    EXPECT_EQ(takes()[0].sourceExportedBy, u"my-own-words"_s);
    // Once the second send is saved, the old folder and the note about it are both gone.
    EXPECT_FALSE(QFile::exists(folder(u"translations_1"_s)));
    EXPECT_FALSE(QFile::exists(install.supportPath(u"pending_superseded"_s)));
}

TEST_F(Filing, AnEditStampsOnlyWhatItChanged) {
    hosting.openEditor(storedTake());
    SentTake sent = sentFrom(u"edit_2"_s);
    // The stored take has one verse marker and one term mark. This send repeats the marker, leaves
    // the term marks empty and declares the audio unchanged, so only the term marks differ and the
    // counts come out as 1, 0 and 0.
    sent.audioChanged = false;
    sent.verseMarkers = test::makeMarkers(1);
    send(sent);
    const TranslationRecording take = takes().at(0);
    EXPECT_EQ(std::tuple(take.termMarksEditCount, take.verseMarkersEditCount,
                         take.sourceExportedEditCount),
              std::tuple(1, 0, 0));
}

TEST_F(Filing, AnOverlappingTakeIsEditedByItsOwnVerses) {
    TranslationRecording take = test::makeTake(u"rec_2"_s, u"passage-2"_s);
    // The take carries a range of its own, set by hand. The editor must work with this one and not
    // with the range of the passage that the fixture selected.
    take.indexReference = u"43003001-43003021"_s;
    hosting.openEditor(take);
    EXPECT_EQ(hosting.options().indexReference, take.indexReference);
}

TEST_F(Filing, OnlyTheLastDiscardCanBeUndoneAndOnlyForAWhile) {
    const PendingTake first = pendingIn(u"translations_2"_s);
    const PendingTake second = pendingIn(u"translations_3"_s);
    // The first session is put under the open-session marker so that the test can see the marker
    // go together with the session's folder.
    test::await(recovery.service().persistOpenSession(first));
    DiscardUndo undo(rig.recording(), filing.keepsAudio());
    undo.offer(first);
    // A second offer ends the first: its folder is deleted, and the discard marker then stands for
    // the second.
    undo.offer(second);
    ASSERT_TRUE(test::waitUntil([&] { return !QFile::exists(first.sessionDirectory); }));
    // Checked without waiting, so the marker has to be gone by the time the folder is. The other
    // order could leave a marker that names a missing session.
    EXPECT_FALSE(hasMarker(u"pending_take.json"_s));
    EXPECT_TRUE(test::waitUntil([&] { return hasMarker(u"pending_discard.json"_s); }));
    const auto undone = test::await(undo.undo());
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->take, second);
    // Taking the offer back removes the marker but not the session's files, which the reopened
    // recorder goes on with.
    EXPECT_TRUE(test::waitUntil([&] { return !hasMarker(u"pending_discard.json"_s); }));
    EXPECT_TRUE(QFile::exists(second.sessionDirectory));

    // With a window of one millisecond the offer lapses by itself. The folder is deleted and a
    // later undo yields nothing.
    DiscardUndo brief(rig.recording(), filing.keepsAudio(), 1ms);
    brief.offer(second);
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(second.sessionDirectory); }));
    EXPECT_FALSE(test::await(brief.undo()));
}

TEST_F(Filing, ARecoveredEditReplacesItsTakeAndKeepsItsTermMarks) {
    const TranslationRecording before = storedTake();
    const PendingTake pending = pendingIn(u"edit_2"_s, before.id);
    test::await(recovery.service().persistOpenSession(pending));
    EXPECT_TRUE(test::await(recovery.recover(pending)));
    // A second recovery of the same session reports success and adds no take, as it may be
    // repeated after a kill that left the marker behind.
    EXPECT_TRUE(test::await(recovery.recover(pending)));

    ASSERT_EQ(takes().size(), 1);
    const TranslationRecording take = takes()[0];
    EXPECT_EQ(take.id, before.id);
    EXPECT_NEAR(take.durationMs, 1000, 100);
    // The pending session was built without term marks, so the take's own must be carried over and
    // not cleared.
    EXPECT_EQ(take.termMarks, before.termMarks);
    EXPECT_EQ(take.sourceExportedEditCount, 1);
    // A recovery reads the audio and so knows its envelope; a take that was merely sent, as in the
    // first test, does not have it yet.
    EXPECT_TRUE(take.waveformEnvelopeKnown);
    EXPECT_FALSE(QFile::exists(folder(u"translations_1"_s)) || hasMarker(u"pending_take.json"_s));
}

TEST_F(Filing, AnEditKeepsItsTakesPlaceWhetherSentOrRecoveredAfterAKill) {
    QStringList order;
    for (int number = 1; number <= 5; ++number) {
        TranslationRecording take = test::makeTake(u"rec_%1"_s.arg(number));
        take.filePath =
            test::makeFile(folder(u"translations_%1"_s.arg(number)) + u"/final_output.m4a"_s);
        // Places run from 0 to 4, so rec_4 sits at 3 with a neighbour on each side, and a move
        // either way would show.
        take.orderIndex = number - 1;
        install->takes().addRecording(take);
        order.append(take.id);
    }
    install.settle();
    const auto ids = [this] {
        QStringList listed;
        for (const TranslationRecording& take : install->takes().takesInProject(u"project-1"_s)) {
            listed.append(take.id);
        }
        return listed;
    };
    // Looks the take up afresh at each call, since its audio changes with each edit while its id
    // stays.
    const auto edited = [this] { return install->takes().recordingById(u"rec_4"_s).value(); };

    hosting.openEditor(edited());
    send(sentFrom(u"edit_1"_s));
    EXPECT_EQ(ids(), order);

    // Killed while the edit was saved, and again after it was recovered and edited once more.
    for (const QString& session : {u"edit_2"_s, u"edit_3"_s}) {
        const PendingTake pending = pendingIn(session, u"rec_4"_s);
        test::await(recovery.service().persistOpenSession(pending));
        EXPECT_TRUE(test::await(recovery.recover(pending)));
        EXPECT_EQ(ids(), order);
        EXPECT_EQ(edited().filePath, folder(session) + u"/final_output.m4a"_s);
    }
    // The order must also hold in the saved records, not only in the list in memory.
    install.restart();
    EXPECT_EQ(ids(), order);
}

TEST_F(Filing, AudioRecordedAfterARefusedSaveIsRecoveredIntoTheSameTake) {
    const PendingTake atSend = pendingIn(u"translations_2"_s);
    const SentTake sent = sentFrom(u"translations_2"_s);
    hosting.openNewTake();
    install.disk().setFailing(true);
    EXPECT_THROW(send(sent), SaveException);
    install.disk().setFailing(false);
    install.settle();
    const QString id = takes().at(0).id;
    // The take from the refused send was saved by the settling, so the session as it stood at that
    // send counts as stored.
    EXPECT_TRUE(recovery.isAlreadySaved(atSend));

    PendingTake later = atSend;
    // The new segment starts at 1 s, where the first ends, and lasts 2 s, which gives the 3000 ms
    // expected of the recovered take.
    later.segments.append({.id = u"seg_2"_s,
                           .filePath = test::writeAudioFile(
                               later.sessionDirectory + u"/segment_2.m4a"_s, test::tone(660, 2s)),
                           .start = 1s,
                           .duration = 2s});
    EXPECT_FALSE(recovery.isAlreadySaved(later));
    EXPECT_TRUE(test::await(recovery.recover(later)));
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(takes()[0].id, id);
    EXPECT_NEAR(takes()[0].durationMs, 3000, 100);
    // The stored length is only a number; decoding the file shows that both segments are really in
    // it.
    EXPECT_GT(test::lengthOf(test::decodeAudioFile(takes()[0].filePath)), 2900ms);
}

TEST_F(Filing, ARecoveredTakeOfNoPassageIsNotCountedAsStored) {
    PendingTake pending = pendingIn(u"translations_2"_s);
    // Without a passage and without a take to edit there is nowhere to file the audio, so the
    // recovery must report failure and leave the segment where it is.
    pending.pericopeId.clear();
    EXPECT_FALSE(test::await(recovery.recover(pending)));
    EXPECT_TRUE(QFile::exists(pending.segments[0].filePath));
    EXPECT_TRUE(takes().isEmpty());
}

TEST_F(Filing, ARecoveryThatCannotBeSavedKeepsItsMarkerAndAudio) {
    PendingTake pending = pendingIn(u"translations_2"_s);
    // The session's project does not exist, and the take is nevertheless found in project-1 below.
    // It is listed there while unsaved, so marker and segment have to stay for another try.
    pending.projectId = u"deleted-project"_s;
    test::await(recovery.service().persistOpenSession(pending));
    install.disk().setFailing(true);
    EXPECT_FALSE(test::await(recovery.recover(pending)));
    EXPECT_TRUE(hasMarker(u"pending_take.json"_s) && QFile::exists(pending.segments[0].filePath));
    EXPECT_EQ(takes().size(), 1);
    install.disk().setFailing(false);
}

/// Answers the recovery's questions from a script, as the Translate tab would from its user. The
/// script's takes are left unsaved as an earlier run leaves them: the first under the marker, and
/// each next one waiting in its own folder once the one before it has been asked about.
class ScriptedQuestions final : public PendingTakeQuestions {
public:
    using Answer = std::optional<PendingTakeAnswer>;
    // An empty answer means that the user puts the question off.
    struct Step {
        PendingTake take;
        Answer answer;
    };

    ScriptedQuestions(const PendingTakeRecovery& recovery, QList<Step> script)
        : _markers(recovery.service()), _script(std::move(script)) {
        // An empty script writes no marker, which leaves a test free to write its own.
        if (!_script.isEmpty()) {
            test::await(_markers.persistOpenSession(_script[0].take));
        }
    }

    [[nodiscard]] bool mayOfferTake() const override { return mayOffer; }
    QCoro::Task<Answer> askAboutTake(const PendingTake& take) override {
        // A question too many is reported as a failure and answered with nothing, so the list is
        // not read past its end.
        if (asked >= _script.size()) {
            ADD_FAILURE() << "asked about a take beyond the script: " << take.sessionDirectory;
            co_return Answer();
        }
        // The step is copied because the coroutine may suspend before it answers. The counter
        // moves on at once, so from here it points at the next step.
        const Step step = _script[asked++];
        EXPECT_EQ(take.sessionDirectory, step.take.sessionDirectory);
        if (asked < _script.size()) {
            // Written before the answer is given, so the next session is already on the disk when
            // the recovery looks for it.
            co_await _markers.persistWaitingSession(_script[asked].take);
        }
        co_return step.answer;
    }
    void setRecovering(bool recovering) override { told.append(recovering); }

    bool mayOffer = true;
    qsizetype asked = 0;
    QList<bool> told;

private:
    // A copy of the recovery's service, used only to write the markers.
    PendingTakeRecoveryService _markers;
    QList<Step> _script;
};

TEST_F(Filing, LeftOverTakesAreDealtWithInTurnUntilOneCannotBeStored) {
    const PendingTake dropped = pendingIn(u"translations_2"_s);
    const PendingTake kept = pendingIn(u"translations_3"_s);
    // An edit of a take that is gone, which has no passage to be filed under instead.
    PendingTake unfiled = pendingIn(u"translations_4"_s, u"rec_gone"_s);
    unfiled.pericopeId.clear();
    ScriptedQuestions questions(recovery,
                                {{dropped, PendingTakeAnswer::discard},
                                 {kept, PendingTakeAnswer::recover},
                                 {unfiled, PendingTakeAnswer::recover},
                                 {pendingIn(u"translations_5"_s), PendingTakeAnswer::recover}});

    EXPECT_FALSE(test::await(recovery.offerLeftOverTakes(questions)));
    // The third take cannot be stored, which ends the round, and translations_5 is not asked
    // about.
    EXPECT_EQ(questions.asked, 3);
    // Each attempted recovery reports true and then false. The discard reports nothing, so three
    // answers give four entries.
    EXPECT_EQ(questions.told, (QList<bool>{true, false, true, false}));
    ASSERT_EQ(takes().size(), 1);
    EXPECT_NEAR(takes()[0].durationMs, 1000, 100);
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(dropped.sessionDirectory); }));
    EXPECT_TRUE(QFile::exists(unfiled.segments[0].filePath));
}

// A backup or an export may hold the long work for minutes as the application starts: the
// question whether to recover a take waits for none of it, nor does the take waiting behind.
TEST_F(Filing, LeftOverTakesAreOfferedInTurnWhileABackupHoldsTheLongWork) {
    ScriptedQuestions questions(recovery,
                                {{pendingIn(u"translations_2"_s), PendingTakeAnswer::discard},
                                 {pendingIn(u"translations_3"_s), PendingTakeAnswer::recover}});
    // Filled only after the script's audio is written, and held until the test ends, so any step
    // that needed the long work would hang.
    const test::BusyLongWork longWork;
    ASSERT_TRUE(longWork.isFilled());
    EXPECT_TRUE(test::await(recovery.offerLeftOverTakes(questions)));
    EXPECT_EQ(questions.asked, 2);
    EXPECT_EQ(takes().size(), 1);
}

TEST_F(Filing, ATakeStoredJustBeforeAKillIsNotOfferedAndLeavesNoSegmentsBehind) {
    PendingTake pending = pendingIn(u"translations_2"_s);
    // This file is a segment of the session and also the audio of another take, rec_2, so tidying
    // the session must not delete it.
    const QString named = test::writeAudioFile(folder(u"translations_2"_s) + u"/segment_2.m4a"_s,
                                               test::tone(660, 1s));
    pending.segments.append({.id = u"seg_2"_s, .filePath = named, .start = 1s, .duration = 1s});
    TranslationRecording stored = test::makeTake();
    stored.filePath = test::makeFile(folder(u"translations_2"_s) + u"/final_output.m4a"_s);
    install->takes().addRecording(stored);
    // Another record that names one of the session's segments.
    TranslationRecording other = test::makeTake(u"rec_2"_s);
    other.filePath = named;
    install->takes().addRecording(other);
    install.settle();
    test::await(recovery.service().persistOpenSession(pending));
    ScriptedQuestions questions(recovery, {});

    EXPECT_TRUE(test::await(recovery.offerLeftOverTakes(questions)));
    EXPECT_EQ(questions.asked, 0);
    EXPECT_FALSE(hasMarker(u"pending_take.json"_s));
    // Of the three files only segment_1.m4a goes: the other two are the audio of stored takes.
    EXPECT_EQ(QDir(folder(u"translations_2"_s)).entryList(QDir::Files),
              (QStringList{u"final_output.m4a"_s, u"segment_2.m4a"_s}));
    EXPECT_EQ(takes().size(), 2);
}

TEST_F(Filing, ALeftOverTakeOfAnotherProfileIsNeitherOfferedNorTidiedAway) {
    // Its marker names a session where another profile keeps its own work.
    const QString elsewhere = install.outsidePath(u"recordings/translations_9"_s);
    const PendingTake theirs{
        .sessionDirectory = elsewhere,
        .segments = {{.id = u"seg_1"_s,
                      .filePath = test::writeAudioFile(elsewhere + u"/segment_1.m4a"_s,
                                                       test::tone(440, 1s)),
                      .duration = 1s}},
        .pericopeId = u"passage-1"_s,
        .projectId = u"project-1"_s};
    // A segment that the marker does not name. A tidy-up that clears strays from a session's
    // folder would take this one first.
    std::ignore = test::writeAudioFile(elsewhere + u"/segment_2.m4a"_s, test::tone(440, 1s));
    ScriptedQuestions questions(recovery, {{theirs, PendingTakeAnswer::recover}});

    EXPECT_TRUE(test::await(recovery.offerLeftOverTakes(questions)));
    EXPECT_EQ(questions.asked, 0);
    EXPECT_TRUE(takes().isEmpty());
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files),
              (QStringList{u"segment_1.m4a"_s, u"segment_2.m4a"_s}));
}

TEST_F(Filing, NoLeftOverTakeIsOfferedWhileTheRecorderIsOpenOrAfterOneIsPutOff) {
    ScriptedQuestions questions(recovery,
                                {{pendingIn(u"translations_1"_s), std::nullopt},
                                 {pendingIn(u"translations_2"_s), PendingTakeAnswer::recover}});
    questions.mayOffer = false;
    // The marker has to survive this refused round, since the next call expects to ask about the
    // same take.
    EXPECT_TRUE(test::await(recovery.offerLeftOverTakes(questions)));
    EXPECT_EQ(questions.asked, 0);

    questions.mayOffer = true;
    EXPECT_TRUE(test::await(recovery.offerLeftOverTakes(questions)));
    // Putting off the first take ends the round, even though the second is by then waiting in its
    // folder.
    EXPECT_EQ(questions.asked, 1);
    EXPECT_TRUE(questions.told.isEmpty() && takes().isEmpty());
}

} // namespace
} // namespace orvel
