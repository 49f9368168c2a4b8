#include "services/playback/playback_owner.h"

#include "utils/literals.h"

#include <gmock/gmock.h>

namespace orvel {
namespace {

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

    a.owner.claimPlayback();
    a.owner.claimPlayback();
    b.owner.releasePlaybackIfOwner();
    EXPECT_EQ(changes, 1);

    b.owner.claimPlayback();
    EXPECT_EQ(a.interruptions, 1);
    b.owner.releasePlaybackIfOwner();
    b.owner.claimPlayback();
    b.owner.setPlaybackOwnerId(u"c"_s);
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);
    EXPECT_EQ(b.interruptions, 0);

    b.owner.claimPlayback();
    coordinator.interruptActiveOwner();
    EXPECT_EQ(a.interruptions, 1);
    EXPECT_EQ(b.interruptions, 1);
}

TEST(PlaybackOwner, ReleasesWhenItGoesUnlessATwinCarriesOn) {
    PlaybackCoordinator coordinator;
    PlaybackOwner(coordinator, u"a"_s).claimPlayback();
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);

    CountingOwner card(coordinator, u"a"_s);
    card.owner.claimPlayback();
    {
        PlaybackOwner twin(coordinator, u"a"_s);
        twin.claimPlayback();
        twin.disposePlaybackOwner(false);
    }
    EXPECT_TRUE(card.owner.ownsPlayback());
    EXPECT_EQ(card.interruptions, 0);
}

} // namespace
} // namespace orvel
