/*
 * Drives a KeyTermEditor against a test install and a rigged microphone, and checks what saving,
 * discarding, deleting, flushing, holding the exit and refreshing passages leave in the glossary,
 * the drafts and the audio files. The fixture keeps at most one editor; opening another closes the
 * previous one over the same install, so a test can see what an earlier editor left behind. Steps
 * that return a task are awaited, while effects that come later, such as the recorder's state, a
 * draft being taken up or a file being deleted, are polled. The editor's signals are gathered in
 * fixture fields that the tests compare.
 */
#include "services/key_terms/key_term_editor.h"

#include "models/key_terms/key_term_audio_path.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/projects/project_store.h"
#include "providers/work_in_hand.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/term_audio_folders.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/audio/audio_rig.h"
#include "support/event_loop.h"
#include "support/key_terms/term_builders.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using enum RecordTarget;
using Notices = QList<TermEditorNotice>;

// Tests address the fixture's project by this id, so it has to stay equal to the id that
// makeProject() gives when called without arguments.
const QString projectId = u"project-1"_s;
// Handed to each editor as the passage in view. Switching the passage on turns the string into the
// hand-set range {43003016, 43003018}.
const QString passage = u"43003016-43003018"_s;

class TermEditing : public testing::Test {
protected:
    TermEditing() { install->projects().createProject(test::makeProject()); }
    // The editor would be destroyed with the members anyway, but outside an event loop; closing it
    // here lets its clean-up run while the install still exists.
    ~TermEditing() override { close(); }

    // Starts on a copy of the live term with this id. Without such a term, as with the default
    // empty id, existing stays nullopt and the editor begins a new term.
    void open(const QString& termId = {}) {
        // Comes before the lookup, because closing can still write to the state that liveKeyTerm()
        // points into.
        close();
        const ProjectKeyTerm* term = liveKeyTerm(install.state(), termId);
        editor.emplace(install.state(), rig.recording(), audioFolders,
                       KeyTermEditorOptions{.existing = term ? std::optional(*term) : std::nullopt,
                                            .passageInView = passage},
                       [this] {
                           ++questions;
                           // Read when the question is asked, so a test can change the answer
                           // while the editor is open. False means that the user keeps the work.
                           return readyTask(discards);
                       });
        // Only this flag starts afresh. Notices, questions and duplicateId carry over from an
        // earlier editor of the same test, so comparing the whole list covers everything since the
        // test began.
        isFinished = false;
        // The connections end with the editor that sends the signals, so each new editor has to be
        // connected again.
        QObject::connect(&*editor, &KeyTermEditor::finished, [this] { isFinished = true; });
        QObject::connect(&*editor, &KeyTermEditor::finishedAsDuplicate,
                         [this](const ProjectKeyTerm& found) { duplicateId = found.id; });
        QObject::connect(&*editor, &KeyTermEditor::noticed,
                         [this](TermEditorNotice notice) { notices.append(notice); });
    }
    /// As a sheet closes while the application runs.
    void close() {
        // Resetting an empty optional does nothing, so close() may be called twice or before any
        // open().
        test::runInsideEventLoop([this] { editor.reset(); });
        install.settle();
    }

    // Starts a recording and leaves it running, so that a test can decide what ends it: a second
    // toggle, a close request, a flush, an exit or a failing device. The start is asynchronous,
    // and the tone is played only once the recorder reports that it is recording.
    void speak(RecordTarget target, std::chrono::milliseconds length = 900ms) {
        editor->toggleRecording(target);
        ASSERT_TRUE(test::waitUntil([&] { return editor->recorder().isRecording(); }));
        rig.devices().microphone()->speak(test::tone(440, length));
    }
    QString record(RecordTarget target) {
        speak(target);
        editor->toggleRecording(target);
        // An EXPECT, because gtest's ASSERT macros return without a value and so do not compile in
        // a function that returns a QString.
        EXPECT_TRUE(test::waitUntil([&] { return editor->recorder().isIdle(); }));
        return editor->form().note(target).audioPath;
    }

