/*
 * Runs stepReferenceCardState over the two ways a step can sound: a recording in the player, or
 * text read aloud. The rows pin down which source the card follows in each case, and each compares
 * the complete state, so fields a row leaves out must come back at their defaults.
 */
#include "views/reference_player/step_reference_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(StepReferenceCardState, FollowsThePlayerOrTheReading) {
    const TrackTimeRange stretch{.startMs = 1000, .endMs = 4000};
    // Paused on purpose while the player in the same row is playing: a card that followed the
    // wrong source would come out as playing.
    const InlineReadingState readingPaused{.active = true, .paused = true};
    const struct {
        const char* name;
        // A recording's place and length need an open card or an active player. Stopped at 7s of
        // 31s, a closed card shows neither and an open one shows both.
        StepPlayerView view;
        StepCardState expected;
    } cases[] = {
        {"recording, stopped and closed: no place nor length",
         {.playsRecording = true, .position = 7s, .duration = 31s, .speed = 1.5},
         {.speed = 1.5}},
        {"recording, stopped and open: its place and length",
         {.playsRecording = true, .isExpanded = true, .position = 7s, .duration = 31s},
         {.position = 7s, .duration = 31s, .isExpanded = true}},
        {"recording, playing and closed, with a stretch picked",
         {.playsRecording = true,
          .playerState = PlayerState::playing,
          .position = 2s,
          .duration = 31s,
          .stretch = stretch},
         {.isActive = true,
          .isPlaying = true,
          .position = 2s,
          .duration = 31s,
          .selection = stretch}},
        {"recording, paused",
         {.playsRecording = true, .playerState = PlayerState::paused, .position = 9s},
         {.isActive = true, .isPaused = true, .position = 9s}},
        {"read aloud: the reading's state, never the player's place nor a stretch",
         {.playerState = PlayerState::playing,
          .isExpanded = true,
          .position = 7s,
          .duration = 31s,
          .stretch = stretch,
          .reading = readingPaused,
          .showText = false},
         {.isActive = true, .isPaused = true, .isExpanded = true, .showText = false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepReferenceCardState(c.view), c.expected) << c.name;
    }
}

} // namespace
} // namespace orvel
