// Kills the application at random moments of a voice note: while it is recorded, while it is
// continued after its preview and its parts are joined, and while it is sent. The next start must
// hold the note once: as a comment, or given back in the composer, paused, to be sent from there.

#include "models/formats/time_format.h"
#include "platform/preferences/work_journal.h"
#include "providers/comments/comment_store.h"
#include "services/refine/voice_note_recorder.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/refine/refine_stage.h"
#include "utils/json.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_VOICE_NOTE";

/// What the child does once the microphone has heard the note: records on, sends it, pauses,
/// previews, records a second part and sends the two joined, or pauses, plays its preview and
/// discards it.
enum class Ending { record, send, continueAndSend, playAndDiscard };
constexpr std::array endings{Ending::record, Ending::send, Ending::continueAndSend,
                             Ending::playAndDiscard};

QString childValue(Ending ending, const QString& base) {
    return QString::number(static_cast<int>(ending)) + u'|' + base;
}

void speak(TestApp& app, std::chrono::milliseconds length, qint64 shownMs) {
    app.audio.microphone()->speak(tone(440, length));
    ASSERT_TRUE(app->waitFor(formatAudioPositionMs(shownMs)));
}

/// Waits until the parts on disk hold all but the last half second of what the microphone heard,
/// so that what a kill takes depends on the kill, not on how far a busy machine lets the encoder
/// fall behind. All parts count: a busy encoder may not have made the newest one's file yet, and
/// the one before it would pass for it.
void awaitEncoded(TestApp& app, std::chrono::milliseconds heard) {
    const QDir folder(app.profile.supportPath(u"refine_comments"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            std::chrono::milliseconds onDisk{};
            for (const QFileInfo& part : folder.entryInfoList({u"comment_*.m4a"_s}, QDir::Files)) {
                onDisk += lengthOf(decodeAudioFile(part.filePath()));
            }
            return onDisk >= heard - 500ms;
        },
        30s));
}

/// In the child: records a note of a second, says so, and ends as the parent asked. It runs on
/// until killed.
TEST(InterruptedVoiceNote, ChildRecordsANote) {
    ORVEL_CHILD_TEST_VALUE(value, profileVariable);
    const auto ending = static_cast<Ending>(value.section(u'|', 0, 0).toInt());
    TestApp app{{.profileBase = value.section(u'|', 1)}};
    openInRefine(app);
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().sendVoiceNote()));
    ASSERT_NO_FATAL_FAILURE(speak(app, 1s, 1000));
    if (ending == Ending::continueAndSend) {
        app->click(app.l10n().pauseTooltip());
        app->click(app.l10n().previewTooltip());
        app->click(app.l10n().continueRecording());
        ASSERT_TRUE(app->waitFor(app.l10n().sendVoiceNote()));
        ASSERT_NO_FATAL_FAILURE(speak(app, 1s, 2000));
    }
    ASSERT_NO_FATAL_FAILURE(awaitEncoded(app, ending == Ending::continueAndSend ? 2s : 1s));
    tellParent("spoken");
    if (ending == Ending::playAndDiscard) {
        app->click(app.l10n().pauseTooltip());
        app->click(app.l10n().previewTooltip());
        ASSERT_TRUE(app->waitFor(app.l10n().continueRecording()));
        app->click(app.l10n().discardVoiceNote());
    } else if (ending != Ending::record) {
        app->click(app.l10n().sendVoiceNote());
    }
    std::ignore = waitUntil([] { return false; }, 1min);
}

/// The voice notes of the take's thread.
QList<RefineComment> notesOn(const TestApp& app) {
    QList<RefineComment> notes = commentsOn(app);
    notes.removeIf([](const RefineComment& comment) { return !comment.isAudio(); });
    return notes;
}

/// Whether the journal names a note in hand, which the start gives back unless a comment holds it.
bool journalsANote(TestApp& app) {
    const auto names = readWorkJournal(app.profile.preferences(), unsentVoiceNoteJournalKey);
    return names && names->is_array() && !names->empty();
}

/// A note is given back, or the journal lets go of the one that a comment holds or a discard
/// took: either way the start has settled what was in hand.
bool settledWhatWasInHand(TestApp& app) {
    return app->shows(app.l10n().sendVoiceNote()) || !journalsANote(app);
}