    /// Takes `step` while the disk refuses every write, and again once it takes them: the first
    /// says `refused` and leaves the editor open, the second finishes it.
    void expectRefusedThenDone(QCoro::Task<> (KeyTermEditor::*step)(), TermEditorNotice refused) {
        install.disk().setFailing(true);
        test::await(((*editor).*step)());
        EXPECT_FALSE(isFinished);
        // Compares the whole list, so the caller must not have caused any notice before.
        EXPECT_EQ(notices, Notices{refused});

        install.disk().setFailing(false);
        test::await(((*editor).*step)());
        EXPECT_TRUE(isFinished);
    }

    /// The editor's clean-up reads the drafts before it deletes.
    static bool goes(const QString& path) {
        return test::waitUntil([&] { return !QFileInfo::exists(path); });
    }

    QList<ProjectKeyTerm> terms() { return sortedActiveKeyTerms(install.state()); }
    QList<ProjectKeyTermDraft> drafts() {
        return test::await(install->keyTerms().drafts().readAll()).drafts;
    }

    // The order of these members matters: rig and audioFolders are built from install, and editor
    // refers to all three. As members are destroyed in reverse, the editor goes before what it
    // uses.
    test::TestInstall install;
    test::AudioRig rig{install.folders()};
    TermAudioFolders audioFolders{install.preferences(), install.state().supportFolder()};
    std::optional<KeyTermEditor> editor;
    bool discards = false;
    int questions = 0;
    bool isFinished = false;
    QString duplicateId;
    Notices notices;
};

TEST_F(TermEditing, SavesTheLastRecordingEvenWhileItIsStillBeingFinished) {
    open();
    // A new term without a word or a note has nothing to save yet.
    EXPECT_FALSE(editor->canSave());
    editor->setSourceText(u" Grace "_s);
    editor->setAppliesToPassage(true);
    const QString replaced = record(translation);
    speak(translation, 2900ms);
    // A running recording blocks canSave(), although the word and an earlier recording are already
    // there.
    EXPECT_FALSE(editor->canSave());
    // There is no wait between this stop and the save. The save itself has to wait for the file;
    // otherwise the term would end up with the first take of 900 ms instead of the second of 2900
    // ms.
    editor->toggleRecording(translation);
    test::await(editor->save());
    EXPECT_TRUE(isFinished);
    close();

    ASSERT_EQ(terms().size(), 1);
    const ProjectKeyTerm term = terms().front();
    EXPECT_EQ(term.term.label, u"Grace"_s);
    EXPECT_EQ(term.handPassageRefs, (QList<TermPassageRange>{{43003016, 43003018}}));
    EXPECT_EQ(term.translation.audioDurationMs, 2900);
    // The pitch of the spoken 440 Hz tone shows that the path leads to a complete, decodable file
    // and not just to a recorded length.
    EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(term.translation.audioPath)), 440, 5);
    // No term names the first take any more, so its file must disappear after the close.
    EXPECT_TRUE(goes(replaced));
}

TEST_F(TermEditing, DiscardingDeletesItsOwnRecordingsAndKeepsTheStoredOne) {
    open();
    editor->setSourceText(u"Grace"_s);
    const QString stored = record(translation);
    test::await(editor->save());

    open(terms().front().id);
    speak(translation);
    // The answer is still false, so the editor stays open. The running recording has ended
    // nevertheless, and the form now names the new take instead of the stored one.
    test::await(editor->requestClose());
    const QString scratch = editor->form().translation.audioPath;
    EXPECT_FALSE(isFinished);
    EXPECT_NE(scratch, stored);

    discards = true;
    test::await(editor->requestClose());
    EXPECT_TRUE(isFinished);
    close();
    EXPECT_TRUE(goes(scratch));
    // The term still names this file. Replacing it in the form was part of what the user
    // discarded.
    EXPECT_TRUE(QFileInfo::exists(stored));
}

TEST_F(TermEditing, AStartThatIsOvertakenLeavesTheNoteItsAudio) {
    open();
    const QString kept = record(remark);
    // Does not wait for isRecording(): the flush below has to arrive while the start is still
    // under way.
    editor->toggleRecording(remark);
    test::await(editor->flushForLifecycle());
    ASSERT_TRUE(test::waitUntil([&] { return editor->recorder().isIdle(); }));
    // The overtaken start recorded nothing, so it must not have cleared or replaced the path of
    // the earlier recording.
    EXPECT_EQ(editor->form().remark.audioPath, kept);
    EXPECT_FALSE(rig.devices().microphone()->isRunning());
}

