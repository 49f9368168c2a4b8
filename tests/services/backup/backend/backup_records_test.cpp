/*
 * Checks how the backup records are read from JSON, written back, copied and judged ready, and how
 * the hybrid logical clock makes and orders its stamps. json() and utc() turn literals into input
 * for the tests. Reading forgives missing keys but throws on some wrong types, and round trips
 * through toJson and fromJson must give equal records. The clock tests set a manual clock before,
 * at and after the last known stamp, because that relation decides whether the time or the counter
 * moves.
 */
#include "services/backup/records/backend_answers.h"
#include "services/backup/records/cloud_backup_state.h"
#include "services/backup/records/recovery_package_project_entry.h"
#include "services/backup/records/upload_queue_entry.h"
#include "support/manual_clock.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

Json json(const char* text) {
    return parseJson(QByteArrayView(text));
}

Timestamp utc(const char* text) {
    return Timestamp::tryParse(QString::fromLatin1(text))->toUtc();
}

TEST(CloudBackupRecords, ReadLenientlyAndWriteEveryKey) {
    const CloudBackupState bare = CloudBackupState::fromJson(json(R"({"projectId":"p"})"));
    EXPECT_EQ(bare.version, 1);
    EXPECT_EQ(bare.enrollmentStatus, CloudBackupEnrollmentStatus::active);
    EXPECT_EQ(bare.networkPolicy, CloudBackupNetworkPolicy::wifiOnly);
    // Names are matched by exact case, and an unknown one falls back on wifiOnly, the stricter
    // policy.
    EXPECT_EQ(
        CloudBackupState::fromJson(json(R"({"networkPolicy":"WIFI_AND_MOBILE"})")).networkPolicy,
        CloudBackupNetworkPolicy::wifiOnly);
    // A missing key gets a default, but a value of the wrong type is an error.
    EXPECT_THROW((void)CloudBackupState::fromJson(json(R"({"projectId":5})")), JsonError);

    const Json written = bare.toJson();
    // An unset field is written as null rather than left out, so the number of keys does not
    // depend on the content. A new field changes the count of 13 below.
    EXPECT_TRUE(written.contains("lastEntityHlc") && written["lastEntityHlc"].is_null());
    EXPECT_EQ(written.size(), 13U);
    EXPECT_EQ(CloudBackupState::fromJson(written), bare);

    // Mixes usable and unusable values: 12.9 is cut to 12, the text "3" is not taken as a number
    // and gives 0, and an empty or unreadable date gives none. 10:00 at +02:00 is stored as 08:00
    // UTC.
    const auto entry = CloudBackupUploadQueueEntry::fromJson(json(
        R"({"id":"e","objectSizeBytes":12.9,"attemptCount":"3","createdAt":"2025-03-01T10:00:00+02:00",
            "updatedAt":"","nextAttemptAt":"not a date",
            "metadata":{"tombstone":true,"entityId":null,"count":3}})"));
    EXPECT_EQ(entry.kind, CloudBackupUploadKind::entityVersion);
    EXPECT_EQ(entry.status, CloudBackupUploadStatus::queued);
    EXPECT_EQ(entry.objectSizeBytes, 12);
    EXPECT_EQ(entry.attemptCount, 0);
    EXPECT_EQ(entry.createdAt, utc("2025-03-01T08:00:00Z"));
    EXPECT_FALSE(entry.updatedAt);
    EXPECT_FALSE(entry.nextAttemptAt);
    // Metadata holds text, so true becomes "true", 3 becomes "3" and null becomes an empty text
    // under a key that stays.
    EXPECT_EQ(entry.metadata.value("tombstone"), "true");
    EXPECT_EQ(entry.metadata.value("entityId"), "");
    EXPECT_EQ(entry.metadata.value("count"), "3");
    EXPECT_TRUE(
        CloudBackupUploadQueueEntry::fromJson(json(R"({"metadata":[1]})")).metadata.isEmpty());
    EXPECT_EQ(CloudBackupUploadQueueEntry::fromJson(entry.toJson()), entry);
    EXPECT_EQ(toJsonText(entry.toJson()["createdAt"]), "\"2025-03-01T08:00:00.000Z\"");

    RecoveryPackageProjectEntry project{.id = "p"};
    // Here an unset state is left out altogether, unlike the null fields of the state itself.
    EXPECT_FALSE(project.toJson().contains("cloudBackupState"));
    project.cloudBackupState = bare;
    EXPECT_EQ(RecoveryPackageProjectEntry::fromJson(project.toJson()), project);
}

