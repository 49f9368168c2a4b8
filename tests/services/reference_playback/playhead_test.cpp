#include "services/reference_playback/playhead.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

struct SettlingCase {
    const char* name;
    PlayerState state;
    qint64 positionMs;
    bool settles;
};

// Both players shown at 5000 ms: what an engine position says while it catches up is not news,
// what it says while playing always is.
class PlayheadSettling : public testing::TestWithParam<SettlingCase> {};

TEST_P(PlayheadSettling, IgnoresOnlyTheEngineCatchingUpWhileNotPlaying) {
    const SettlingCase& c = GetParam();
    Playhead playhead{.state = c.state, .position = 5000ms};
    EXPECT_EQ(playhead.isSettlingAt(c.positionMs), c.settles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayheadSettling,
    testing::Values(SettlingCase{"PausedAtTheShownPosition", PlayerState::paused, 5000, true},
                    SettlingCase{"PausedOneBelow", PlayerState::paused, 4999, true},
                    SettlingCase{"PausedTwoBelow", PlayerState::paused, 4998, false},
                    SettlingCase{"PausedAbove", PlayerState::paused, 5001, false},
                    SettlingCase{"StoppedOneBelow", PlayerState::stopped, 4999, true},
                    SettlingCase{"PlayingOneBelow", PlayerState::playing, 4999, false},
                    SettlingCase{"PlayingAtTheShownPosition", PlayerState::playing, 5000, false}),
    [](const testing::TestParamInfo<SettlingCase>& info) { return info.param.name; });

} // namespace
} // namespace orvel
