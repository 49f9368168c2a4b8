#include "services/reference_playback/playhead.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Both players' rule, with the shown position at 5000 ms: what an engine position says while it
// catches up is not news, what it says while playing always is.
TEST(Playhead, IgnoresOnlyTheEngineCatchingUpWhileNotPlaying) {
    const struct {
        PlayerState state;
        qint64 positionMs;
        bool settles;
    } cases[] = {{PlayerState::paused, 5000, true},  {PlayerState::paused, 4999, true},
                 {PlayerState::paused, 4998, false}, {PlayerState::paused, 5001, false},
                 {PlayerState::stopped, 4999, true}, {PlayerState::playing, 4999, false},
                 {PlayerState::playing, 5000, false}};
    for (const auto& c : cases) {
        const Playhead playhead{.state = c.state, .position = 5000ms};
        EXPECT_EQ(playhead.isSettlingAt(c.positionMs), c.settles)
            << int(c.state) << " at " << c.positionMs;
    }
}

} // namespace
} // namespace orvel
