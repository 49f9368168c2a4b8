/*
 * Runs the app with its real sound path on a machine whose sound devices are hidden, and holds
 * that each use of sound ends in a message. Playing a take, reading aloud and, where PocketSphinx
 * is built in, dictation are tried in turn, each on an app of its own from the fixture. Playing
 * and dictation must also come to rest, with the button back and the wake lock off.
 */
#include "app/app_navigator.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/audio/sound_cards.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Off the virtual desktop there is no sound server, and so neither speakers nor a microphone.
class WithoutSoundDevices : public testing::Test {
protected:
    // The app is a member and so is already running here; the devices are hidden before a test
    // asks for sound.
    WithoutSoundDevices() {
        test::hideSoundCards(app.profile.outsidePath({}));
        app.state().selection().selectPericope(test::makePericope());
        app.state().settings().setTabIndex(tabIndex::translate);
    }

    bool says(const QString& text) {
        return test::waitUntil([&] { return app.snackBarText() == text; });
    }

    test::TestApp app{{.realSound = true}};
};

TEST_F(WithoutSoundDevices, ATakeSaysThatItCannotBePlayed) {
    app.addTake(test::makeTake());
    app->click(u"Play"_s);
    EXPECT_TRUE(says(u"Could not play. Try again."_s));
    EXPECT_TRUE(app->waitFor(u"Play"_s));
    EXPECT_FALSE(app.wakeLock.isEnabled());
}

TEST_F(WithoutSoundDevices, ReadingAloudSaysThatItCannotBeHeard) {
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    ASSERT_TRUE(test::await(tts.initialize({})));
    // The result of speaking is not looked at: what counts is the message that the user sees.
    test::await(tts.speak(u"Hello."_s));
    EXPECT_TRUE(says(u"Could not play. Try again."_s));
}

#ifdef ORVEL_HAS_POCKETSPHINX

TEST_F(WithoutSoundDevices, DictationSaysThatItCannotListen) {
    const TranslationRecording take = app.addTake(test::makeTake());
    app.navigator().openVerseText(test::makePericope(), take, u"back_translation"_s);
    app->click(app.l10n().voiceTypingTooltip());
    // Only the start of the message is compared, since the reason follows it.
    EXPECT_TRUE(test::waitUntil([&] {
        return app.snackBarText().startsWith(u"Recording failed: ");
    })) << app.snackBarText().toStdString();
    EXPECT_TRUE(app->waitFor(app.l10n().voiceTypingTooltip()));
    EXPECT_FALSE(app.context().speech.recognizer().isListening());
    EXPECT_FALSE(app.wakeLock.isEnabled());
}

#endif

} // namespace
} // namespace orvel
