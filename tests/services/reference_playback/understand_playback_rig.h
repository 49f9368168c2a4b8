#pragma once

#include "providers/settings/settings_store.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/passage_rigs.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

/// What a step of the study guide says.
inline const QString noteText =
    u"Mark begins at the Jordan. He says nothing of a birth. John comes first."_s;

/// A step's text as the tab reads it aloud.
inline InlineText stepText(QString key = u"eng:mrk-1:0"_s, QString text = noteText) {
    return {.key = std::move(key), .text = std::move(text), .locale = u"en-US"_s};
}

/// The study tab's player over the passage rigs, with a step of the study guide to play.
class UnderstandPlaybackTest : public testing::Test, protected PassageRigs {
protected:
    UnderstandPlaybackTest() {
        controller = std::make_unique<UnderstandPlaybackController>(
            understandServices(*this, *this, languageOf), tabIndex::understand, shortTimings);
    }
    ~UnderstandPlaybackTest() override {
        controller.reset();
        server.dropConnections();
        settle();
    }

    [[nodiscard]] StepAudio step(QString url = {}) const {
        return {.key = u"eng:mrk-1:2"_s,
                .audioUrl = url.isEmpty() ? root + u"/guides/eng/step2.mp3"_s : url,
                .language = u"eng"_s,
                .locale = u"en-US"_s,
                .speechText = noteText};
    }
    [[nodiscard]] bool ownsPlayback() {
        return rig.playback().coordinator().isOwner(u"understand:shared:1"_s);
    }
    /// The step is heard alone, under the tab's ownership, and `note` waits paused; both are then
    /// let go for the next case.
    void expectStepAloneOverPausedNote(const InlineText& note) {
        EXPECT_EQ(device().state(), PlayerState::playing);
        EXPECT_FALSE(tts.isPlaying());
        EXPECT_EQ(controller->states().savedStateFor(note.key).playerState, PlayerState::paused);
        EXPECT_TRUE(ownsPlayback());
        run(controller->focus().stopAudio());
        run(controller->reading().pauseForSwitch(true));
    }

    std::unique_ptr<UnderstandPlaybackController> controller;
};

} // namespace orvel::test
