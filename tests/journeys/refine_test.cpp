/*
 * Drives the Refine tab as a user would and judges playback by ear. Takes and notes are made of
 * pure tones that change pitch at known moments, so the pitch a Listener hears tells which part of
 * the sound was played, while the player's own position is checked beside it. The fixture opens
 * such a take before each of its tests; the tests after it build their own app, because they need
 * another header, other verse marks or a take recorded on the spot. Work that ends in its own time
 * is waited for on the screen, in the stores or on disk before the next step.
 */
#include "providers/comments/comment_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/comment_bubble.h"
#include "screens/refine/quotable_text.h"
#include "screens/refine/refine_screen.h"
#include "support/audio/virtual_sound.h"
#include "support/key_terms/term_builders.h"
#include "support/refine/refine_stage.h"
#include "utils/files.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/text_field.h"
#include "views/waveform/waveform_timeline.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Whether some fifth of a second of the sound has this pitch.
bool holdsPitch(const Sound& sound, double hertz) {
    // The windows overlap by half, so a tone of 300 ms or more fills at least one of them wherever
    // it begins. A sound shorter than 200 ms has no window and holds no pitch, so an expected
    // absence means something only beside an expected presence.
    for (auto at = 0ms; at + 200ms <= lengthOf(sound); at += 100ms) {
        // The tones told apart this way lie at least 100 Hz from one another, so a margin of 15
        // cannot take one for its neighbour.
        if (std::abs(pitchOf(part(sound, at, at + 200ms)) - hertz) < 15) {
            return true;
        }
    }
    return false;
}

class RefineJourney : public testing::Test {
protected:
    /// The take's pitch tells its time: 300 Hz until 0:06, 500 until 0:12, 700 until 0:15, then
    /// 900.
    RefineJourney() {
        TranslationRecording take = makeTakeWithVerses();
        // The file has to be in place before the take is opened below, since the tests play it
        // from there.
        take.filePath =
            writeAudioFile(app.profile.supportPath(u"recordings/rec_1/take.m4a"_s),
                           tone(300, 6s) + tone(500, 6s) + tone(700, 3s) + tone(900, 5s));
        openInRefine(app, take);
    }

    // The comment goes with whatever is chosen at that moment: one test drags a range on the track
    // first, another drags over a word to quote it.
    void send(const QString& text) {
        app->fill(app->find<TextField>(), text);
        app->click(l10n.sendTooltip());
    }

    // Adds 1.5 s of one tone to the recording under way. The send button is waited for first, as
    // the sign that the recorder is open. A failed assertion here leaves only this helper, and the
    // calling test goes on.
    void speak(double hertz) {
        ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
        await(playIntoMicrophone(
            writeAudioFile(app.profile.outsidePath(u"voice.wav"_s), tone(hertz, 1500ms))));
    }

    /// The pitch that the take starts with when "play" is pressed now.
    double pitchAtPlayhead() {
        // The listener is there before the press, so the very start of the playback is caught.
        Listener listener;
        app->click(l10n.playTooltip());
        EXPECT_TRUE(waitUntil([&] { return lengthOf(audiblePart(listener.heard())) > 400ms; }));
        app->click(l10n.pauseTooltip());
        // Skips the first 100 ms of what is heard and measures the next 300; the wait above saw to
        // it that so much was played. The playhead has moved on by then, so a caller cannot count
        // on its earlier position.
        return pitchOf(part(listener.heardUntilQuiet(), 100ms, 400ms));
    }

    // Members are built before the constructor's body runs, so the profile's folders can already
    // be asked for when the take is written.
    TestApp app{{.realSound = true}};
    const AppLocalizations l10n;
};

