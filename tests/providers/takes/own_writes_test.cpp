#include "stores_fixture.h"
#include "utils/promise.h"

#include <QTimer>

namespace orvel {
namespace {

using OwnWrites = test::StoresFixture;

/// A copy that makes a take, gives the window a turn, and then another take.
QCoro::Task<> copyTwoTakes(StoreCore* core, TakeStore* takes, TranslationRecording first,
                           TranslationRecording second) {
    takes->addRecording(first);
    co_await core->windowTurn();
    takes->addRecording(second);
}

// What the window saves in a turn of the copy goes to the disk at once, not with the copy, and the
// copy's older form of the same row does not write over it when the copy ends.
TEST_F(OwnWrites, LeaveTheWindowsSavesToTheDiskAndDoNotWriteOverThem) {
    addTake(u"mine"_s);
    flush();
    bool savedAtOnce = false;
    QTimer::singleShot(0, [this, &savedAtOnce] {
        takes().renameRecording(u"mine"_s, u"Mine"_s);
        takes().renameRecording(u"first"_s, u"Renamed"_s);
        savedAtOnce = core().isBatching() && profile.preferences().hasPendingWrites();
    });
    test::await(core().runWithOwnWrites([this] {
        return copyTwoTakes(&core(), &takes(), newTake(u"first"_s), newTake(u"second"_s));
    }));
    EXPECT_TRUE(savedAtOnce);

    restart();
    EXPECT_EQ(stored(u"mine"_s).label, u"Mine"_s);
    EXPECT_EQ(stored(u"first"_s).label, u"Renamed"_s);
    EXPECT_TRUE(takes().recordingById(u"second"_s));
}

/// A copy that makes a take, waits for other work, and then makes another.
QCoro::Task<> copyAroundOtherWork(TakeStore* takes, QCoro::Task<> otherWork,
                                  TranslationRecording first, TranslationRecording second) {
    takes->addRecording(first);
    co_await std::move(otherWork);
    takes->addRecording(second);
}

// However the copy waits, what the window saves meanwhile is the window's.
TEST_F(OwnWrites, LeaveTheWindowsSavesAloneWhileTheWorkAwaitsAnythingElse) {
    addTake(u"mine"_s);
    flush();
    const Promise<> otherWork;
    bool savedAtOnce = false;
    QTimer::singleShot(0, [this, &otherWork, &savedAtOnce] {
        takes().renameRecording(u"mine"_s, u"Mine"_s);
        savedAtOnce = profile.preferences().hasPendingWrites();
        otherWork.resolve();
    });
    test::await(core().runWithOwnWrites([this, &otherWork] {
        return copyAroundOtherWork(&takes(), otherWork.task(), newTake(u"first"_s),
                                   newTake(u"second"_s));
    }));
    EXPECT_TRUE(savedAtOnce);

    restart();
    EXPECT_EQ(stored(u"mine"_s).label, u"Mine"_s);
    EXPECT_TRUE(takes().recordingById(u"first"_s));
    EXPECT_TRUE(takes().recordingById(u"second"_s));
}

} // namespace
} // namespace orvel