TEST_F(TermEditing, AFailingMicrophoneIsReportedAndWhatItHeardIsKept) {
    open();
    int denials = 0;
    int failures = 0;
    QObject::connect(&editor->recorder(), &TermVoiceRecorder::microphoneDenied, [&] { ++denials; });
    QObject::connect(&editor->recorder(), &TermVoiceRecorder::recordingFailed, [&] { ++failures; });
    rig.devices().refuseMicrophone(MicrophoneException::Reason::notPermitted);
    editor->toggleRecording(remark);
    ASSERT_TRUE(test::waitUntil([&] { return editor->recorder().isIdle(); }));
    EXPECT_EQ(denials, 1);
    // A start that was denied changes nothing in the form, so closing would have nothing to ask
    // about.
    EXPECT_FALSE(editor->isDirty());

    // An empty reason lifts the refusal, so the next start succeeds.
    rig.devices().refuseMicrophone({});
    speak(remark);
    rig.devices().microphone()->fail();
    ASSERT_TRUE(test::waitUntil([&] { return editor->recorder().isIdle(); }));
    EXPECT_EQ(failures, 1);
    // The device fails after 900 ms of sound, and exactly that length stays in the note.
    EXPECT_EQ(editor->form().remark.audioDurationMs, 900);
}

TEST_F(TermEditing, ADuplicateAsksBeforeOtherWorkIsLost) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s), test::makeTerm(u"Faith"_s)});
    // Gives the deletion a later time than the adding of the terms.
    install.clock().advance(1s);
    install->keyTerms().deleteProjectKeyTerm(u"faith"_s, projectId);
    open();
    editor->setSourceText(u" grace "_s);
    // This remark is the other work at stake. The word " grace " matches the stored "Grace"
    // regardless of spaces and case, and moving on to that term would lose the remark, so the
    // editor asks first.
    editor->setNoteText(remark, u"Mine"_s);
    test::await(editor->save());
    EXPECT_EQ(notices, Notices{TermEditorNotice::duplicate});
    EXPECT_EQ(questions, 1);
    // The question was answered with false, so finishedAsDuplicate was not sent and the editor is
    // still open for another word.
    EXPECT_EQ(duplicateId, QString());

    // A deleted term does not count as a duplicate. Two terms were added, one was deleted and this
    // save brings one back, which makes two.
    editor->setSourceText(u"faith"_s);
    test::await(editor->save());
    EXPECT_TRUE(isFinished);
    EXPECT_EQ(terms().size(), 2);
}

TEST_F(TermEditing, ASourcedTermKeepsItsWordAndItsPassage) {
    ProjectKeyTerm term = test::makeTerm(u"Grace"_s);
    term.sources = {FiaTermSource{u"en"_s, u"grace"_s}};
    // Lies within the passage in view, so the switch is on from the start. The range belongs to
    // the source and not to the user's handPassageRefs, which is why it cannot be switched off
    // here.
    term.passageRefs = {{43003016, 43003016}};
    test::addTerms(install.state(), {term});
    open(term.id);
    EXPECT_TRUE(editor->isSourceSideLocked());
    editor->setAppliesToPassage(false);
    EXPECT_EQ(notices, Notices{TermEditorNotice::passageFromSource});
    EXPECT_TRUE(editor->passageSwitch()->isOn);

    // The refused switch left the term as it was. The save therefore finishes without a write, and
    // the project keeps its revision.
    const quint64 revision = install->projects().revision(projectId);
    test::await(editor->save());
    EXPECT_TRUE(isFinished);
    EXPECT_EQ(install->projects().revision(projectId), revision);
}

TEST_F(TermEditing, ChangesNothingOnceAnotherProjectIsActive) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s)});
    open(u"grace"_s);
    editor->setNoteText(translation, u"Neema"_s);
    // Creating a project also makes it the active one, so the editor's term now belongs to a
    // glossary that is not active.
    install->projects().createProject(test::makeProject(u"project-2"_s));
    test::await(editor->save());
    test::await(editor->deleteTerm());
    EXPECT_EQ(notices, (Notices{TermEditorNotice::saveFailed, TermEditorNotice::deleteFailed}));
    // terms() reads the active project, so the first one has to be active again before its
    // glossary can be checked.
    install->projects().setActiveProject(projectId);
    EXPECT_FALSE(terms().value(0).isTranslated());
    EXPECT_EQ(terms().size(), 1);
}