TEST_F(RefineJourney, ACommentOnARangePlaysThatRangeAfterARestart) {
    auto& track = app->find<RefineTrack>();
    // The range takes in the whole 500 Hz stretch (0:06 to 0:12) and the first two seconds of the
    // 700 Hz one. It begins inside verse 2, marked at 0:05, and ends inside verse 3, marked at
    // 0:12, hence "v. 2–3" below.
    app->drag(track, pointAt(track, 6000), pointAt(track, 14'000));
    send(u"Too fast here"_s);
    // The comment must come back from what was saved, as the restart drops what was held in
    // memory.
    app.save();
    app.restart();

    ASSERT_TRUE(app->waitFor(u"Too fast here"_s));
    EXPECT_TRUE(app->shows(u"v. 2–3"_s));
    EXPECT_TRUE(app->shows(u"from 0:06 to 0:14"_s));
    Listener listener;
    app->click(u"v. 2–3 from 0:06 to 0:14"_s);
    // Nobody presses pause here: the button goes away when the range has played to its end.
    ASSERT_TRUE(app->waitForGone(l10n.pauseTooltip()));
    const Sound heard = listener.heardUntilQuiet();
    EXPECT_TRUE(holdsPitch(heard, 500));
    EXPECT_TRUE(holdsPitch(heard, 700));
    // 300 Hz would mean that the playback began before 0:06, and 900 that it ran on past 0:15.
    EXPECT_FALSE(holdsPitch(heard, 300));
    EXPECT_FALSE(holdsPitch(heard, 900));

    const RefinePlayer& player = app->find<RefineScreen>().player();
    EXPECT_TRUE(player.isPaused());
    // After the range the playhead is back at its start rather than at 0:14, so a plain press on
    // play begins with 500 Hz.
    EXPECT_EQ(player.positionMs(), 6000);
    EXPECT_NEAR(pitchAtPlayhead(), 500, 15);
}

TEST_F(RefineJourney, TheFiveSecondStepsStopAtTheTakesEndsFromTheKeyboard) {
    const RefinePlayer& player = app->find<RefineScreen>().player();
    // Only the sign of `seconds` counts, as it picks the button; `times` is how often Space
    // presses it.
    const auto step = [&](int seconds, int times) {
        app->find(seconds < 0 ? l10n.seekBackSecondsTooltip(5) : l10n.seekForwardSecondsTooltip(5))
            .setFocus(Qt::TabFocusReason);
        for (int time = 0; time < times; ++time) {
            app->press(Qt::Key_Space);
        }
    };
    // From 0 the steps back must stay at 0. Were they counted below it, the two steps forward
    // would end at 0 instead of 10'000.
    step(-5, 2);
    step(5, 2);
    EXPECT_EQ(player.positionMs(), 10'000);
    EXPECT_NEAR(pitchAtPlayhead(), 500, 15);

    // Listening has moved the playhead beyond 10 s, so three steps would reach past 25 s and are
    // held at the end, 20 s. One step back then lands on exactly 15'000, where the 900 Hz tone
    // begins.
    step(5, 3);
    EXPECT_EQ(player.positionMs(), 20'000);
    step(-5, 1);
    EXPECT_EQ(player.positionMs(), 15'000);
    EXPECT_NEAR(pitchAtPlayhead(), 900, 15);
}

TEST_F(RefineJourney, AVoiceNoteInTwoPartsIsOneFileUntilItIsRemoved) {
    app->click(l10n.recordVoiceNote());
    speak(400);
    app->click(l10n.pauseTooltip());
    {
        // This listener lives only for the preview, so it hears the first part alone.
        Listener listener;
        app->click(l10n.previewTooltip());
        ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
        // The preview has ended by itself once its pause button is gone; only then is the
        // recording continued.
        ASSERT_TRUE(app->waitForGone(l10n.pauseTooltip()));
        EXPECT_TRUE(holdsPitch(listener.heardUntilQuiet(), 400));
    }
    app->click(l10n.continueRecording());
    speak(800);
    app->click(l10n.sendVoiceNote());

    auto& bubble = app->find<CommentBubble>();
    const QDir folder(app.profile.supportPath(u"refine_comments"_s));
    const QStringList files = folder.entryList(QDir::Files);
    // Both parts must have ended up in a single file, and the comment must point to that one.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(commentsOn(app).first().audioPath, folder.filePath(files.first()));
    Listener listener;
    app->click(*bubble.findChild<TransportButton*>());
    ASSERT_TRUE(app->waitForGone(l10n.pauseTooltip()));
    const Sound heard = listener.heardUntilQuiet();
    // The first part lasts 1.5 s, so this slice lies well within it: 400 Hz here and 800 anywhere
    // in the note show that both parts are there, the earlier one first.
    EXPECT_NEAR(pitchOf(part(heard, 200ms, 700ms)), 400, 15);
    EXPECT_TRUE(holdsPitch(heard, 800));

    app->click(l10n.addReactionTooltip());
    app->click(u"👂"_s);
    EXPECT_TRUE(waitUntil([&] { return commentsOn(app).first().hasReactions(); }));
    app->longPress(bubble, QPoint(4, 20));
    app->click(l10n.removeAction());
    EXPECT_TRUE(app->waitFor(l10n.noCommentsYet()));
    // The file may go a little later than the comment disappears from the screen, so its removal
    // is waited for.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(folder.filePath(files.first())); }));
}

// A note plays alongside the take, but it must not go on into a take recorded on the next tab.
TEST_F(RefineJourney, AVoiceNoteStopsWhenTheTabIsLeft) {
    // The note is put straight into the store, with a file of 4 s and a duration that matches it.
    RefineComment note = makeComment(u"note"_s);
    note.audioPath =
        writeAudioFile(app.profile.supportPath(u"refine_comments/note.m4a"_s), tone(400, 4s));
    note.audioDurationMs = 4000;
    app.state().comments().addRefineComment(note);
    auto& bubble = app->find<CommentBubble>();
    {
        Listener listener;
        app->click(*bubble.findChild<TransportButton*>());
        // Leaving counts only while the note is sounding: over 300 ms have been heard, and seconds
        // of it are still to come.
        ASSERT_TRUE(waitUntil([&] { return lengthOf(audiblePart(listener.heard())) > 300ms; }));
    }
    app->click(l10n.navTranslate());
    // A fresh listener hears only what sounds after the tab is left. A short tail is allowed, far
    // less than the rest of the note.
    Listener listener;
    EXPECT_LT(lengthOf(audiblePart(listener.heardUntilQuiet())), 300ms);
}

TEST_F(RefineJourney, AQuoteLeadsBackToItsWordAndItsVerse) {
    app->click(l10n.expandText());
    // The verse is found by its shown text; the cast to a reference throws if that widget is of
    // another type.
    auto& verse = dynamic_cast<QuotableText&>(app->find(u"2 Light was with God from the start."_s));
    // A text cursor at position n stands just before character n, so the centre of its rectangle
    // is where a drag has to begin or end.
    const auto beforeCharacter = [&verse](int position) {
        QTextCursor cursor(verse.document());
        cursor.setPosition(position);
        return verse.cursorRect(cursor).center();
    };
    // In "2 Light was…" the word takes up characters 2 to 6, so a drag from before 2 to before 7
    // quotes "Light" without its spaces.
    app->drag(verse, beforeCharacter(2), beforeCharacter(7));
    send(u"Is this the right word?"_s);
    // The text is folded away so that the click on the quote has to open it again.
    app->click(l10n.collapseText());

    app->click(u"Light"_s);
    ASSERT_TRUE(app->waitFor(l10n.collapseText()));
    QStringList highlighted;
    for (const QuotableText* text : app->all<QuotableText>()) {
        if (!text->highlightedWords().isEmpty()) {
            // Two characters of the verse's own text, "2 ", go before the highlighted word, giving
            // "2 Light". Comparing the whole list also shows that no other verse is highlighted.
            highlighted.append(text->toPlainText().left(2) + text->highlightedWords());
        }
    }
    EXPECT_EQ(highlighted, QStringList{u"2 Light"_s});
    EXPECT_EQ(app->find<RefineScreen>().player().positionMs(), 5000);
}

// Two chips tapped without moving the cursor mark two verses at one moment: the keys step over
// them as over one verse, both ways.
// A take stored by an older install may declare in its header less than the sound it holds, which
// the player tells as the take's length and keeps its seeks within: the rest can still be reached
// from the keyboard, and heard.
TEST(RefineOfAnOlderTake, ReachesTheSoundPastWhatItsHeaderDeclares) {
    TestApp app{{.realSound = true}};
    const AppLocalizations l10n;
    TranslationRecording take = makeTakeWithVerses();
    // As that install counted it, a little short of the sound, so that the count shows.
    take.durationMs = 19'000;
    const QString path = app.profile.supportPath(u"recordings/rec_1/take.m4a"_s);
    // The sound lasts 6 + 9 + 5 = 20 s, but the header is made to declare 8. The plain file is
    // written and read back first, then replaced at the same path.
    writeFileDurably(
        path,
        declaringLength(
            readFile(writeAudioFile(path, tone(300, 6s) + tone(500, 9s) + tone(900, 5s))), 8s));
    take.filePath = path;
    openInRefine(app, take);
    const RefinePlayer& player = app->find<RefineScreen>().player();
    app->click(l10n.playTooltip());
    // Playing brings out the real length: over 19'900 can come neither from the header's 8 s nor
    // from the take's stored 19 s.
    ASSERT_TRUE(waitUntil([&] { return player.durationMs() > 19'900; }));
    app->click(l10n.pauseTooltip());

    app->find(l10n.seekForwardSecondsTooltip(5)).setFocus(Qt::TabFocusReason);
    // Three steps from just after the start lead past 15 s, where the 900 Hz tone begins; held
    // within the declared 8 s, they could not get there.
    for (int time = 0; time < 3; ++time) {
        app->press(Qt::Key_Space);
    }
    EXPECT_GT(player.positionMs(), 15'000);
    Listener listener;
    app->click(l10n.playTooltip());
    EXPECT_TRUE(waitUntil([&] { return lengthOf(audiblePart(listener.heard())) > 400ms; }));
    app->click(l10n.pauseTooltip());
    EXPECT_NEAR(pitchOf(part(listener.heardUntilQuiet(), 100ms, 400ms)), 900, 15);
    EXPECT_NEAR(player.durationMs(), 20'000, 100);
}

TEST(RefineVerseSteps, VersesMarkedAtOneMomentDoNotStopTheStepsFromTheKeyboard) {
    TestApp app;
    const AppLocalizations l10n;
    TranslationRecording take = makeTakeWithVerses();
    QList<TranslationVerseMarker> markers = take.verseMarkers;
    // Verse 4 now shares its moment with the mark already at 5 s, and stands in the list after the
    // later mark at 12 s.
    markers.append({.verseStart = 4, .positionMs = 5000});
    take.verseMarkers = markers;
    openInRefine(app, take);
    const RefinePlayer& player = app->find<RefineScreen>().player();
    const auto step = [&](const QString& name) {
        app->find(name).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Space);
        return player.positionMs();
    };
    // Had the keys gone from mark to mark, the second press would have stayed at 5000. The way
    // back meets the same pair from the other side.
    EXPECT_EQ(step(l10n.nextSection()), 5000);
    EXPECT_EQ(step(l10n.nextSection()), 12'000);
    EXPECT_EQ(step(l10n.previousSection()), 5000);
    EXPECT_EQ(step(l10n.previousSection()), 0);
}

TEST(RefineFlagJourney, ATermMarkedTwiceIsOneFlagThatLeadsToBothPlaces) {
    TestApp app({.realSound = true});
    const AppLocalizations l10n;
    // The control is looked up again on each try, so it may be replaced while it is waited for.
    const auto clickWhenReady = [&app](const QString& name) {
        EXPECT_TRUE(waitUntil([&] { return app->find(name).isEnabled(); }));
        app->click(name);
    };
    ProjectKeyTerm grace = makeTerm(u"Grace"_s);
    grace.handPassageRefs = {{43'003'016, 43'003'018}};
    addTerms(app.state(), {grace});
    app.state().selection().selectPericope(makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);

    app->click(u"New recording"_s);
    ASSERT_TRUE(app->waitFor(u"term-chip-grace"_s));
    // The same name serves twice: the first click brings up the recorder with its term chips, this
    // one starts the recording.
    clickWhenReady(u"New recording"_s);
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    await(playIntoMicrophone(
        writeAudioFile(app.profile.outsidePath(u"voice.wav"_s), tone(440, 2500ms))));
    clickWhenReady(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    auto& timeline = app->find<WaveformTimeline>();
    // Each tap puts the playhead at a moment within the 2.5 s recorded, and the long press then
    // marks the term there.
    for (const auto moment : {1000ms, 1500ms}) {
        app->click(timeline, QPoint(qRound(timeline.xOf(moment)), timeline.height() / 2));
        // A mere tap on a marked term would go to its mark.
        QWidget& chip = app->find(u"term-chip-grace"_s);
        ASSERT_TRUE(waitUntil([&] { return chip.isEnabled(); }));
        app->longPress(chip);
    }
    clickWhenReady(l10n.sendTooltip());
    ASSERT_TRUE(waitUntil([&] { return !app.state().takes().currentRecordings().isEmpty(); }));
    // The marks are copied, so they stay valid whatever the store does while the next tab is open.
    const QList<TakeTermMark> marks = app.state().takes().currentRecordings().first().termMarks;
    ASSERT_EQ(marks.size(), 2);

    app->click(l10n.navRefine());
    auto& track = app->find<RefineTrack>();
    for (const TakeTermMark& mark : marks) {
        // Both rounds press at the first mark: its one flag must list a row for each place. The
        // rows are named by the stored positions, which need not be exactly 1000 and 1500, as the
        // taps were rounded to whole pixels.
        app->click(track,
                   pointAt(track, marks[0].positionMs) + QPoint(0, RefineTrack::stripHeight));
        app->click(u"term-group-row-grace-%1"_s.arg(mark.positionMs));
        ASSERT_TRUE(app->waitFor(l10n.editAction()));
        app->goBack();
        EXPECT_EQ(app->find<RefineScreen>().player().positionMs(), mark.positionMs);
    }
}

} // namespace
} // namespace orvel::test
