/*
 * Walks through the app without installed content: a project, a take in two sittings, a back
 * translation, a key term and comments, then a restart and a check of what was kept. `MainRoad`
 * adds its own steps to those of `Road`. The spoken verses and the voice note are tones of
 * different pitch, so the test can tell from the sound alone which recording ended up where.
 */
#include "journeys/main_road/road.h"
#include "providers/comments/comment_store.h"
#include "providers/takes/take_store.h"
#include "scripture/book_names.h"
#include "services/key_terms/active_glossary.h"

namespace orvel::test {
namespace {

/// A new user's first day, from the welcome to a take that the team has talked over.
class MainRoad : public Road {
protected:
    MainRoad() : Road({}) {}

    void chooseFirstChapter() {
        const QString genesis = localizedBookName(1, l10n().localeName());
        ASSERT_TRUE(app->waitFor(genesis));
        auto& list = app->find<ListView>();
        if (byKeyboard()) {
            tabTo(list);
            // Return opens the book, Down goes to its first chapter and Return chooses that.
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Return}) {
                app->press(key);
            }
        } else {
            app->click(genesis);
            // Opening the book puts its first chapter in row 1, right below it.
            app->click(*list.viewport(), list.rowRect(list.model()->index(1, 0)).center());
        }
    }

    // Records verse 1 at 440 Hz and sends it, then reopens the same take and adds verse 2 at 880
    // Hz. The test therefore expects one take with two markers.
    void recordThenEdit() {
        use(l10n().newRecording());
        ASSERT_TRUE(app->waitFor(u"1"_s));
        recordVerse(l10n().newRecording(), u"1"_s, [this] { speak(440); });
        use(l10n().sendTooltip());
        // The take must be shown as sent before its menu can be opened.
        ASSERT_TRUE(app->waitFor(l10n().contributorYou()));

        use(l10n().moreActions());
        use(l10n().editAction());
        recordVerse(l10n().continueRecording(), u"2"_s, [this] { speak(880); });
        use(l10n().sendTooltip());
    }

    void addKeyTerm() {
        use(l10n().projectKeyTermsTitle());
        use(l10n().projectKeyTermAdd());
        // No resource is installed: the sheet of their terms offers only a term made by hand.
        ASSERT_TRUE(app->waitFor(l10n().projectKeyTermSeedTitle()));
        chooseRow(l10n().projectKeyTermAdd());
        ASSERT_TRUE(app->waitFor(l10n().projectKeyTermSourceSection()));
        write(u"Light"_s);
        use(l10n().saveButton());
        // The editor has to close first, so that going back leaves the key terms page and not the
        // editor.
        ASSERT_TRUE(app->waitForGone(l10n().saveButton()));
        app->goBack();
    }

    // The order matters: the test expects the written comment first, the voice note second and the
    // change of status third.
    void talkItOver() {
        use(l10n().navRefine());
        write(u"Verse two is fast"_s);
        use(l10n().sendTooltip());
        use(l10n().recordVoiceNote());
        ASSERT_TRUE(app->waitFor(l10n().sendVoiceNote()));
        speak(660);
        use(l10n().sendVoiceNote());
        // The record button comes back once the note has been sent.
        ASSERT_TRUE(app->waitFor(l10n().recordVoiceNote()));
        use(localizedStatusLabel(l10n(), RecordingStatus::draft));
        use(localizedStatusLabel(l10n(), RecordingStatus::refined));
    }

    // Cuts out the stretch between the two times and trims its silence before measuring, so that
    // pauses around the tone do not count.
    static double pitchIn(const QString& path, qint64 fromMs, qint64 toMs) {
        using std::chrono::milliseconds;
        return pitchOf(
            audiblePart(part(decodeAudioFile(path), milliseconds(fromMs), milliseconds(toMs))));
    }
};

TEST_P(MainRoad, AFirstDaysWorkIsAllThereAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(setUpProject());
    ASSERT_NO_FATAL_FAILURE(chooseFirstChapter());
    // A passage opens where it is studied; with nothing installed, the way on is to translate.
    ASSERT_TRUE(app->waitFor(l10n().noResourcesTitle()));
    use(l10n().navTranslate());
    ASSERT_NO_FATAL_FAILURE(recordThenEdit());
    ASSERT_NO_FATAL_FAILURE(backTranslate(u"At first God made everything"_s));
    ASSERT_NO_FATAL_FAILURE(addKeyTerm());
    ASSERT_NO_FATAL_FAILURE(talkItOver());
    app.requestClose();
    // Restarting is only meaningful after the first run has ended.
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    app.restart();

    EXPECT_TRUE(app->waitFor(u"Verse two is fast"_s));
    EXPECT_EQ(sortedActiveKeyTerms(app.state()).size(), 1);
    const auto takes = app.state().takes().currentRecordings();
    ASSERT_EQ(takes.size(), 1);
    const TranslationRecording& take = takes.front();
    EXPECT_EQ(take.status, RecordingStatus::refined);
    ASSERT_EQ(take.verseMarkers.size(), 2);
    EXPECT_EQ(take.verseMarkers[0].backTranslation, u"At first God made everything"_s);
    // The second marker divides the sound: if it is at 1600 ms, 0 to 1600 must be near 440 Hz and
    // the rest near 880 Hz. A lost or swapped part would show as the wrong pitch.
    EXPECT_NEAR(pitchIn(take.filePath, 0, take.verseMarkers[1].positionMs), 440, 20);
    EXPECT_NEAR(pitchIn(take.filePath, take.verseMarkers[1].positionMs, take.durationMs), 880, 20);

    // The third comment tells of the new status.
    const auto comments = app.state().comments().refineCommentsFor(take.id);
    // Must hold before the second comment is read by its index.
    ASSERT_EQ(comments.size(), 3);
    // `value` throws if this comment has no audio, so a wrong order fails here too.
    EXPECT_NEAR(pitchIn(comments[1].audioPath.value(), 0, comments[1].audioDurationMs), 660, 20);
}

// The Arabic run also uses the smallest window, so the steps have to work where space is short.
INSTANTIATE_TEST_SUITE_P(Ways, MainRoad,
                         testing::Values(Way{"ByMouse", u"en"_s, {1100, 760}},
                                         Way{"InArabicAndNarrow", u"ar"_s, {360, 560}},
                                         Way{"ByKeyboard", u"en"_s, {1100, 760}, true}),
                         testing::PrintToStringParamName());

} // namespace
} // namespace orvel::test
