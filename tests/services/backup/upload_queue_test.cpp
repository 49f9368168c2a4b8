/*
 * Tests the stored upload queue together with the file store that holds the payloads of its
 * entries. The queue keeps its entries as a JSON list under one preferences key, which the tests
 * write and read directly to see what a load makes of damaged data. A manual clock drives the
 * retry times, and the profile's disk can be made to fail or stall. A payload is written first and
 * its entry queued after it, so an interruption between the two leaves a file without an entry,
 * which the queue's first load sweeps away. The queue has to be initialized before its entries are
 * asked for.
 */
#include "services/backup/payload_store.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/records/hlc_timestamp.h"
#include "services/backup/upload_queue_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Has to match the key the service uses, since tests put raw JSON under it and expect the service
// to load that.
const QString queueKey = "managed_cloud_backup_upload_queue";

// Without a creation time the field stays empty and the queue fills it in. The project is always
// "b1", which the pending counts below ask for.
CloudBackupUploadQueueEntry entryNamed(const QString& id, std::optional<Timestamp> createdAt = {}) {
    return {.id = id, .projectId = "b1", .objectPath = "o/b1/" + id, .createdAt = createdAt};
}

class UploadQueueTest : public ::testing::Test {
protected:
    // Reads what the preferences hold, not what the service remembers. The value is dereferenced
    // unchecked, so something must have been stored as text before the call.
    QList<Json> stored() {
        QList<Json> items;
        for (const Json& item : parseJson(*_profile.preferences().getString(queueKey))) {
            items.append(item);
        }
        return items;
    }

    // The queue is built from the two members above it and must stay declared after them: members
    // are constructed in this order and destroyed in reverse.
    test::TempProfile _profile;
    test::ManualClock _clock;
    ManagedCloudBackupUploadQueueService _queue{_profile.preferences(), _clock};
};

// Entries sort by creation time and then by id. "a9" and "bz" share a time and fall back to their
// ids; "undated" gets the same time because the clock stands still; "b-late" is a second younger
// and goes last although it was queued first.
TEST_F(UploadQueueTest, KeepsItsOrderAndEachIdOnce) {
    _queue.initialize();
    const Timestamp t = _clock.nowUtc();
    _queue.enqueue(entryNamed("b-late", t + 1s));
    _queue.enqueue(entryNamed("bz", t));
    _queue.enqueue(entryNamed("a9", t));
    _queue.enqueue(entryNamed("undated"));
    QStringList order;
    for (const auto& entry : _queue.entries()) {
        order.append(entry.id);
    }
    // An entry without a creation time is queued with the present one.
    EXPECT_EQ(order, (QStringList{"a9", "bz", "undated", "b-late"}));

    CloudBackupUploadQueueEntry other = entryNamed("a9", t);
    // The repeated "a9" differs in its metadata, so the empty metadata that comes back shows that
    // the first entry stood. The unchanged text below shows that the stored list was left alone.
    other.metadata.insert("k", "v");
    const QString before = *_profile.preferences().getString(queueKey);
    EXPECT_EQ(_queue.enqueue(other).metadata.size(), 0);
    EXPECT_EQ(*_profile.preferences().getString(queueKey), before);
    EXPECT_FALSE(_queue.markCompleted("unknown"));
    EXPECT_THROW(_queue.enqueue(entryNamed("")), std::invalid_argument);
    // Neither the repeated id nor the refused empty one added to the four entries.
    EXPECT_EQ(stored().size(), 4);
}

