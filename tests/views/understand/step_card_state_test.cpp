#include "views/understand/step_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

struct StateCase {
    const char* name;
    StepPlayback playback;
    ReadAloudView reading;
    StepHearing hearing;
    StepCardState expected;
};

class StepCardStateRules : public testing::TestWithParam<StateCase> {};

TEST_P(StepCardStateRules, DeriveWhatTheCardShows) {
    const StateCase& c = GetParam();
    const UnderstandConditions conditions{.playbackRate = 1.25, .showStudyGuideText = false};
    EXPECT_EQ(stepCardState(c.playback, c.reading, conditions, c.hearing), c.expected);
}

const TrackTimeRange stretch{.startMs = 1000, .endMs = 3000};
const ReadAloudView speaking{.active = true, .playing = true};

INSTANTIATE_TEST_SUITE_P(
    Cases, StepCardStateRules,
    testing::Values(
        StateCase{"AnIdleRecordingShowsNoPlaceNorLength",
                  {.view = {.position = 4s, .duration = 20s}, .range = stretch},
                  speaking,
                  {.audioMode = true},
                  {.speed = 1.25, .selection = stretch, .showText = false}},
        StateCase{"APausedRecordingShowsWhereItIs",
                  {.view = {.playerState = PlayerState::paused, .position = 4s, .duration = 20s}},
                  {},
                  {.audioMode = true},
                  {.isActive = true,
                   .isPaused = true,
                   .position = 4s,
                   .duration = 20s,
                   .speed = 1.25,
                   .showText = false}},
        StateCase{"AReadingShowsOnlyHowTheReadingStands",
                  {.view = {.playerState = PlayerState::playing, .position = 4s}, .range = stretch},
                  speaking,
                  {.voice = true},
                  {.isActive = true, .isPlaying = true, .speed = 1.25, .showText = false}},
        StateCase{"AStepThatCannotBeHeardShowsItsText",
                  {},
                  {},
                  {.audioMode = false, .voice = false},
                  {.speed = 1.25, .showText = true}},
        StateCase{"TheFocusFormIsAlwaysOpenAndKeepsTheDownload",
                  {.isDownloading = true, .downloadProgress = 0.5},
                  {},
                  {.audioMode = true, .focused = true, .isPinned = true},
                  {.isPinned = true,
                   .isExpanded = true,
                   .speed = 1.25,
                   .showText = false,
                   .isDownloading = true,
                   .downloadProgress = 0.5}}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

} // namespace
} // namespace orvel