TEST_F(TermEditing, PuttingTheApplicationAwaySavesQuietlyOrWritesADraft) {
    open();
    // The trailing space is there to show that a draft keeps text exactly as typed; a save would
    // be the place for trimming.
    editor->setNoteText(translation, u"Neema "_s);
    speak(remark);
    // There is no word yet, so the term cannot be saved and the flush writes a draft. It also ends
    // the running recording, whose file the form names afterwards.
    test::await(editor->flushForLifecycle());
    const QString audio = editor->form().remark.audioPath;
    EXPECT_TRUE(terms().isEmpty());
    close();
    EXPECT_TRUE(QFileInfo::exists(audio));

    // Neither does an editor that is closed before the draft was read cost the draft.
    open();
    test::await(editor->requestClose());
    open();
    // The draft is read asynchronously, and a freshly opened editor turns dirty once it has taken
    // the draft up.
    ASSERT_TRUE(test::waitUntil([&] { return editor->isDirty(); }));
    EXPECT_EQ(editor->form().translation.text, u"Neema "_s);
    editor->setSourceText(u"Grace"_s);
    // With a word the same call saves the term instead. It does so quietly: the editor stays open,
    // sends no notice and has no unsaved change left.
    test::await(editor->flushForLifecycle());
    EXPECT_FALSE(isFinished);
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(notices, Notices());
    close();
    // The recording passes from the draft to the term under the same path, so removing the draft
    // must not remove the file.
    EXPECT_EQ(terms().value(0).remark.audioPath, audio);
    EXPECT_TRUE(QFileInfo::exists(audio));
    EXPECT_TRUE(drafts().isEmpty());
}

// The application ends with the editor open and a recording that is not saved: no turn of the
// event loop is left, and the draft written at its end is what brings it back.
TEST_F(TermEditing, ARecordingNotYetSavedOutlastsTheApplicationInItsDraft) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s)});
    open(u"grace"_s);
    const QString stored = record(translation);
    test::await(editor->save());
    open(u"grace"_s);
    const QString unsaved = record(translation);
    ASSERT_NE(unsaved, stored);

    editor.reset();
    // Both files are still needed: the draft names the unsaved one, and the stored term names the
    // other until a save replaces it.
    EXPECT_TRUE(QFileInfo::exists(unsaved));
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_EQ(drafts().value(0).translationAudioPath, unsaved);
}

// A finished recording that the draft keeps is still the window's to finish: the window stays
// in place for it until the term is saved.
TEST_F(TermEditing, ARecordingStaysInHandUntilTheTermIsSaved) {
    open();
    editor->setSourceText(u"Grace"_s);
    speak(translation);
    // Stays empty until the recorder first reports that it is idle, so later signals cannot
    // overwrite the answer from that moment.
    std::optional<bool> inHandAsItEnds;
    // Looks from within the signal, because a gap between the end of the recording and the writing
    // of the draft would be closed again before a poll could see it.
    QObject::connect(&editor->recorder(), &TermVoiceRecorder::changed, [&] {
        if (editor->recorder().isIdle() && !inHandAsItEnds) {
            inHandAsItEnds = !install.state().workInHand().isEmpty();
        }
    });
    editor->toggleRecording(translation);
    ASSERT_TRUE(test::waitUntil([&] { return inHandAsItEnds.has_value(); }));
    EXPECT_TRUE(*inHandAsItEnds);
    // Waits for the draft first, so that the next check proves the point: a written draft alone
    // does not release the work in hand.
    ASSERT_TRUE(test::waitUntil([&] { return !drafts().value(0).translationAudioPath.isEmpty(); }));
    EXPECT_FALSE(install.state().workInHand().isEmpty());

    test::await(editor->save());
    EXPECT_TRUE(install.state().workInHand().isEmpty());
}