TEST_F(UploadQueueTest, RetriesAFailedEntryAfterFiveMinutes) {
    _queue.initialize();
    _queue.enqueue(entryNamed("one"));
    _queue.enqueue(entryNamed("two"));
    _queue.enqueue(entryNamed("three"));
    ASSERT_TRUE(_queue.markUploading("one"));
    ASSERT_TRUE(_queue.markFailed("two", "500 busy"));
    // One entry is uploading, one failed and one queued. The three count as pending, but just
    // "three" may be taken up now, so the next attempt is due at once.
    EXPECT_EQ(_queue.pendingCount("b1"), 3);
    EXPECT_EQ(_queue.pendingCount("other"), 0);
    EXPECT_EQ(_queue.readyEntries(10).size(), 1);
    EXPECT_EQ(_queue.nextAttemptAt(), _clock.nowUtc());

    ASSERT_TRUE(_queue.markUploading("three"));
    // With "three" uploading as well, the failed "two" is the only one with an attempt ahead, 300
    // seconds after its failure.
    EXPECT_EQ(_queue.nextAttemptAt(), _clock.nowUtc() + 300s);
    const auto failed = *_queue.entry("two");
    EXPECT_EQ(failed.attemptCount, 1);
    EXPECT_EQ(failed.lastError, "500 busy");
    _clock.advance(300s);
    // Exactly 300 seconds later the entry is ready: the moment it falls due counts as reached.
    EXPECT_EQ(_queue.readyEntries(10).size(), 1);
    EXPECT_FALSE(_queue.markFailed("gone", "x"));
}

TEST_F(UploadQueueTest, AFailureUnderAClockThatWasAheadIsRetriedOnceTheClockIsSetRight) {
    _queue.initialize();
    _queue.enqueue(entryNamed("one"));
    _clock.advance(43h);
    ASSERT_TRUE(_queue.markFailed("one", "500 busy"));
    // Failing 43 hours ahead puts the next attempt at 43 hours and 5 minutes.
    EXPECT_TRUE(_queue.readyEntries(10).isEmpty());
    _clock.advance(-43h);
    // Taken literally, the stored time would block the entry for almost two days after the clock
    // is put right. A wait longer than a retry can ask for must not hold it, so it is due now.
    EXPECT_EQ(_queue.readyEntries(10).size(), 1);
    EXPECT_EQ(_queue.nextAttemptAt(), _clock.nowUtc());
}

TEST_F(UploadQueueTest, LoadsWhatItCanAndResumesCutUploads) {
    // Two of the four items are no entries: one has a number for its id and one is a bare string.
    // They are dropped without costing the list its other entries.
    _profile.preferences().setString(queueKey,
                                     R"([{"id":"cut","status":"uploading","attemptCount":2},
                      {"id":7},
                      "not an entry",
                      {"id":"kept","status":"failed"}])");
    _queue.initialize();
    ASSERT_EQ(_queue.entries().size(), 2);
    const auto cut = *_queue.entry("cut");
    // An upload marked as running in a freshly loaded list was cut off, and left as it was it
    // would not be ready again. It goes back to queued, keeping its 2 attempts.
    EXPECT_EQ(cut.status, CloudBackupUploadStatus::queued);
    EXPECT_EQ(cut.attemptCount, 2);
    EXPECT_EQ(cut.updatedAt, _clock.nowUtc());
    // The repaired list is also written back, so the next load finds neither the dropped items nor
    // the cut status.
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[0]["status"], "queued");

    ManagedCloudBackupUploadQueueService damaged(_profile.preferences(), _clock);
    // The text is replaced after construction and still found, since loading happens in
    // initialize. An object in place of a list gives an empty queue, and the text itself stays in
    // the store.
    _profile.preferences().setString(queueKey, "{\"id\":1}");
    damaged.initialize();
    EXPECT_TRUE(damaged.entries().isEmpty());
    EXPECT_EQ(*_profile.preferences().getString(queueKey), "{\"id\":1}");

    // A value of another type is as damaged as text that is no list, and the next change
    // replaces it.
    ManagedCloudBackupUploadQueueService otherType(_profile.preferences(), _clock);
    _profile.preferences().setInt(queueKey, 7);
    ASSERT_NO_THROW(otherType.initialize());
    EXPECT_TRUE(otherType.entries().isEmpty());
    (void)otherType.enqueue(entryNamed("next"));
    EXPECT_EQ(stored().size(), 1);

    // A stored attempt count at the largest integer still fails and waits like any other.
    _profile.preferences().setString(
        queueKey, R"([{"id":"worn","status":"failed","attemptCount":9223372036854775807}])");
    ManagedCloudBackupUploadQueueService worn(_profile.preferences(), _clock);
    worn.initialize();
    ASSERT_TRUE(worn.markFailed("worn", "500 busy"));
    // One more than the largest qint64 would overflow, so the count stays where it is while the
    // entry still gets its retry delay.
    EXPECT_EQ(worn.entry("worn")->attemptCount, std::numeric_limits<qint64>::max());
    EXPECT_TRUE(worn.readyEntries(10).isEmpty());

    // A queue that was not initialized throws instead of returning an empty list, which a caller
    // would take for "nothing waits".
    ManagedCloudBackupUploadQueueService early(_profile.preferences(), _clock);
    EXPECT_THROW((void)early.entries(), CloudBackupStateError);
}

