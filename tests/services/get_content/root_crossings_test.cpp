#include "content_engines_fixture.h"

#include "services/content/content_cache_service.h"
#include "services/content/migration/resource_migration.h"
#include "services/get_content/content_downloads.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"

#include <QDir>

#include <tuple>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

enum class Crossing { wipe, move, switchToCard };

struct Moment {
    Crossing crossing;
    /// How long the downloads run before the crossing comes.
    std::chrono::milliseconds after;
    /// Whether the bundle stalls half received, until a while after a move or a switch begins.
    bool stalled;
};

std::ostream& operator<<(std::ostream& out, const Moment& moment) {
    const char* names[] = {"wipe", "move", "switch"};
    return out << names[int(moment.crossing)] << " after " << moment.after.count() << " ms"
               << (moment.stalled ? ", stalled" : "");
}

/// A batch of downloads and a write of the media cache, crossed by a wipe, a move or a switch of
/// the root at one moment or another.
class RootCrossings : public ContentEngines, public testing::WithParamInterface<Moment> {};

TEST_P(RootCrossings, EveryWaitEnds) {
    const Moment moment = GetParam();
    ASSERT_TRUE(placeACard());
    ResourceStorageState& storage = _app.context().resourceStorage;
    if (moment.stalled) {
        _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    }
    auto batch = _downloads->downloadAll({entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)},
                                         u"s"_s, u"Mark"_s);
    auto media =
        _app.context().contentCacheService.downloadUrl(_server.url(u"/media/a.mp3"_s).toString());
    std::ignore = test::waitUntil([] { return false; }, moment.after);

    std::optional<QCoro::Task<>> switching;
    std::optional<QCoro::Task<ResourceMigrationOutcome>> move;
    std::unique_ptr<ResourceMigration> migration;
    switch (moment.crossing) {
    case Crossing::wipe:
        storage.setWipeStarted();
        break;
    case Crossing::move:
        migration = _app.context().appInfo.resourceStorage.makeMigration([] { return false; },
                                                                         [](qint64, qint64) {});
        _app.context().resourceMigration.begin();
        move = migration->run({.sourceContentRoot = root(),
                               .destContentRoot = _card + u"/orvel_resources"_s,
                               .destParentPath = _card,
                               .destKind = ResourceStorageKind::custom});
        break;
    case Crossing::switchToCard:
        switching = _location->selectPath(_card);
        break;
    }
    std::ignore = test::waitUntil([] { return false; }, moment.after);
    // The wipe ends a stalled transfer itself; a move or a switch waits for it to end.
    if (moment.crossing != Crossing::wipe) {
        _stalled.clear();
        _server.releaseStalled();
    }

    const auto ended = [](const auto& task) { return !task || task->isReady(); };
    const auto allEnded = [&] {
        return batch.isReady() && media.isReady() && ended(move) && ended(switching);
    };
    EXPECT_TRUE(test::waitUntil(allEnded))
        << "batch " << batch.isReady() << ", media " << media.isReady() << ", move " << ended(move)
        << ", switch " << ended(switching);
    if (move) {
        _app.context().resourceMigration.end();
    }
    EXPECT_TRUE(test::waitUntil([&] { return !storage.rootWritesRunning(); }));
    if (moment.crossing == Crossing::wipe) {
        EXPECT_TRUE(test::filesBelow(root() + u"/catalog_downloads"_s, u"*"_s).isEmpty());
        storage.clearWipeStarted();
    }
    // The root is open again: a write that begins now goes ahead.
    auto writing = storage.beginRootWrite();
    EXPECT_TRUE(test::waitUntil([&] { return writing.isReady(); }));
    _server.dropConnections();
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryMoment, RootCrossings,
    testing::Values(Moment{Crossing::wipe, 0ms, false}, Moment{Crossing::wipe, 40ms, true},
                    Moment{Crossing::wipe, 150ms, false}, Moment{Crossing::move, 0ms, false},
                    Moment{Crossing::move, 40ms, true}, Moment{Crossing::move, 150ms, false},
                    Moment{Crossing::switchToCard, 0ms, false},
                    Moment{Crossing::switchToCard, 40ms, true},
                    Moment{Crossing::switchToCard, 150ms, false}));

} // namespace
} // namespace orvel