// A recording that the draft keeps, deleted, is gone from the draft too: a crash must not bring
// it back, and the editor takes its file with it.
TEST_F(TermEditing, ADeletedRecordingLeavesTheDraft) {
    open();
    editor->setSourceText(u"Grace"_s);
    const QString deleted = record(translation);
    // The draft must already name the recording; otherwise clearing it would leave nothing to
    // remove and the test would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return drafts().value(0).translationAudioPath == deleted; }));

    editor->clearAudio(translation);
    ASSERT_TRUE(test::waitUntil([&] { return drafts().value(0).translationAudioPath.isEmpty(); }));
    // Only the recording leaves the draft. The word is still unsaved, so the draft itself stays.
    EXPECT_EQ(drafts().value(0).sourceText, u"Grace"_s);
    close();
    EXPECT_TRUE(goes(deleted));
}

TEST_F(TermEditing, ADiscardedDraftGoesWithItsAudio) {
    open();
    const QString audio = record(remark);
    test::await(editor->flushForLifecycle());
    // Closes the first editor, which leaves its draft behind, and lets a second one take the draft
    // up. The audio to be deleted was therefore not recorded by the editor that discards it.
    open();
    ASSERT_TRUE(test::waitUntil([&] { return editor->isDirty(); }));
    discards = true;
    test::await(editor->requestClose());
    close();
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_TRUE(goes(audio));
}

// A draft file that was edited by hand names the audio of another term's draft: discarding the
// one must not take the other's recording.
TEST_F(TermEditing, ADiscardedDraftLeavesTheAudioThatAnotherDraftNames) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s), test::makeTerm(u"Mercy"_s)});
    // Lies in the editor's own audio folder, so its place gives no reason to spare it; only the
    // other draft that names it does.
    const QString shared = test::makeFile(
        projectKeyTermAudioDirectory(install.state().supportFolder()) + u"/shared.m4a"_s);
    const QString project = install->projects().activeProjectId();
    for (const QString& term : {u"grace"_s, u"mercy"_s}) {
        test::await(install->keyTerms().drafts().write(
            {.projectId = project, .termId = term, .remarkAudioPath = shared}));
    }

    open(u"mercy"_s);
    ASSERT_TRUE(test::waitUntil([&] { return editor->isDirty(); }));
    // A take made by this editor, as a counterpart: the same discard must delete this file and
    // leave the shared one.
    const QString own = record(translation);
    discards = true;
    test::await(editor->requestClose());
    close();
    EXPECT_TRUE(goes(own));
    ASSERT_EQ(drafts().size(), 1);
    EXPECT_EQ(drafts().first().termId, u"grace"_s);
    EXPECT_TRUE(QFileInfo::exists(shared));
}

// Only the editor's own folder holds its recordings: a draft file edited by hand to name any other
// file must not lead a discard, or the term, to take that file.
TEST_F(TermEditing, ADraftNamingAFileElsewhereNeitherTakesNorDeletesIt) {
    // One file lies outside the support folder and the other inside it but in a different
    // subfolder, so being somewhere in the support folder is not enough either.
    const QString elsewhere = test::makeFile(install.outsidePath(u"Music/song.m4a"_s));
    const QString beside = test::makeFile(install.supportPath(u"takes/take.m4a"_s));
    const QString project = install->projects().activeProjectId();
    // An editor for a new term takes up the draft stored under the id "new".
    test::await(install->keyTerms().drafts().write({.projectId = project,
                                                    .termId = u"new"_s,
                                                    .remarkText = u"Mine"_s,
                                                    .translationAudioPath = elsewhere,
                                                    .remarkAudioPath = beside,
                                                    .translationAudioDurationMs = 900}));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return editor->isDirty(); }));
    // The text of such a draft is still taken up; only the two audio paths are dropped.
    EXPECT_EQ(editor->form().remark.text, u"Mine"_s);
    EXPECT_FALSE(editor->form().translation.hasAudio());
    EXPECT_FALSE(editor->form().remark.hasAudio());

    discards = true;
    test::await(editor->requestClose());
    close();
    EXPECT_TRUE(drafts().isEmpty());
    // Waits until the editor's session is over, because checking that a file still exists would
    // pass too early while a deletion could still follow.
    ASSERT_TRUE(test::waitUntil([&] { return !install->keyTerms().editorSession().isActive(); }));
    install.settle();
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(QFileInfo::exists(beside));
}