TEST(CloudBackupRecords, CopiesNeverClearAField) {
    const HlcTimestamp stamp{.wallTime = utc("2025-03-01T08:00:00Z"), .counter = 2, .nodeId = "n"};
    const CloudBackupState state{
        .projectId = "p", .orgId = "o", .lastEntityHlc = stamp, .lastError = "old"};
    // A field not named in the call keeps its value, so copyWith cannot unset one. An empty text
    // is a value like others and does replace "old".
    const CloudBackupState copy = state.copyWith({.pendingUploadCount = 3, .lastError = ""});
    EXPECT_EQ(copy.lastEntityHlc, stamp);
    EXPECT_EQ(copy.pendingUploadCount, 3);
    EXPECT_EQ(copy.lastError, "");
    EXPECT_EQ(copy.projectId, "p");
}

TEST(CloudBackupRecords, EntryIsReadyFromItsNextAttempt) {
    const Timestamp now = utc("2025-03-01T08:00:00Z");
    // The limit is inclusive: an entry due exactly now is ready, one due a microsecond later is
    // not. An entry being uploaded is not ready even without a next attempt.
    const std::tuple<CloudBackupUploadStatus, std::optional<Timestamp>, bool> cases[] = {
        {CloudBackupUploadStatus::queued, std::nullopt, true},
        {CloudBackupUploadStatus::failed, std::nullopt, true},
        {CloudBackupUploadStatus::failed, now, true},
        {CloudBackupUploadStatus::failed, now + std::chrono::microseconds(1), false},
        {CloudBackupUploadStatus::uploading, std::nullopt, false},
    };
    for (const auto& [status, next, ready] : cases) {
        const CloudBackupUploadQueueEntry entry{.status = status, .nextAttemptAt = next};
        // The time is passed as local time to show that instants are compared, not clock readings.
        EXPECT_EQ(entry.isReady(now.toLocal()), ready) << toString(status).toStdString();
    }
}

TEST(CloudBackupRecords, BackendAnswersReadTheirNestedObjects) {
    // A missing policy and an unknown one differ here: none gives wifiAndMobile, while "cellular"
    // gives wifiOnly.
    EXPECT_EQ(ManagedCloudBackupSupportOrgBootstrap::fromJson(json("{}")).defaultNetworkPolicy,
              CloudBackupNetworkPolicy::wifiAndMobile);
    EXPECT_EQ(ManagedCloudBackupSupportOrgBootstrap::fromJson(
                  json(R"({"defaultNetworkPolicy":"cellular"})"))
                  .defaultNetworkPolicy,
              CloudBackupNetworkPolicy::wifiOnly);
    // A text where the recoveryKey object belongs is read as if it were absent, but a wrong type
    // inside a nested object throws.
    const auto bootstrap = ManagedCloudBackupSupportOrgBootstrap::fromJson(
        json(R"({"org":{"id":"o","slug":"s"},"recoveryKey":"none"})"));
    EXPECT_EQ(bootstrap.orgId, "o");
    EXPECT_EQ(bootstrap.recoveryKeyId, "");
    EXPECT_THROW((void)ManagedCloudBackupSupportOrgBootstrap::fromJson(json(R"({"org":{"id":1}})")),
                 JsonError);

    const auto enrolled = ManagedCloudBackupEnrollmentResult::fromJson(
        json(R"({"consentGrant":{"scopes":["org_recovery","later"]},"state":{"projectId":"b"}})"));
    // The unknown scope "later" is not dropped; it is read as progressView.
    EXPECT_EQ(enrolled.scopes,
              (QList{ConsentGrantScope::orgRecovery, ConsentGrantScope::progressView}));
    EXPECT_EQ(enrolled.fingerprintLanguage, "en");
    EXPECT_EQ(enrolled.identityId, "");
    EXPECT_EQ(enrolled.state.projectId, "b");
    EXPECT_THROW((void)ManagedCloudBackupEnrollmentResult::fromJson(
                     json(R"({"consentGrant":{"scopes":"org_recovery"}})")),
                 JsonError);
    // toString gives the enum's own name, not the "org_recovery" that JSON uses.
    EXPECT_EQ(toString(ConsentGrantScope::orgRecovery), "ConsentGrantScope.orgRecovery");
}

