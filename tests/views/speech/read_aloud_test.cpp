/*
 * Drives the read-aloud controls of a report and of a help row with a test speech device, whose
 * list of spoken sentences the tests check. A click or a changed setting passes through the widget
 * to the one TtsService that the tests watch. Speech runs asynchronously, so the tests wait for
 * playback to reach a state before they go on. The playback coordinator knows the active player,
 * and reading must give up its place there when it pauses or its widget goes.
 */
#include "models/content_text/html_text.h"
#include "services/playback/playback_services.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "views/speech/assist_read_aloud.h"
#include "views/speech/sentence_text.h"
#include "views/speech/verse_text_whole_take_help_row.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::waitUntil;

const QString report = u"<h2>Report</h2><p>Verses 3–5 are clear. One name is missing.</p>"_s;

class ReadAloud : public testing::Test {
protected:
    // Initializes the service and selects the refine tab before the widget is shown; a reading
    // pauses when that tab is left.
    AssistReadAloud& showReport(const QString& language = u"en"_s) {
        EXPECT_TRUE(test::await(tts.initialize({})));
        settings.setTabIndex(tabIndex::refine);
        return app.show(new AssistReadAloud(
            app.context().translate.sectionTexts.readAloud, tts,
            {.html = report, .text = htmlToPlainText(report), .contentLanguage = language}));
    }

    // Needs the text to be on screen, and aims at the first occurrence of the word, so the word
    // must not appear in an earlier sentence.
    void clickOn(const QString& word) const {
        auto& view = app->find<SentenceText>();
        app->click(view, view.characterRect(int(view.accessibleName().indexOf(word))).center());
    }

    test::TestApp app;
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    SettingsStore& settings = app.state().settings();
    PlaybackCoordinator& coordinator = app.context().translate.playback.coordinator();
    const QStringList& spoken = app.speech.speech.spoken;
};

TEST_F(ReadAloud, ANewRateOrVoiceRestartsTheClickedSentence) {
    showReport();
    app->click(u"Show text"_s);
    clickOn(u"name"_s);
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    app->click(u"Speech speed"_s);
    app->click(u"Change voice"_s);
    app->click(u"Brian"_s);
    // The click speaks the sentence once, and the new speed and the new voice once more each,
    // which makes three.
    ASSERT_TRUE(waitUntil([&] { return spoken.size() == 3; }));
    EXPECT_EQ(spoken, QStringList(3, u"One name is missing."_s));
    EXPECT_EQ(tts.speechRate(), 1.25);
    EXPECT_EQ(settings.ttsSpeechRate(), 1.25);
    EXPECT_EQ(settings.ttsVoiceName(), u"test.Brian"_s);

    app->click(u"Change voice"_s);
    app->click(u"System default"_s);
    EXPECT_EQ(settings.ttsVoiceName(), QString());
    EXPECT_FALSE(tts.selectedVoice());
}

// A reading in another language leaves the service on that language's default voice; the report
// is read in the stored voice all the same, from its play button as from a sentence.
TEST_F(ReadAloud, ReadsInTheStoredVoiceAfterAReadingInAnotherLanguage) {
    showReport();
    app->click(u"Show text"_s);
    settings.setTtsVoiceName(u"test.Brian"_s);
    for (const bool fromSentence : {false, true}) {
        SCOPED_TRACE(fromSentence);
        test::await(tts.stop());
        test::await(tts.setLocale(u"fr-FR"_s));
        // Without this check the loop could prove nothing: a voice that was still selected would
        // simply be found again below.
        ASSERT_FALSE(tts.selectedVoice());
        if (fromSentence) {
            clickOn(u"name"_s);
        } else {
            app->click(u"Listen"_s);
        }
        ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
        ASSERT_TRUE(tts.selectedVoice());
        EXPECT_EQ(tts.selectedVoice()->name, u"test.Brian"_s);
    }
}

TEST_F(ReadAloud, LeavingTheTabPausesAndAnotherPlayerStops) {
    showReport();
    app->click(u"Listen"_s);
    ASSERT_TRUE(waitUntil([&] { return tts.nativeStarted(); }));
    settings.setTabIndex(tabIndex::translate);
    // A pause also gives up the coordinator's active place, and Resume has to work from there.
    EXPECT_TRUE(waitUntil([&] { return tts.isPaused() && !coordinator.activeOwnerId(); }));

    app->click(u"Resume"_s);
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    coordinator.activate(u"take"_s);
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
}

TEST_F(ReadAloud, WithoutAVoiceTheTextIsAlwaysShownAndInert) {
    showReport(u"ha"_s);
    // The text is on screen without a click on "Show text", and a click on a sentence claims no
    // playback.
    clickOn(u"name"_s);
    EXPECT_TRUE(app->shows(u"noVoiceButton"_s));
    EXPECT_FALSE(app->shows(u"Hide text"_s));
    EXPECT_FALSE(coordinator.activeOwnerId());
}

TEST_F(ReadAloud, TheHelpRowSpeaksUntilItIsClosed) {
    auto& help = app.show(new VerseTextWholeTakeHelpRow(
        app.context().translate.sectionTexts.readAloud, u"Short"_s, u"Longer."_s));
    app->click(u"Hear again"_s);
    ASSERT_TRUE(waitUntil([&] { return tts.nativeStarted(); }));
    EXPECT_EQ(spoken, QStringList{u"Longer."_s});

    // Deleting the row is what ends the speech here; the reference help must not be used after it.
    delete &help;
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(coordinator.activeOwnerId());
}

} // namespace
} // namespace orvel
