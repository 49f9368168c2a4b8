/*
 * Checks how owners that share one coordinator hand the right to play to each other: by a direct
 * claim, by a claim held until a start can go through, and by letting go when an owner is
 * destroyed. Each test has its own coordinator, lets owners with text ids act on it, and then
 * reads the active id or the interruptions counted for an owner. Owners affect one another only
 * through that coordinator, so the order of the calls in a test is what it checks.
 */
#include "services/playback/playback_owner.h"

#include "utils/literals.h"

#include <gmock/gmock.h>

#include <functional>

namespace orvel {
namespace {

// The lambda captures `this`, so an instance has to stay where it was built. The counter is
// declared before the owner and so outlives it: a signal sent while the owner is being destroyed
// still finds it.
struct CountingOwner {
    CountingOwner(PlaybackCoordinator& coordinator, const QString& id) : owner(coordinator, id) {
        QObject::connect(&owner, &PlaybackOwner::playbackInterrupted, [this] { ++interruptions; });
    }

    int interruptions = 0;
    PlaybackOwner owner;
};

TEST(PlaybackOwner, IsInterruptedOnlyByOthers) {
    PlaybackCoordinator coordinator;
    int changes = 0;
    QObject::connect(&coordinator, &PlaybackCoordinator::changed, [&] { ++changes; });
    CountingOwner a(coordinator, u"a"_s);
    CountingOwner b(coordinator, u"b"_s);

    // Claiming twice as the same owner and releasing as one that owns nothing are both without
    // effect, so `changed` is sent once.
    a.owner.claimPlayback();
    a.owner.claimPlayback();
    b.owner.releasePlaybackIfOwner();
    EXPECT_EQ(changes, 1);

    b.owner.claimPlayback();
    EXPECT_EQ(a.interruptions, 1);
    b.owner.releasePlaybackIfOwner();
    // An owner that takes a new id while it owns playback lets go of it, which leaves nobody
    // active. Like a release of its own, this does not count as an interruption.
    b.owner.claimPlayback();
    b.owner.setPlaybackOwnerId(u"c"_s);
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);
    EXPECT_EQ(b.interruptions, 0);

    b.owner.claimPlayback();
    coordinator.interruptActiveOwner();
    EXPECT_EQ(a.interruptions, 1);
    EXPECT_EQ(b.interruptions, 1);
}

TEST(PlaybackOwner, AHeldClaimGivesWayToWhateverCameSince) {
    PlaybackCoordinator coordinator;
    CountingOwner playing(coordinator, u"playing"_s);
    CountingOwner starting(coordinator, u"starting"_s);
    CountingOwner other(coordinator, u"other"_s);
    playing.owner.claimPlayback();

    // What plays goes on until the start knows it can play.
    starting.owner.holdPlaybackClaim();
    EXPECT_TRUE(playing.owner.ownsPlayback());
    EXPECT_TRUE(starting.owner.claimHeldPlayback());
    EXPECT_EQ(playing.interruptions, 1);
    EXPECT_TRUE(starting.owner.ownsPlayback());

    // `interruptions` is what the starting owner hears while it only holds a claim. Another's
    // claim tells it so, whereas a later hold or an interruption without an active owner voids the
    // held claim silently.
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        int interruptions;
    } cases[] = {
        {"another claim", [&] { other.owner.claimPlayback(); }, 1},
        {"a later hold", [&] { other.owner.holdPlaybackClaim(); }, 0},
        {"an interruption of nobody", [&] { coordinator.interruptActiveOwner(); }, 0},
    };
    for (const auto& [name, meanwhile, interruptions] : cases) {
        SCOPED_TRACE(name);
        // Releasing both leaves nobody active, which the last row needs and the first row undoes.
        other.owner.releasePlaybackIfOwner();
        starting.owner.releasePlaybackIfOwner();
        starting.interruptions = 0;
        starting.owner.holdPlaybackClaim();
        meanwhile();
        EXPECT_EQ(starting.interruptions, interruptions);
        EXPECT_FALSE(starting.owner.claimHeldPlayback());
        EXPECT_FALSE(starting.owner.ownsPlayback());
    }

    // The owner letting go is no reason to give way.
    other.owner.claimPlayback();
    starting.owner.holdPlaybackClaim();
    other.owner.releasePlaybackIfOwner();
    EXPECT_TRUE(starting.owner.claimHeldPlayback());
}

TEST(PlaybackOwner, ReleasesWhenItGoesUnlessATwinCarriesOn) {
    PlaybackCoordinator coordinator;
    // The temporary is destroyed at the end of this statement, so the next line already sees its
    // release.
    PlaybackOwner(coordinator, u"a"_s).claimPlayback();
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);

    CountingOwner card(coordinator, u"a"_s);
    card.owner.claimPlayback();
    {
        PlaybackOwner twin(coordinator, u"a"_s);
        twin.claimPlayback();
        // With `false` the twin goes without releasing. The id it shares with `card` stays active,
        // so `card` still owns playback.
        twin.disposePlaybackOwner(false);
    }
    EXPECT_TRUE(card.owner.ownsPlayback());
    EXPECT_EQ(card.interruptions, 0);
}

} // namespace
} // namespace orvel