TEST(HybridLogicalClock, NeverGoesBackwards) {
    test::ManualClock clock(utc("2025-03-01T10:00:00Z"));
    const HlcTimestamp last{
        .wallTime = utc("2025-03-01T10:00:00Z"), .counter = 4, .nodeId = "other"};

    ManagedCloudBackupHlcService fresh(std::nullopt, "me", clock);
    EXPECT_EQ(fresh.next(), (HlcTimestamp{clock.nowUtc(), 0, "me"}));

    // The clock is now a minute behind the last stamp. The stamp's time is kept and its counter
    // goes from 4 to 5 and 6, under this node's own id.
    clock.set(utc("2025-03-01T09:59:00Z"));
    ManagedCloudBackupHlcService setBack(last, "me", clock);
    EXPECT_EQ(setBack.next(), (HlcTimestamp{last.wallTime, 5, "me"}));
    EXPECT_EQ(setBack.next(), (HlcTimestamp{last.wallTime, 6, "me"}));

    // An equal time still counts on from the last stamp; one microsecond later the clock leads
    // again and the counter restarts at 0.
    clock.set(last.wallTime);
    EXPECT_EQ(ManagedCloudBackupHlcService(last, "me", clock).next().counter, 5);
    clock.advance(std::chrono::microseconds(1));
    EXPECT_EQ(ManagedCloudBackupHlcService(last, "me", clock).next(),
              (HlcTimestamp{clock.nowUtc(), 0, "me"}));

    // Just the empty node id is refused; a blank is not trimmed and passes.
    EXPECT_THROW(ManagedCloudBackupHlcService(std::nullopt, "", clock), std::invalid_argument);
    EXPECT_NO_THROW(ManagedCloudBackupHlcService(std::nullopt, " ", clock));
}

TEST(HybridLogicalClock, StaysAheadOfAStoredStampWhoseCounterIsSpent) {
    test::ManualClock clock(utc("2025-03-01T09:00:00Z"));
    // The counter is the largest qint64, so adding one would overflow. The service moves the time
    // on by one microsecond and restarts at 0, which still sorts after the stored stamp.
    const auto stored = HlcTimestamp::fromJson(
        json(R"({"wallTime":"2025-03-01T10:00:00Z","counter":9223372036854775807,"nodeId":"me"})"));
    ASSERT_EQ(stored.counter, std::numeric_limits<qint64>::max());

    ManagedCloudBackupHlcService service(stored, "me", clock);
    const HlcTimestamp first = service.next();
    const HlcTimestamp second = service.next();
    EXPECT_TRUE(stored.compareTo(first) < 0) << first.toString();
    EXPECT_TRUE(first.compareTo(second) < 0) << second.toString();
    EXPECT_EQ(first, (HlcTimestamp{stored.wallTime + std::chrono::microseconds(1), 0, "me"}));
}

TEST(HybridLogicalClock, OrdersAndReadsStamps) {
    const Timestamp t = utc("2025-03-01T10:00:00Z");
    // Time comes first, then the counter, then the node id: counter 2 beats 1 although "a" sorts
    // before "b".
    EXPECT_TRUE((HlcTimestamp{t, 1, "b"}.compareTo({t, 2, "a"})) < 0);
    EXPECT_TRUE((HlcTimestamp{t, 1, "a"}.compareTo({t, 1, "b"})) < 0);

    const auto east = HlcTimestamp::fromJson(json(R"({"wallTime":"2025-03-01T12:00:00+02:00"})"));
    const auto zulu = HlcTimestamp::fromJson(json(R"({"wallTime":"2025-03-01T10:00:00Z"})"));
    EXPECT_EQ(east, zulu);
    // Equal stamps must hash alike, or a QHash or QSet would keep one instant twice when its
    // offsets differ.
    EXPECT_EQ(qHash(east), qHash(zulu));

    // Without a wallTime the stamp starts at the epoch, and it is written back as that date.
    const auto counterOnly = HlcTimestamp::fromJson(json(R"({"counter":3})"));
    EXPECT_EQ(counterOnly, (HlcTimestamp{Timestamp(), 3, ""}));
    EXPECT_EQ(toJsonText(counterOnly.toJson()),
              R"({"wallTime":"1970-01-01T00:00:00.000Z","counter":3,"nodeId":""})");
    EXPECT_EQ((HlcTimestamp{t + std::chrono::microseconds(5), 0, "n"}.toString()),
              "HlcTimestamp(2025-03-01 10:00:00.000005Z, 0, n)");
}

} // namespace
} // namespace orvel
