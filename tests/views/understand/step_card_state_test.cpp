/*
 * Checks how a step's card state is made from its playback, its reading aloud, the tab's
 * conditions and the way it can be heard. Each case compares the whole state, so values of the
 * source not in use must leave no trace in it.
 */
#include "views/understand/step_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(StepCardState, ShowsTheRecordingOrTheReadingThatTheStepIsHeardBy) {
    const TrackTimeRange stretch{.startMs = 1000, .endMs = 3000};
    // Also given to the idle recording, where it must have no effect: with audioMode set, the card
    // stays inactive although a reading is going on.
    const InlineReadingState speaking{.active = true, .playing = true};
    // In the reading case the mix-up runs the other way: the playback's place of 4 s and its
    // stretch are expected to be absent.
    const struct {
        const char* name;
        StepPlayback playback;
        InlineReadingState reading;
        StepHearing hearing;
        StepCardState expected;
    } cases[] = {
        {"an idle recording: no place nor length",
         {.view = {.position = 4s, .duration = 20s}, .range = stretch},
         speaking,
         {.audioMode = true},
         {.speed = 1.25, .selection = stretch, .showText = false}},
        {"a paused recording: where it is",
         {.view = {.playerState = PlayerState::paused, .position = 4s, .duration = 20s}},
         {},
         {.audioMode = true},
         {.isActive = true,
          .isPaused = true,
          .position = 4s,
          .duration = 20s,
          .speed = 1.25,
          .showText = false}},
        {"a reading: only how the reading stands",
         {.view = {.playerState = PlayerState::playing, .position = 4s}, .range = stretch},
         speaking,
         {.voice = true},
         {.isActive = true, .isPlaying = true, .speed = 1.25, .showText = false}},
        {"a step that cannot be heard: its text", {}, {}, {}, {.speed = 1.25, .showText = true}},
        {"the focus form: always open, with the download",
         {.isDownloading = true, .downloadProgress = 0.5},
         {},
         {.audioMode = true, .focused = true, .isPinned = true},
         {.isPinned = true,
          .isExpanded = true,
          .speed = 1.25,
          .showText = false,
          .isDownloading = true,
          .downloadProgress = 0.5}},
    };
    // Every case expects this speed of 1.25, whether or not the step can be heard.
    const UnderstandConditions conditions{.playbackRate = 1.25};
    for (const auto& c : cases) {
        EXPECT_EQ(stepCardState(c.playback, c.reading, conditions, c.hearing), c.expected)
            << c.name;
    }
}

} // namespace
} // namespace orvel