/// Starts the application on what the kill left, and sends the note that it gives back, if any.
/// Gives the one voice note of the thread; none, as it should, of a note whose discard was done.
std::optional<RefineComment> restartAndSend(const QString& base, Ending ending,
                                            bool& wasGivenBack) {
    TestApp app{{.install = Install::empty, .profileBase = base}};
    openInRefine(app);
    await(app.state().allRecordsRead());
    const QList<RefineComment> sent = notesOn(app);
    EXPECT_TRUE(waitUntil([&] { return settledWhatWasInHand(app); }));
    wasGivenBack = app->shows(app.l10n().sendVoiceNote());
    if (wasGivenBack) {
        EXPECT_TRUE(app->shows(app.l10n().previewTooltip()));
        app->click(app.l10n().sendVoiceNote());
        EXPECT_TRUE(waitUntil([&] { return notesOn(app).size() > sent.size(); }));
    }
    const QList<RefineComment> notes = notesOn(app);
    if (ending == Ending::playAndDiscard && !wasGivenBack) {
        EXPECT_TRUE(notes.isEmpty());
        return std::nullopt;
    }
    EXPECT_EQ(notes.size(), 1);
    if (notes.size() != 1) {
        return std::nullopt;
    }
    EXPECT_TRUE(QFileInfo(*notes[0].audioPath).isFile());
    // A note given back is no longer in hand once sent: the next start leaves the thread alone.
    app.restart();
    openInRefine(app);
    await(app.state().allRecordsRead());
    EXPECT_TRUE(waitUntil([&] { return settledWhatWasInHand(app); }));
    EXPECT_FALSE(app->shows(app.l10n().sendVoiceNote()));
    EXPECT_EQ(notesOn(app).size(), 1);
    return notes[0];
}

TEST(InterruptedVoiceNote, AKilledNoteComesBackOnceAndIsNeverSentTwice) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    constexpr int rounds = 3;
    int givenBack = 0;
    for (int life = 0; life < rounds * std::ssize(endings); ++life) {
        SCOPED_TRACE(life);
        const Ending ending = endings.at(life % endings.size());
        const QTemporaryDir base;
        const auto child = startChildTest(u"InterruptedVoiceNote.ChildRecordsANote"_s,
                                          profileVariable, childValue(ending, base.path()));
        ASSERT_TRUE(waitForLine(*child, "spoken"));
        killWithin(*child, 1500ms, random);

        bool wasGivenBack = false;
        const auto note = restartAndSend(base.path(), ending, wasGivenBack);
        if (ending == Ending::playAndDiscard && !wasGivenBack) {
            continue;
        }
        ASSERT_TRUE(note);
        givenBack += wasGivenBack ? 1 : 0;
        if (ending == Ending::record) {
            EXPECT_TRUE(wasGivenBack);
        }
        // What the encoder had written by the kill: all but its last half second.
        const qint64 spokenMs = ending == Ending::continueAndSend ? 2000 : 1000;
        EXPECT_GE(note->audioDurationMs, spokenMs - 600);
        EXPECT_GT(lengthOf(audiblePart(decodeAudioFile(*note->audioPath))), 400ms);
    }
    EXPECT_GE(givenBack, rounds);
}

// The store holds a comment back until the comments are read: the journal must name its note
// until then, or a kill in between would leave the file to no one.
TEST(InterruptedVoiceNote, ANoteSentBeforeTheCommentsAreReadStaysJournalledUntilStored) {
    TestApp app;
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment(u"stored"_s));
    app.save();
    app.profile.readListsLate(CommentStore::preferenceLists());
    app.stop();
    app.profile.disk().setListsStalled(true);
    app.start();
    openInRefine(app);
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().sendVoiceNote()));
    ASSERT_NO_FATAL_FAILURE(speak(app, 1s, 1000));
    app->click(app.l10n().sendVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().recordVoiceNote()));
    EXPECT_TRUE(journalsANote(app));

    app.profile.disk().setListsStalled(false);
    await(app.state().allRecordsRead());
    EXPECT_EQ(notesOn(app).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return !journalsANote(app); }));
}

} // namespace
} // namespace orvel::test
