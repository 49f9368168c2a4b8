/*
 * Checks the function that turns a passage's playback and the tab's conditions into what its card
 * shows. A table pairs each playback with the whole expected state, so a field that changes
 * unasked fails a case too. Most expectations come from active(), which builds a playing or paused
 * card and lets a case alter single fields.
 */
#include "views/understand/scripture_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// A card that plays or is paused, as audio at the tab's 1.5; by default paused at 12 s of the
// player's 31 s.
ScriptureCardState active(void (*change)(ScriptureCardState&) = nullptr,
                          PlayerState state = PlayerState::paused,
                          std::chrono::milliseconds position = 12s,
                          std::chrono::milliseconds duration = 31s) {
    ScriptureCardState card{.isActive = true,
                            .isPlaying = state == PlayerState::playing,
                            .isPaused = state == PlayerState::paused,
                            .position = position,
                            .duration = duration,
                            .speed = 1.5,
                            .showText = false};
    // Runs last, so a case can override any field set above, such as the speed.
    if (change != nullptr) {
        change(card);
    }
    return card;
}

TEST(ScriptureCardState, FollowsTheRulesOfTheTab) {
    const PreservedPlaybackState pausedAt12{
        .playerState = PlayerState::paused, .position = 12s, .duration = 31s};
    // The place of 7 s is there to be dropped: a closed idle card is expected without it, an open
    // one with it.
    const PreservedPlaybackState idleAt7{.position = 7s};
    const TrackTimeRange stretch{.startMs = 1000, .endMs = 4000};
    const ScriptureCardState openIdle{
        .position = 7s, .duration = 30s, .isExpanded = true, .speed = 1.5, .showText = false};
    // The length is the player's own where it has one, else the passage's. Paused at 12 s of 31 s
    // the card shows 31 s although totalMs says 30'000; playing at 2 s without a length it shows
    // 30 s.
    const struct {
        const char* name;
        ScripturePlayback playback;
        bool focused;
        ScriptureCardState expected;
    } cases[] = {
        {"idle and closed: no length nor place",
         {.view = idleAt7, .totalMs = 30'000},
         false,
         {.speed = 1.5, .showText = false}},
        {"idle and open: the passage's length",
         {.view = {.position = 7s, .isExpanded = true}, .totalMs = 30'000},
         false,
         openIdle},
        {"the focus form is always open", {.view = idleAt7, .totalMs = 30'000}, true, openIdle},
        {"paused: the player's own length",
         {.view = pausedAt12, .totalMs = 30'000},
         false,
         active()},
        {"playing without a length: the passage's",
         {.view = {.playerState = PlayerState::playing, .position = 2s}, .totalMs = 30'000},
         false,
         active(nullptr, PlayerState::playing, 2s, 30s)},
        {"read aloud at the speech rate",
         {.view = pausedAt12, .readAloud = true},
         false,
         active([](ScriptureCardState& s) { s.speed = 0.75; })},
        {"read aloud without a voice: the text shows",
         {.view = idleAt7, .readAloud = true, .voiceMissing = true},
         false,
         {.speed = 0.75, .showText = true, .voiceMissing = true}},
        {"played audio never lacks a voice",
         {.view = idleAt7, .voiceMissing = true},
         false,
         {.speed = 1.5, .showText = false}},
        {"picked verses win over a stretch",
         {.view = pausedAt12,
          .selectedVerseStart = 1,
          .selectedVerseEnd = 2,
          .selectedTime = stretch},
         false,
         active([](ScriptureCardState& s) { s.selectedVerses = MarkerRange{1, 2}; })},
        {"an open-ended verse pick leaves the stretch",
         {.view = pausedAt12, .selectedVerseStart = 1, .selectedTime = stretch},
         false,
         active([](ScriptureCardState& s) {
             // Written out again because active() takes a plain function pointer: a lambda that
             // captured stretch would not convert to one.
             s.selectedTime = TrackTimeRange{.startMs = 1000, .endMs = 4000};
         })},
    };
    // The two rates differ so that the expected speed tells which one was taken: 1.5 for played
    // audio, 0.75 for reading aloud.
    const UnderstandConditions conditions{.playbackRate = 1.5, .ttsSpeechRate = 0.75};
    for (const auto& c : cases) {
        EXPECT_EQ(scriptureCardState(c.playback, conditions, false, c.focused), c.expected)
            << c.name;
    }
}

TEST(ScriptureCardState, ShowsTheTextWhenTheUserChoseIt) {
    const UnderstandConditions shown{.showScriptureText = true};
    // An empty playback gives no other reason to show the text, so the condition alone must do it.
    EXPECT_TRUE(scriptureCardState({}, shown, false, false).showText);
}

} // namespace
} // namespace orvel
