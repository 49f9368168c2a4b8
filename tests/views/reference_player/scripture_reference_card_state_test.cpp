/*
 * Runs a table of player views through scriptureReferenceCardState and compares each result with a
 * complete expected state. A row names just the fields that matter to it and leaves the others at
 * their defaults, so it also fails when a field that should have stayed at its default is set.
 */
#include "views/reference_player/scripture_reference_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(ScriptureReferenceCardState, FollowsThePlayer) {
    const TrackSelection verses{.verses = MarkerRange{1, 2}};
    const struct {
        const char* name;
        // Two lengths come in. An open card that never played shows the total, 30s, as its
        // duration. Once a duration is known it wins: 31s is shown although the total says 30s. A
        // closed card never falls back on the total.
        ScripturePlayerView view;
        ScriptureCardState expected;
    } cases[] = {
        {"never played and closed: no length nor place", {.position = 7s, .total = 30s}, {}},
        {"never played and open: the passage's length",
         {.isExpanded = true, .position = 7s, .total = 30s},
         {.position = 7s, .duration = 30s, .isExpanded = true}},
        {"stopped and closed: the length it last knew, at no place",
         {.position = 7s, .duration = 31s, .total = 30s},
         {.duration = 31s}},
        {"paused and closed: its place and length",
         {.playerState = PlayerState::paused, .position = 12s, .duration = 31s, .total = 30s},
         {.isActive = true, .isPaused = true, .position = 12s, .duration = 31s}},
        {"playing before it knows a length, closed: none",
         {.playerState = PlayerState::playing, .position = 2s, .total = 30s},
         {.isActive = true, .isPlaying = true, .position = 2s}},
        {"finished and open: where it ended",
         {.playerState = PlayerState::completed,
          .isExpanded = true,
          .position = 31s,
          .duration = 31s},
         {.position = 31s, .duration = 31s, .isExpanded = true}},
        {"read aloud without a voice, at the speech rate, verses picked",
         {.speed = 0.75, .showText = true, .voiceMissing = true, .selection = verses},
         {.speed = 0.75, .selectedVerses = MarkerRange{1, 2}, .voiceMissing = true}},
        {"a stretch picked",
         {.showText = false, .selection = {.time = TrackTimeRange{.startMs = 1000, .endMs = 4000}}},
         {.selectedTime = TrackTimeRange{.startMs = 1000, .endMs = 4000}, .showText = false}},
    };
    for (const auto& c : cases) {
        // The row's name goes into the message, since the failing line is the same for every row.
        EXPECT_EQ(scriptureReferenceCardState(c.view), c.expected) << c.name;
    }
}

} // namespace
} // namespace orvel