// A damaged store may hold an id twice. Every change finds the first entry of an id, so the second
// would stay ready while the first failed, and the worker would take the first up again at once.
TEST_F(UploadQueueTest, LoadsEachIdOnceSoThatAFailureWaitsForItsRetry) {
    _profile.preferences().setString(queueKey, R"([{"id":"twice","status":"failed"},
                      {"id":"twice","status":"queued","lastError":"second"},
                      {"id":"other","status":"queued"}])");
    _queue.initialize();
    ASSERT_EQ(_queue.entries().size(), 2);
    // The copies differ in status, and "failed" shows that the first one in the list was kept.
    EXPECT_EQ(_queue.entry("twice")->status, CloudBackupUploadStatus::failed);
    ASSERT_TRUE(_queue.markUploading("twice"));
    ASSERT_TRUE(_queue.markFailed("twice", "500 busy"));
    ASSERT_TRUE(_queue.markCompleted("other"));
    // With "other" completed, an entry still ready here could only be a second copy of "twice".
    EXPECT_TRUE(_queue.readyEntries(10).isEmpty());
    EXPECT_EQ(_queue.nextAttemptAt(),
              _clock.nowUtc() + ManagedCloudBackupUploadQueueService::retryDelay);
}

TEST_F(UploadQueueTest, PayloadsGoInOnlyWhenTheyMatchTheirEntry) {
    ManagedCloudBackupPayloadFileStore payloads(_profile.supportPath());
    // Blanks at the ends are trimmed, and the slash and the inner blank become underscores, while
    // dots stay. An id with a slash thus names a file directly in the payload folder and not in a
    // folder below it.
    EXPECT_EQ(QFileInfo(payloads.payloadPath(" a/b..c d ")).fileName(), "a_b..c_d.bin");
    EXPECT_EQ(QFileInfo(payloads.payloadPath("a/b")).absolutePath(),
              _profile.supportPath("managed_cloud_backup/payloads"));
    // Nothing is left of an id of blanks once it is trimmed, so it is refused.
    EXPECT_THROW((void)payloads.payloadPath("  "), std::invalid_argument);

    const QByteArray bytes(10, 'x');
    // The checksum is right and the size is one more than the ten bytes, so the first refusal can
    // only be about the size.
    CloudBackupUploadQueueEntry entry{
        .id = "p", .objectSha256 = sha256Hex(bytes), .objectSizeBytes = 11};
    // Gives the message of a payload exception, or an empty string when the task succeeds. Other
    // exceptions are not caught and fail the test. The task is moved on because it cannot be
    // copied.
    const auto failure = [&](QCoro::Task<> task) -> QString {
        try {
            test::await(std::move(task));
        } catch (const ManagedCloudBackupPayloadException& error) {
            return error.message();
        }
        return {};
    };
    EXPECT_EQ(failure(payloads.savePayload(bytes, entry)),
              "Payload size did not match queue metadata");
    entry.objectSizeBytes = 10;
    // The same digest in capitals is refused: the comparison is by letter case, and entries have
    // to carry the digest as sha256Hex writes it.
    entry.objectSha256 = sha256Hex(bytes).toUpper();
    EXPECT_EQ(failure(payloads.savePayload(bytes, entry)),
              "Payload checksum did not match queue metadata");
    // Neither refused save left a file under the id, so a later check finds no payload instead of
    // a wrong one.
    EXPECT_FALSE(payloads.hasPayload("p"));
    EXPECT_EQ(failure(payloads.verifyPayload(entry)), "Managed backup payload was not found");

    entry.objectSha256 = sha256Hex(bytes);
    test::await(payloads.savePayload(bytes, entry));
    EXPECT_EQ(test::await(payloads.loadPayload(entry)), bytes);
    test::await(payloads.verifyPayload(entry));
    payloads.deletePayload("p");
    EXPECT_FALSE(payloads.hasPayload("p"));

    // The files are placed directly, without a matching entry, as the sweep goes by name alone.
    // "kept/1" lies on the disk as "kept_1.bin", so the ids to keep have to be turned into file
    // names before they are compared. "gone" has no file, which does no harm.
    test::makeFile(payloads.payloadPath("kept/1"), "kept");
    test::makeFile(payloads.payloadPath("orphan"), "orphan");
    test::await(payloads.sweepPayloadsExcept({"kept/1", "gone"}));
    EXPECT_TRUE(payloads.hasPayload("kept/1"));
    EXPECT_FALSE(payloads.hasPayload("orphan"));
}

