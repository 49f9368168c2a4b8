// Starts that fail, or find nothing to play: the card ends stopped and says so, and holds no claim
// on playback.

#include "services/reference_playback/reference_player_test.h"

#include <QFile>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// The user gave up waiting and played something else: the step whose audio then fails is not read
// aloud over it.
TEST_F(ReferencePlayerTest, AStartThatFailsAfterAnotherPlayerTookOverLeavesThatOnePlaying) {
    const QString otherPlayer = u"take:other"_s;
    auto& controller = open(studyStepWith(u"/audio/step.mp3"_s));
    run(controller.transport().togglePlayPause()); // So that the engine is there to hold.
    run(controller.transport().stop());
    failAfterAnotherPlayerTookOver([&] { return controller.transport().togglePlayPause(); },
                                   otherPlayer);
    EXPECT_FALSE(tts.isActive());
    EXPECT_TRUE(owns(otherPlayer));
    EXPECT_EQ(controller.playhead().state(), PlayerState::stopped);
}

TEST_F(ReferencePlayerTest, AStartThatFailsLeavesNoClaimOnPlayback) {
    const ReferenceAudio withoutPassage{.type = ReferenceKind::scripture,
                                        .sourceId = u"web"_s,
                                        .audioUrl = u"/audio/mrk_001.mp3"_s};
    for (const ReferenceAudio& reference :
         {recordingAt(makeFile(install.outsidePath(u"take.m4a"_s))), scripture(), withoutPassage}) {
        SCOPED_TRACE(reference.key().toStdString());
        auto& controller = open(reference);
        device().failNextPlay();
        run(controller.transport().togglePlayPause());
        EXPECT_EQ(controller.playhead().state(), PlayerState::stopped);
        EXPECT_FALSE(ownsPlayback()) << "a silent card held playback";
    }
}

