#pragma once

#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/player_rig.h"
#include "services/reference_playback/reference_audio_player_controller.h"
#include "services/reference_playback/reference_player_fixtures.h"
#include "services/reference_playback/saved_reference_states.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

/// A reference player of the translation tab over the player rigs, with the steps that its tests
/// take on it.
class ReferencePlayerTest : public testing::Test, protected PlayerRig {
protected:
    ReferencePlayerTest() { install->settings().setTabIndex(tabIndex::translate); }
    ~ReferencePlayerTest() override {
        player.reset();
        settle();
    }

    ReferencePlayerServices services() {
        return {
            {rig.playback(), tts, install.state(), connectivity, sources, rig.recording().ffmpeg},
            saved,
            [] { return std::optional(u"/audio"_s); }};
    }
    ReferenceAudioPlayerController& open(ReferenceAudio reference,
                                         std::optional<QString> space = u"passage-1"_s) {
        player = std::make_unique<ReferenceAudioPlayerController>(
            services(),
            ReferencePlayerConfig{.reference = std::move(reference),
                                  .savedStateNamespace = std::move(space),
                                  .hostTabIndex = tabIndex::translate},
            PlaybackTimings{.streamStartLimit = std::chrono::milliseconds(400)});
        settle();
        return *player;
    }
    /// Opens a passage whose files lie on the device below `root`, measured by `ffmpeg`.
    void openOnTheDevice(ReferenceAudio reference, const QString& root, const Ffmpeg& ffmpeg) {
        player = std::make_unique<ReferenceAudioPlayerController>(
            ReferencePlayerServices{
                {rig.playback(), tts, install.state(), connectivity, sources, ffmpeg},
                saved,
                [root] { return std::optional(root); }},
            ReferencePlayerConfig{.reference = std::move(reference),
                                  .savedStateNamespace = u"passage-1"_s,
                                  .hostTabIndex = tabIndex::translate});
    }
    [[nodiscard]] bool ownsPlayback() { return owns(player->focus().ownerId()); }
    /// Play is pressed, and another player claims playback before the engine has said that it
    /// plays, while the card has nothing playing to pause yet: the card gives way once it starts.
    void expectStartGivesWayTo(const QString& otherPlayer) {
        Promise<> hold = device().stall();
        launch(player->transport().togglePlayPause());
        rig.playback().coordinator().activate(otherPlayer);
        settle();
        hold.resolve();
        settle();
        EXPECT_NE(device().state(), PlayerState::playing);
        EXPECT_EQ(player->playhead().state(), PlayerState::paused);
        EXPECT_TRUE(owns(otherPlayer)) << "the card took playback back";
    }
    /// Picks verses 2 and 3 by long presses on the open card.
    void pickSecondAndThirdVerses() {
        player->verses().handleScriptureVerseLongPress(1);
        player->verses().handleScriptureVerseLongPress(2);
    }
    [[nodiscard]] VerseWindow picked() const {
        return player->verses().scriptureSelection().range.value();
    }
    /// The picked range spans verses 2 and 3 as the card times them now.
    void expectPickedSpansSecondAndThirdVerses() const {
        const VerseWindow range = picked();
        EXPECT_EQ(range.startMs, player->verses().scriptureVerseWindowForIndex(1)->startMs);
        EXPECT_EQ(range.endMs, player->verses().scriptureVerseWindowForIndex(2)->endMs);
    }
    /// Verses 2 and 3, picked as `range` and being read aloud, are heard out: the player then
    /// waits, paused at the start of the range.
    void hearThePickedVersesOut(const VerseWindow& range) {
        finishUtterance();
        ASSERT_TRUE(waitUntil([&] { return speech.speech.spoken.size() == 2; }));
        finishUtterance();
        EXPECT_EQ(speech.speech.spoken,
                  (QStringList{u"As it is written in the prophets."_s,
                               u"A voice of one calling in the wilderness."_s}));
        EXPECT_EQ(player->playhead().state(), PlayerState::paused);
        EXPECT_EQ(player->playhead().position().count(), range.startMs);
    }

    ScriptedSources sources;
    SavedReferenceStates saved;
    std::unique_ptr<ReferenceAudioPlayerController> player;
};

} // namespace orvel::test