// A newly queued checkpoint replaces the waiting one of its project only when it holds no less:
// stamps tell which holds more, also under a wall clock set back meanwhile; a stamp is newer than
// none, since an entry without one was begun before the project had any; the time an entry was
// made tells the rest.
TEST_F(UploadQueueTest, ANewCheckpointReplacesOnlyTheWaitingOnesThatHoldNoMore) {
    const Timestamp t = _clock.nowUtc();
    // Stamps differ only in their wall time, given in seconds after t. The node is the same
    // throughout, so it cannot decide a row.
    const auto stamp = [t](int seconds) {
        return std::optional(
            HlcTimestamp{.wallTime = t + std::chrono::seconds(seconds), .nodeId = "fp"});
    };
    // The name serves as the id of the waiting entry too, so the expected result of replacedBy can
    // be built from it.
    struct Case {
        const char* name;
        std::optional<HlcTimestamp> waitingStamp;
        Timestamp waitingMade;
        std::optional<HlcTimestamp> newStamp;
        Timestamp newMade;
        bool replaced;
    };
    // In the first row the new entry was made an hour before the waiting one, yet its stamp is 2
    // seconds against 1, so it replaces it: the time of making decides only where the stamps are
    // equal or both absent.
    const Case cases[] = {
        {"a later stamp, made before under a clock set back", stamp(1), t + 1h, stamp(2), t, true},
        {"an earlier stamp, made after", stamp(2), t, stamp(1), t + 1s, false},
        {"the same stamp, made after", stamp(1), t, stamp(1), t + 1s, true},
        {"the same stamp, made before", stamp(1), t + 1s, stamp(1), t, false},
        {"a stamp beside none, made before", std::nullopt, t + 1h, stamp(1), t, true},
        {"no stamp beside one, made after", stamp(1), t, std::nullopt, t + 1h, false},
        {"neither stamped, made after", std::nullopt, t, std::nullopt, t + 1s, true},
        {"neither stamped, made before", std::nullopt, t + 1s, std::nullopt, t, false},
    };
    _queue.initialize();
    for (const Case& c : cases) {
        CloudBackupUploadQueueEntry waiting = entryNamed(c.name, c.waitingMade);
        waiting.hlc = c.waitingStamp;
        _queue.enqueue(waiting);
        CloudBackupUploadQueueEntry newer = entryNamed("new", c.newMade);
        newer.hlc = c.newStamp;
        // The new entry is only asked about and not queued, so the queue holds just the waiting
        // one.
        EXPECT_EQ(_queue.replacedBy(newer), c.replaced ? QStringList{c.name} : QStringList())
            << c.name;
        // Left in the queue, this entry would turn up among the replaced ones of the rows that
        // follow.
        _queue.markCompleted(c.name);
    }
}