TEST_F(ReferencePlayerTest, APickedStretchThatFailsToStartIsReadAloudOrLeavesNoClaim) {
    const struct {
        QString language;
        bool readsAloud;
    } cases[] = {{u"eng"_s, true}, {u"hau"_s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        ReferenceAudio reference = scripture();
        reference.translationInfo->language = c.language;
        auto& controller = open(reference);
        QStringList notices;
        QObject::connect(&controller, &ReferenceAudioPlayerController::audioUnavailable,
                         [&](const QString& language) { notices.append(language); });
        controller.verses().selectScriptureTimeRange(5000, 6500);
        device().failNextPlay();
        run(controller.transport().togglePlayPause());
        EXPECT_EQ(controller.isScriptureTtsMode(), c.readsAloud);
        EXPECT_EQ(ownsPlayback(), c.readsAloud) << "a silent card held playback";
        EXPECT_EQ(notices, c.readsAloud ? QStringList() : QStringList{c.language});
        run(controller.transport().stop());
    }
}

TEST_F(ReferencePlayerTest, APickedStretchOfATakeThatFailsToStartEndsStoppedWithoutAClaim) {
    auto& controller = open(recordingAt(makeFile(install.outsidePath(u"take.m4a"_s))));
    controller.verses().selectRecordingTimeRange(1000, 3000);
    device().failNextPlay();
    run(controller.transport().togglePlayPause());
    EXPECT_EQ(controller.playhead().state(), PlayerState::stopped);
    EXPECT_FALSE(controller.playhead().previewWindow());
    EXPECT_FALSE(ownsPlayback()) << "a silent card held playback";

    run(controller.transport().togglePlayPause());
    EXPECT_EQ(device().state(), PlayerState::playing) << "the stretch plays when asked again";
    EXPECT_TRUE(ownsPlayback());
}

// An engine that fell silent with a service failure stays listed with its voices, and is no longer
// ready: play on a note reaches the service, which says no.
TEST_F(ReferencePlayerTest, ANoteThatTheServiceCannotReadLeavesNoClaimAndNoReadingBehind) {
    const QString text = u"Mark begins at the Jordan."_s;
    auto& controller = open(note(text));
    emit voice().failed(u"Error from engine - -4"_s);
    ASSERT_FALSE(tts.isReady());

    run(controller.inlineReading().toggle({.text = text}));
    EXPECT_FALSE(tts.isActive());
    EXPECT_FALSE(ownsPlayback()) << "a silent card held playback";
    EXPECT_EQ(controller.inlineReading().key(), QString())
        << "the card kept a reading it never had";
}

// The engine refused the note but might still have begun it, or took it on: it never begins, and
// the card is freed either way.
class NoteVoiceNeverBegins : public ReferencePlayerTest,
                             public testing::WithParamInterface<SpeakResult> {};

TEST_P(NoteVoiceNeverBegins, AndTheNoteIsGivenUp) {
    const QString text = u"Mark begins at the Jordan."_s;
    auto& controller = open(note(text));
    speech.speech.startsByItself = false;
    speech.speech.speakResult = GetParam();
    run(controller.inlineReading().toggle({.text = text}));
    EXPECT_EQ(controller.inlineReading().key(), controller.reference().key());

    ASSERT_TRUE(waitUntil([&] { return controller.inlineReading().key().isEmpty(); }));
    EXPECT_FALSE(ownsPlayback()) << "a silent card held playback";
    if (GetParam() == SpeakResult::accepted) {
        EXPECT_FALSE(controller.inlineReading().viewState(text).active);
    }
    ASSERT_TRUE(waitUntil([&] { return speech.speech.calls.contains(u"stop"); }));
    emit voice().started();
    settle();
    EXPECT_FALSE(tts.isPlaying()) << "the voice began with no card to show it";
}

INSTANTIATE_TEST_SUITE_P(RefusedOrAccepted, NoteVoiceNeverBegins,
                         testing::Values(SpeakResult::refused, SpeakResult::accepted));

// The voice began; a new speed then makes the engine speak on afresh, which it has not begun when
// the time for the first start runs out: the reading that began goes on.
TEST_F(ReferencePlayerTest, ANoteThatBeganIsNotGivenUpWhenItsSpeedChanges) {
    const QString text = u"Mark begins at the Jordan."_s;
    auto& controller = open(note(text));
    speech.speech.startsByItself = false;
    run(controller.inlineReading().toggle({.text = text}));
    emit voice().started();
    settle();
    ASSERT_TRUE(tts.nativeStarted());
    run(tts.setSpeechRate(tts.speechRate() * 1.5));

    EXPECT_FALSE(waitUntil([&] { return controller.inlineReading().key().isEmpty(); }, 3s))
        << "a reading that began was given up";
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_TRUE(ownsPlayback());
}

// Two taps on a sentence while the voice before them is slow to stop: the first start gives way to
// the second, which reads on the card's behalf.
TEST_F(ReferencePlayerTest, AStartOvertakenByAnotherOfTheSameNoteLeavesItTheReading) {
    const QString text = u"Mark begins at the Jordan. He says nothing of a birth."_s;
    auto& controller = open(note(text));
    run(controller.inlineReading().toggle({.text = text}));
    ASSERT_TRUE(tts.isPlaying());

    speech.speech.stalling = {u"stop"_s};
    launch(controller.inlineReading().speakFromSentence({.text = text}, 1));
    ASSERT_TRUE(waitUntil([&] { return speech.speech.calls.contains(u"stop"); }));
    launch(controller.inlineReading().speakFromSentence({.text = text}, 0));
    settle();
    speech.speech.stalling.clear();
    voice().answerStalled();
    ASSERT_TRUE(waitUntil([&] { return speech.speech.spoken.size() == 2; }));
    settle();
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_EQ(controller.inlineReading().key(), controller.reference().key());
    EXPECT_TRUE(ownsPlayback()) << "the reading sounds unowned";
}

// A card left paused, and shown paused again when its tab comes back, that then starts nothing,
// says so: it shows stopped, not the pause that it came back to.
TEST_F(ReferencePlayerTest, APausedCardThatStartsNothingOnPlayShowsStopped) {
    const QString file = makeFile(install.outsidePath(u"take.m4a"_s));
    const ReferenceAudio chapter{.type = ReferenceKind::scripture,
                                 .sourceId = u"web"_s,
                                 .audioUrl = u"/audio/mrk_001.mp3"_s};
    const struct {
        const char* what;
        ReferenceAudio reference;
        std::function<void()> spoil;
    } cases[] = {
        {"a take whose file went", recordingAt(file), [&] { ASSERT_TRUE(QFile::remove(file)); }},
        {"a chapter that fails to start", chapter, [&] { device().failNextPlay(); }},
    };
    for (const auto& [what, reference, spoil] : cases) {
        SCOPED_TRACE(what);
        auto& controller = open(reference);
        run(controller.transport().togglePlayPause());
        device().advanceTo(3000ms);
        settle();
        install->settings().setTabIndex(tabIndex::refine);
        settle();
        for (const ReferenceAudio& shown :
             {note(u"Mark begins without a birth story."_s), reference}) {
            controller.setConfig({.reference = shown,
                                  .savedStateNamespace = u"passage-1"_s,
                                  .hostTabIndex = tabIndex::translate});
        }
        install->settings().setTabIndex(tabIndex::translate);
        settle();
        ASSERT_EQ(controller.playhead().state(), PlayerState::paused);

        spoil();
        std::optional<PlayerState> shown;
        const QMetaObject::Connection watching =
            QObject::connect(&controller, &ReferenceAudioPlayerController::changed,
                             [&] { shown = controller.playhead().state(); });
        run(controller.transport().togglePlayPause());
        QObject::disconnect(watching);
        EXPECT_EQ(controller.playhead().state(), PlayerState::stopped);
        EXPECT_EQ(shown, PlayerState::stopped) << "the card was not told";
        EXPECT_FALSE(ownsPlayback());
    }
}

} // namespace
} // namespace orvel::test
