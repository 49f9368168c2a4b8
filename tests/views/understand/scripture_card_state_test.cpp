#include "views/understand/scripture_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

struct StateCase {
    const char* name;
    ScripturePlayback playback;
    bool focused;
    ScriptureCardState expected;
};

// Conditions with rates that tell apart the speed of audio and of reading aloud.
UnderstandConditions conditions() {
    return {.playbackRate = 1.5, .ttsSpeechRate = 0.75, .showScriptureText = false};
}

class ScriptureCardStateRules : public testing::TestWithParam<StateCase> {};

TEST_P(ScriptureCardStateRules, DeriveWhatTheCardShows) {
    const StateCase& c = GetParam();
    EXPECT_EQ(scriptureCardState(c.playback, conditions(), false, c.focused), c.expected);
}

const PreservedPlaybackState pausedAt12{
    .playerState = PlayerState::paused, .position = 12s, .duration = 31s};
const PreservedPlaybackState idleAt7{.position = 7s};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptureCardStateRules,
    testing::Values(
        StateCase{"IdleAndClosedShowsNoLengthNorPlace",
                  {.view = idleAt7, .totalMs = 30'000},
                  false,
                  {.speed = 1.5, .showText = false}},
        StateCase{
            "IdleAndOpenShowsThePassagesLength",
            {.view = {.position = 7s, .isExpanded = true}, .totalMs = 30'000},
            false,
            {.position = 7s, .duration = 30s, .isExpanded = true, .speed = 1.5, .showText = false}},
        StateCase{
            "TheFocusFormIsAlwaysOpen",
            {.view = idleAt7, .totalMs = 30'000},
            true,
            {.position = 7s, .duration = 30s, .isExpanded = true, .speed = 1.5, .showText = false}},
        StateCase{"PausedShowsThePlayersOwnLength",
                  {.view = pausedAt12, .totalMs = 30'000},
                  false,
                  {.isActive = true,
                   .isPaused = true,
                   .position = 12s,
                   .duration = 31s,
                   .speed = 1.5,
                   .showText = false}},
        StateCase{
            "PlayingWithoutALengthShowsThePassages",
            {.view = {.playerState = PlayerState::playing, .position = 2s}, .totalMs = 30'000},
            false,
            {.isActive = true,
             .isPlaying = true,
             .position = 2s,
             .duration = 30s,
             .speed = 1.5,
             .showText = false}},
        StateCase{"ReadAloudGoesAtTheSpeechRate",
                  {.view = pausedAt12, .readAloud = true, .totalMs = 30'000},
                  false,
                  {.isActive = true,
                   .isPaused = true,
                   .position = 12s,
                   .duration = 31s,
                   .speed = 0.75,
                   .showText = false}},
        StateCase{"ReadAloudWithoutAVoiceShowsTheText",
                  {.view = idleAt7, .readAloud = true, .voiceMissing = true},
                  false,
                  {.speed = 0.75, .showText = true, .voiceMissing = true}},
        StateCase{"PlayedAudioNeverLacksAVoice",
                  {.view = idleAt7, .voiceMissing = true},
                  false,
                  {.speed = 1.5, .showText = false}},
        StateCase{"SelectedVersesWinOverATimeRange",
                  {.view = pausedAt12,
                   .selectedVerseStart = 1,
                   .selectedVerseEnd = 2,
                   .selectedTime = TrackTimeRange{.startMs = 1000, .endMs = 4000}},
                  false,
                  {.isActive = true,
                   .isPaused = true,
                   .position = 12s,
                   .duration = 31s,
                   .speed = 1.5,
                   .selectedVerses = MarkerRange{1, 2},
                   .showText = false}},
        StateCase{"AnOpenEndedVerseSelectionLeavesTheTimeRange",
                  {.view = pausedAt12,
                   .selectedVerseStart = 1,
                   .selectedTime = TrackTimeRange{.startMs = 1000, .endMs = 4000}},
                  false,
                  {.isActive = true,
                   .isPaused = true,
                   .position = 12s,
                   .duration = 31s,
                   .speed = 1.5,
                   .selectedTime = TrackTimeRange{.startMs = 1000, .endMs = 4000},
                   .showText = false}}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST(ScriptureCardState, ShowsTheTextWhenTheUserChoseIt) {
    UnderstandConditions shown = conditions();
    shown.showScriptureText = true;
    EXPECT_TRUE(scriptureCardState({}, shown, false, false).showText);
}

} // namespace
} // namespace orvel