TEST_F(UploadQueueTest, AnEntryQueuedAlreadyLeavesTheWaitingOnesWhole) {
    ManagedCloudBackupPayloadFileStore payloads(_profile.supportPath());
    _queue.initialize();
    const Timestamp t = _clock.nowUtc();
    // An older copy queued after a newer one waits beside it.
    _queue.enqueue(entryNamed("newer", t + 1s));
    _queue.enqueue(entryNamed("older", t));
    test::makeFile(payloads.payloadPath("newer"), "newer");
    test::makeFile(payloads.payloadPath("older"), "older");

    const CloudBackupUploadQueueEntry again = entryNamed("newer", t + 1s);
    // The entry's own id is not among those it replaces, but "older" is. Passing that list on
    // would delete a waiting upload if the call did not first notice that "newer" is queued
    // already.
    ASSERT_EQ(_queue.replacedBy(again), QStringList{"older"});
    (void)test::await(enqueueStoredPayload(_queue, payloads, again, _queue.replacedBy(again)));
    EXPECT_EQ(_queue.entries().size(), 2);
    EXPECT_TRUE(payloads.hasPayload("older"));
    EXPECT_TRUE(payloads.hasPayload("newer"));
}

TEST_F(UploadQueueTest, SaysAStoredPayloadIsQueuedOnlyOnceTheDiskHasTheQueue) {
    ManagedCloudBackupPayloadFileStore payloads(_profile.supportPath());
    _queue.initialize();
    test::makeFile(payloads.payloadPath("waiting"), "waiting");
    // The entry reaches the queue in memory but not the disk. Reporting success here would promise
    // a backup that a restart could lose, so the call throws.
    _profile.disk().setFailing(true);
    EXPECT_THROW(
        (void)test::await(enqueueStoredPayload(_queue, payloads, entryNamed("waiting"), {})),
        ManagedCloudBackupPayloadException);
    // Its payload stays for the write that is tried again.
    EXPECT_TRUE(payloads.hasPayload("waiting"));
    _profile.disk().setFailing(false);
    // The flush writes the entry that stayed in memory; nobody has to queue it a second time.
    ASSERT_TRUE(test::await(_queue.flush()));
    EXPECT_EQ(stored().size(), 1);
}

// The entry is taken by value so that it lives as long as the coroutine does. The queue, the store
// and the list are merely referred to and must outlast it. The id is copied first because the
// entry is moved away before it is needed.
QCoro::Task<> queueStored(ManagedCloudBackupUploadQueueService& queue,
                          const ManagedCloudBackupPayloadFileStore& payloads,
                          CloudBackupUploadQueueEntry entry, QStringList* queued) {
    const QString id = entry.id;
    (void)co_await enqueueStoredPayload(queue, payloads, std::move(entry), {});
    queued->append(id);
}