// Nor may it reach a file elsewhere through a link inside that folder.
TEST_F(TermEditing, ADraftNamingAFileBehindALinkNeitherTakesNorDeletesIt) {
    const QString elsewhere = test::makeFile(install.outsidePath(u"Music/song.m4a"_s));
    const QString folder = projectKeyTermAudioDirectory(install.state().supportFolder());
    // A link can only be created in a folder that exists.
    ASSERT_TRUE(QDir().mkpath(folder));
    // One link stands for a whole folder and the next for a single file. Both paths in the draft
    // begin with the audio folder, so comparing their text is not enough to see that they lead out
    // of it.
    ASSERT_TRUE(QFile::link(QFileInfo(elsewhere).path(), folder + u"/music"_s));
    ASSERT_TRUE(QFile::link(elsewhere, folder + u"/song.m4a"_s));
    const QString project = install->projects().activeProjectId();
    test::await(
        install->keyTerms().drafts().write({.projectId = project,
                                            .termId = u"new"_s,
                                            .remarkText = u"Mine"_s,
                                            .translationAudioPath = folder + u"/music/song.m4a"_s,
                                            .remarkAudioPath = folder + u"/song.m4a"_s}));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return editor->isDirty(); }));
    EXPECT_FALSE(editor->form().translation.hasAudio());
    EXPECT_FALSE(editor->form().remark.hasAudio());

    discards = true;
    test::await(editor->requestClose());
    close();
    ASSERT_TRUE(test::waitUntil([&] { return !install->keyTerms().editorSession().isActive(); }));
    install.settle();
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

// A draft that was read only after the user had begun to change the term was left alone; once the
// term is saved, it would put back what the save replaced.
TEST_F(TermEditing, ASaveTakesAlongTheTermsDraftThatWasNotTakenUp) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s)});
    test::await(install->keyTerms().drafts().write(
        {.projectId = projectId, .termId = u"grace"_s, .sourceText = u"Old grace"_s}));
    open(u"grace"_s);
    // No turn of the event loop lies between opening and this change, so the change comes before
    // the draft has been read.
    editor->setNoteText(translation, u"Favour"_s);
    test::await(editor->save());
    ASSERT_TRUE(isFinished);
    close();
    EXPECT_TRUE(drafts().isEmpty()) << "the next opening would offer it";
    EXPECT_EQ(terms().value(0).translation.text, u"Favour"_s);
}

// A stamp without a change would make this copy win over a later edit that a peer sends.
TEST_F(TermEditing, ASaveStampsOnlyAChangeAndARecasedWordIsNoDuplicateOfItsTwin) {
    ProjectKeyTerm twin = test::makeTerm(u"grace"_s);
    // The tests reach the term made from "Grace" under the id "grace", so the twin needs an id of
    // its own to stand beside it.
    twin.id = u"twin"_s;
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s), twin});
    const Timestamp stored = liveKeyTerm(install.state(), u"grace"_s)->updatedAt;
    // Without this step a new stamp could equal the old one, and the two comparisons below could
    // not tell them apart.
    install.clock().advance(1h);

    open(u"grace"_s);
    test::await(editor->save());
    EXPECT_TRUE(isFinished);
    EXPECT_EQ(liveKeyTerm(install.state(), u"grace"_s)->updatedAt, stored);

    open(u"grace"_s);
    // Apart from case and spaces this is still the term's own word. The twin has the same word,
    // but since the term already shared it before, the save goes through instead of ending as a
    // duplicate.
    editor->setSourceText(u" GRACE "_s);
    test::await(editor->save());
    EXPECT_TRUE(isFinished);
    EXPECT_TRUE(duplicateId.isEmpty());
    const ProjectKeyTerm* saved = liveKeyTerm(install.state(), u"grace"_s);
    EXPECT_EQ(saved->term.label, u"GRACE"_s);
    EXPECT_GT(saved->updatedAt, stored);
}

TEST_F(TermEditing, ADeletedTermTakesItsDraftAlong) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s)});
    open(u"grace"_s);
    // Without a word the term cannot be saved, so the flush has to leave a draft, which the
    // deletion then has to clear.
    editor->setSourceText({});
    const QString audio = record(remark);
    test::await(editor->flushForLifecycle());
    ASSERT_EQ(drafts().size(), 1);
    test::await(editor->deleteTerm());
    close();
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_TRUE(goes(audio));
}

TEST_F(TermEditing, ASaveThatTheDiskRefusesIsNoSuccess) {
    open();
    editor->setSourceText(u"Grace"_s);
    // Recorded while the disk still accepts writes, so the refusal concerns the save. The file has
    // to outlast the refused attempt for the second one to use it.
    const QString audio = record(translation);
    expectRefusedThenDone(&KeyTermEditor::save, TermEditorNotice::saveFailed);
    close();
    EXPECT_EQ(terms().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(audio));
}

TEST_F(TermEditing, ADeletionThatTheDiskRefusesIsNoSuccess) {
    test::addTerms(install.state(), {test::makeTerm(u"Grace"_s)});
    install.settle();
    open(u"grace"_s);
    expectRefusedThenDone(&KeyTermEditor::deleteTerm, TermEditorNotice::deleteFailed);
    close();
    EXPECT_TRUE(terms().isEmpty());
}

TEST_F(TermEditing, HoldsTheExitUntilItsWorkIsSaved) {
    DesktopQuitBarrier barrier;
    int exits = 0;
    QObject::connect(&barrier, &DesktopQuitBarrier::exitRequired, [&] { ++exits; });
    open();
    // A false answer means that the editor has nothing to save and the exit need not wait for it.
    EXPECT_FALSE(editor->holdExit(barrier));

    editor->setSourceText(u"Grace"_s);
    speak(translation);
    EXPECT_TRUE(editor->holdExit(barrier));
    // Asking again while the save is under way must give the same answer and not let the exit
    // through.
    EXPECT_TRUE(editor->holdExit(barrier));
    ASSERT_TRUE(test::waitUntil([&] { return exits > 0; }));
    // The recording was still running when the exit was asked for, so holding the exit also ended
    // it and put it into the term.
    EXPECT_TRUE(terms().value(0).translation.hasAudio());
    EXPECT_FALSE(editor->holdExit(barrier));
}

TEST_F(TermEditing, AnExitAskedAgainAfterAnotherHolderCalledTheFirstOffWaitsForTheSave) {
    DesktopQuitBarrier barrier;
    int exits = 0;
    QObject::connect(&barrier, &DesktopQuitBarrier::exitRequired, [&] { ++exits; });
    open();
    editor->setSourceText(u"Grace"_s);
    speak(translation);
    // Keeps the first save pending, so that the exit can be called off and asked for again before
    // that save ends.
    install.disk().setStalled(true);
    EXPECT_TRUE(editor->holdExit(barrier));
    // As another editor does whose work the disk refuses.
    barrier.abandon();
    // The save from the first request is still running. The editor must hold the new exit as well,
    // not assume that the earlier hold still counts.
    EXPECT_TRUE(editor->holdExit(barrier));
    EXPECT_TRUE(barrier.isHolding());

    install.disk().setStalled(false);
    ASSERT_TRUE(test::waitUntil([&] { return exits > 0; }));
    // Two requests share one save, and the one that was called off must not cause an exit of its
    // own.
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(terms().value(0).translation.hasAudio());
}