TEST_F(UploadQueueTest, TwoQueuedAtOnceWaitForAStalledDiskInOrderAndLeaveTheWindowFree) {
    ManagedCloudBackupPayloadFileStore payloads(_profile.supportPath());
    _queue.initialize();
    for (const QString& id : {u"earlier"_s, u"later"_s}) {
        test::makeFile(payloads.payloadPath(id), id.toUtf8());
    }
    const Timestamp now = _clock.nowUtc();
    _profile.disk().setStalled(true);
    QStringList queued;
    // The younger entry is queued first, so the order checked below comes from the creation times
    // and not from the order of the calls.
    auto later = queueStored(_queue, payloads, entryNamed("later", now + 1s), &queued);
    auto earlier = queueStored(_queue, payloads, entryNamed("earlier", now), &queued);
    // The window goes on while the disk holds the write, and neither says it is queued.
    ASSERT_TRUE(test::waitUntil([&] { return _profile.disk().isHoldingCommit(); }));
    // Both entries are in the queue's memory already, while both coroutines still wait for the
    // disk and have not appended their ids.
    EXPECT_TRUE(queued.isEmpty());
    ASSERT_EQ(_queue.entries().size(), 2);
    EXPECT_EQ(_queue.entries()[0].id, "earlier");

    _profile.disk().setStalled(false);
    test::await(std::move(later));
    test::await(std::move(earlier));
    EXPECT_EQ(queued.size(), 2);
    const QList<Json> kept = stored();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0]["id"], "earlier");
    EXPECT_EQ(kept[1]["id"], "later");
    // Both calls have returned, so nothing may be left that still has to be written.
    EXPECT_FALSE(_profile.preferences().hasPendingWrites());
}

TEST_F(UploadQueueTest, ItsFirstLoadDeletesThePayloadsOfNoEntryAndNoLaterOne) {
    ManagedCloudBackupPayloadFileStore payloads(_profile.supportPath());
    _profile.preferences().setString(queueKey, R"([{"id":"waiting","status":"failed"}])");
    test::makeFile(payloads.payloadPath("waiting"), "waiting");
    // What a crash between writing a payload and queueing its entry leaves.
    test::makeFile(payloads.payloadPath("left"), "left");
    // This queue is handed the payload store, which it needs in order to sweep; the fixture's own
    // queue is built without one.
    ManagedCloudBackupUploadQueueService queue(_profile.preferences(), _clock, &payloads);

    queue.ensureInitialized();
    // The sweep may end after the load returns, hence the wait instead of a direct check.
    EXPECT_TRUE(test::waitUntil([&] { return !payloads.hasPayload("left"); }));
    EXPECT_TRUE(payloads.hasPayload("waiting"));

    // Written in this run, and not yet queued: a load again must leave it.
    test::makeFile(payloads.payloadPath("new"), "new");
    queue.initialize();
    // A sweep started by the second load would run in the pool. Without waiting for it, the check
    // could pass before the file was deleted.
    test::finishPoolWork();
    EXPECT_TRUE(payloads.hasPayload("new"));
}

TEST_F(UploadQueueTest, APayloadWhileTheProfileIsAwayFailsAndMakesNothingInItsPlace) {
    ManagedCloudBackupPayloadFileStore payloads(_profile.supportPath());
    const QByteArray bytes(10, 'x');
    const CloudBackupUploadQueueEntry entry{
        .id = "p", .objectSha256 = sha256Hex(bytes), .objectSizeBytes = 10};
    // Measured while the profile is still there, from a file outside it, so that the rename below
    // leaves the file itself in place.
    const auto measured =
        test::await(payloads.measure(test::makeFile(_profile.outsidePath("payload"), bytes)));
    const QString home = _profile.folders().profileDirectory();
    // From here on the profile's path does not exist. A write that creates missing folders would
    // succeed and leave a new profile holding nothing but this payload.
    ASSERT_TRUE(QDir().rename(home, _profile.outsidePath("away")));

    EXPECT_THROW(test::await(payloads.savePayload(bytes, entry)), FileError);
    EXPECT_THROW(test::await(payloads.adoptPayload(measured, entry)), FileError);
    EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";
    // A failed adoption must leave its source where it was, since that is the only copy of the
    // bytes.
    EXPECT_TRUE(QFileInfo::exists(measured.path));
}

} // namespace
} // namespace orvel