TEST_F(TermEditing, CallsTheExitOffWhenNeitherTermNorDraftCanBeWritten) {
    DesktopQuitBarrier barrier;
    int exits = 0;
    int calledOff = 0;
    QObject::connect(&barrier, &DesktopQuitBarrier::exitRequired, [&] { ++exits; });
    QObject::connect(&barrier, &DesktopQuitBarrier::exitCalledOff, [&] { ++calledOff; });
    // A plain file takes the place of the drafts folder, so no draft can be written. The term
    // cannot be saved either, as it has no word.
    QFile inPlaceOfFolder(install.folders().orvelApplicationSupportDirectory() +
                          u"/project_key_term_drafts"_s);
    ASSERT_TRUE(inPlaceOfFolder.open(QIODevice::WriteOnly));
    open();
    const QString audio = record(translation);

    EXPECT_TRUE(editor->holdExit(barrier));
    ASSERT_TRUE(test::waitUntil([&] { return calledOff > 0; }));
    EXPECT_EQ(notices, Notices{TermEditorNotice::saveFailed});
    EXPECT_TRUE(drafts().isEmpty());
    EXPECT_EQ(exits, 0);

    // QFile::remove() closes the file before deleting it. With the way free, the second request
    // can write the draft and the exit goes ahead, with the recording kept in it.
    inPlaceOfFolder.remove();
    EXPECT_TRUE(editor->holdExit(barrier));
    ASSERT_TRUE(test::waitUntil([&] { return exits > 0; }));
    EXPECT_EQ(drafts().value(0).translationAudioPath, audio);
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST_F(TermEditing, RefreshedPassagesLandOnTheTermAsItIsAfterTheWait) {
    ProjectKeyTerm term = test::makeTerm(u"Shepherd"_s);
    const FiaTermSource guide{u"eng"_s, u"Shepherd"_s};
    term.sources = {guide};
    term.passageRefs = {{1001001, 2002003}};
    test::addTerms(install.state(), {term});
    open(term.id);
    ASSERT_TRUE(editor->offersPassageRefresh());

    QList<TermPassageRange> guideRanges{{43010011, 43010018}};
    // Holds each load back until the test resolves it. It is optional so that each call of load
    // gets a fresh, unresolved promise.
    std::optional<Promise<>> gate;
    const TermPassageSources load = [&](ProjectKeyTerm) {
        gate.emplace();
        // The coroutine takes its values as parameters and captures nothing. Parameters are copied
        // into the coroutine's frame, whereas captures would be gone with this temporary lambda as
        // soon as the coroutine first waits.
        return [](Promise<> opened, QList<TermPassageRange> ranges,
                  TermSourcePointer source) -> QCoro::Task<TermPassageLookup> {
            co_await opened.task();
            co_return
                [ranges,
                 source](const TermSourcePointer& asked) -> std::optional<QList<TermPassageRange>> {
                    // Answers for the guide alone; nullopt says that a source was not found.
                    return asked == source ? std::optional(ranges) : std::nullopt;
                };
        }(*gate, guideRanges, guide);
    };
    // Runs up to the gate and returns, so the checks that follow see the refresh while it waits.
    auto refreshing = editor->refreshPassages(load);
    EXPECT_TRUE(editor->isRefreshing());
    EXPECT_FALSE(editor->canSave());
    EXPECT_FALSE(editor->canRefreshPassages());
    // A close request during the refresh leaves the editor open.
    test::await(editor->requestClose());
    EXPECT_FALSE(isFinished);
    // Another change reaches the stored term during the wait. Writing back the copy from before
    // the wait would lose this translation.
    ProjectKeyTerm meanwhile = *liveKeyTerm(install.state(), term.id);
    meanwhile.translation.text = u"Mchungaji"_s;
    install->keyTerms().saveProjectKeyTerm(meanwhile, projectId);
    gate->resolve();
    test::await(std::move(refreshing));

    EXPECT_FALSE(editor->isRefreshing());
    const ProjectKeyTerm* saved = liveKeyTerm(install.state(), term.id);
    // The old range {1001001, 2002003} is replaced and not merged with the guide's.
    EXPECT_EQ(saved->passageRefs, guideRanges);
    EXPECT_EQ(saved->translation.text, u"Mchungaji");
    // The load has to be called before refreshPassages() first suspends, because the next line
    // must resolve the new promise and not the one already used. The same ranges come back, which
    // gives passagesUnchanged.
    auto again = editor->refreshPassages(load);
    gate->resolve();
    test::await(std::move(again));
    term = *liveKeyTerm(install.state(), term.id);
    const TermPassageSources missing = [](ProjectKeyTerm) {
        return readyTask(TermPassageLookup(
            [](const TermSourcePointer&) -> std::optional<QList<TermPassageRange>> {
                return std::nullopt;
            }));
    };
    test::await(editor->refreshPassages(missing));
    // A missing source must not empty the ranges: the term stays equal to the copy taken before.
    EXPECT_EQ(*liveKeyTerm(install.state(), term.id), term);
    EXPECT_EQ(notices.mid(notices.size() - 2), (Notices{TermEditorNotice::passagesUnchanged,
                                                        TermEditorNotice::refreshSourceMissing}));
    EXPECT_EQ(notices.first(), TermEditorNotice::passagesUpdated);
}

} // namespace
} // namespace orvel
