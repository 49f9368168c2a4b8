/*
 * Checks how per-project backup states are loaded from preferences, changed, and written back, and
 * how the rules for approval and eligibility read them. The state service must be initialized
 * before use; after that its changes go to a single JSON object in the preferences, keyed by local
 * project id. Tests therefore look both at the service and at the stored text, or open a second
 * service on the same profile. The last two tests need no profile, as the rules they check are
 * static functions of their arguments.
 */
#include "models/projects/project.h"
#include "platform/preferences/preference_store.h"
#include "services/backup/backup_eligibility.h"
#include "services/backup/backup_state_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

const QString statesKey = "managed_cloud_backup_states";

// The smallest state that the service accepts. The blank at the end of the fingerprint is
// deliberate data: the approval test relies on it being ignored.
CloudBackupState usable(const QString& projectId = "b1") {
    return {.projectId = projectId, .orgId = "o", .creatorFingerprint = "fp ", .enabled = true};
}

class BackupStateServiceTest : public ::testing::Test {
protected:
    // Dereferences the stored text without a check, so call it just when the key is known to
    // exist.
    Json stored() { return parseJson(*_profile.preferences().getString(statesKey)); }

    test::TempProfile _profile;
    test::ManualClock _clock;
    ManagedCloudBackupStateService _states{_profile.preferences(), _clock};
};

// One of five entries survives. The others fall to a blank project id, a negative upload count, a
// blank key and a value that is no object.
TEST_F(BackupStateServiceTest, LoadsOnlyUsableStates) {
    _profile.preferences().setString(
        statesKey,
        R"({"kept":{"projectId":"b1","orgId":"o"},"blankProject":{"projectId":" ","orgId":"o"},
            "negative":{"projectId":"b","orgId":"o","pendingUploadCount":-1},
            " ":{"projectId":"b","orgId":"o"},"notObject":[1]})");
    int notices = 0;
    QObject::connect(&_states, &ManagedCloudBackupStateService::changed, [&] { ++notices; });
    _states.initialize();
    EXPECT_EQ(_states.statesByLocalProjectId().keys(), QStringList{"kept"});
    // The load tells listeners once, however many entries it dropped.
    EXPECT_EQ(notices, 1);
    // The cleaned map has been written back, so the dropped entries are gone from the preferences
    // too.
    EXPECT_EQ(stored().size(), 1U);

    // Here the value as a whole is wrong: a JSON array, then an integer in place of text. Loading
    // must not throw; it leaves no states and removes the key. It also shows that initialize can
    // run again on a service that already holds states.
    for (const auto& damage : std::initializer_list<std::function<void(PreferenceStore&)>>{
             [](PreferenceStore& store) { store.setString(statesKey, "[1]"); },
             [](PreferenceStore& store) { store.setInt(statesKey, 7); }}) {
        damage(_profile.preferences());
        ASSERT_NO_THROW(_states.initialize());
        EXPECT_TRUE(_states.statesByLocalProjectId().isEmpty());
        EXPECT_FALSE(_profile.preferences().containsKey(statesKey));
    }
}

// With just a blank key and a non-object member to skip, loading leaves the text as it was. The
// next save writes the whole map, which drops them: "kept" and "new" make two.
TEST_F(BackupStateServiceTest, SkipsOddMembersWithoutRewritingAtOnce) {
    const QString text = R"({"kept":{"projectId":"b1","orgId":"o"}," ":{"projectId":"b"},"x":3})";
    _profile.preferences().setString(statesKey, text);
    _states.initialize();
    EXPECT_EQ(*_profile.preferences().getString(statesKey), text);
    _states.saveState("new", usable("b2"));
    EXPECT_EQ(stored().size(), 2U);
}

TEST_F(BackupStateServiceTest, RefusesBadChangesWithoutTouchingTheState) {
    // Reading before initialize throws instead of giving an empty map, which a caller could
    // mistake for a profile without backups.
    EXPECT_THROW((void)_states.statesByLocalProjectId(), CloudBackupStateError);
    _states.initialize();
    EXPECT_THROW(_states.saveState(" ", usable()), std::invalid_argument);
    EXPECT_THROW(_states.saveState("p", usable(" ")), std::invalid_argument);
    // An update needs an existing state; it does not create one for an unknown project.
    EXPECT_THROW(_states.updateState("unknown", [](auto state) { return state; }),
                 CloudBackupStateError);
    EXPECT_FALSE(_profile.preferences().containsKey(statesKey));

    _states.saveState("p", usable());
    EXPECT_THROW(_states.markBackupFailed("x", "p", -1), std::invalid_argument);
    // The negative count is refused before anything changes, so the error text "x" passed with it
    // is not recorded either.
    EXPECT_EQ(_states.stateForLocalProject("p"), usable());
}

TEST_F(BackupStateServiceTest, FollowsABackupThroughItsStates) {
    _states.initialize();
    const HlcTimestamp stamp{.wallTime = _clock.nowUtc(), .counter = 1, .nodeId = "fp"};
    _states.saveState("p", usable().copyWith({.lastEntityHlc = stamp}));

    // This request carries no stamp of its own, so the checkpoint id moves on while the stored
    // stamp stays.
    auto state = _states.markCheckpointQueued({.id = "checkpoint-1"}, "p", 2);
    EXPECT_EQ(state.lastEntityHlc, stamp);
    EXPECT_EQ(state.lastCheckpointId, "checkpoint-1");
    // One queued after another that began later takes neither the clock nor the id back.
    const HlcTimestamp later{.wallTime = stamp.wallTime, .counter = 2, .nodeId = "fp"};
    (void)_states.markCheckpointQueued({.id = "checkpoint-3", .hlc = later}, "p", 3);
    // At equal wall time the counter decides: 1 comes before the stored 2, so stamp and id stay at
    // checkpoint-3. The pending count is not bound to that order and still becomes 4.
    state = _states.markCheckpointQueued({.id = "checkpoint-2", .hlc = stamp}, "p", 4);
    EXPECT_EQ(state.lastEntityHlc, later);
    EXPECT_EQ(state.lastCheckpointId, "checkpoint-3");
    EXPECT_EQ(state.pendingUploadCount, 4);
    state = _states.markBackupFailed("500 busy", "p", 2);
    EXPECT_EQ(state.lastError, "500 busy");
    // Success sets the checkpoint id and the time of the backup, and clears the error that the
    // failure before it left.
    state = _states.markBackupSucceeded("cp-9", "p", 0);
    EXPECT_EQ(state.lastCheckpointId, "cp-9");
    EXPECT_EQ(state.lastSuccessfulBackupAt, _clock.nowUtc());
    EXPECT_EQ(state.lastError, "");

    _states.disableProject("p");
    EXPECT_FALSE(_states.activeStateForLocalProject("p"));
    // Enabled alone is not enough: a paused enrollment keeps the project inactive. activateProject
    // below has to mend both, since one call makes the state active again.
    _states.updateState("p", [](const CloudBackupState& current) {
        return current.copyWith(
            {.enabled = true, .enrollmentStatus = CloudBackupEnrollmentStatus::paused});
    });
    EXPECT_FALSE(_states.activeStateForLocalProject("p"));
    _states.activateProject("p");
    EXPECT_TRUE(_states.activeStateForLocalProject("p"));

    // A second service on the same preferences must read an equal state, so a field that is left
    // out of the JSON shows up here.
    ManagedCloudBackupStateService reread(_profile.preferences(), _clock);
    reread.initialize();
    EXPECT_EQ(reread.stateForLocalProject("p"), _states.stateForLocalProject("p"));
}

TEST_F(BackupStateServiceTest, StampsEachBackupOfAProjectAfterEveryStampGivenOrStored) {
    _states.initialize();
    const HlcTimestamp stored{.wallTime = _clock.nowUtc(), .counter = 4, .nodeId = "other"};
    _states.saveState("p", usable().copyWith({.lastEntityHlc = stored}));
    // The clock now stands a second behind the stored stamp. The next stamp may not go back with
    // it: it keeps the stored wall time, raises the counter from 4 to 5 and takes the node id of
    // the caller.
    _clock.advance(-std::chrono::seconds(1));
    const HlcTimestamp first = _states.nextStamp("p", "fp");
    EXPECT_EQ(first, (HlcTimestamp{.wallTime = stored.wallTime, .counter = 5, .nodeId = "fp"}));
    // The first was never queued, as when its backup failed, and the next still follows it.
    EXPECT_EQ(_states.nextStamp("p", "fp").counter, 6);
    // A stamp stored later by another clock of the project counts as well.
    const HlcTimestamp newer{.wallTime = stored.wallTime, .counter = 9, .nodeId = "fp"};
    (void)_states.markCheckpointQueued({.id = "checkpoint-9", .hlc = newer}, "p", 1);
    EXPECT_EQ(_states.nextStamp("p", "fp").counter, 10);
    // Another project keeps a clock of its own.
    _states.saveState("q", usable("b2"));
    // Starts at 0 because q has no stamp stored or given, whatever p has reached.
    EXPECT_EQ(_states.nextStamp("q", "fp").counter, 0);
}

TEST(BackupApproval, NeedsAnEnrolledProjectOfThisIdentity) {
    const ManagedCloudBackupStateService::States states{{"p", usable()}};
    // The state holds "fp " and is asked for "fp", so the blank at the end does not count. A blank
    // identity matches nothing, and a state with a blank project id gives no approval.
    EXPECT_TRUE(
        ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity("fp", states));
    EXPECT_FALSE(
        ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity("  ", states));
    EXPECT_FALSE(ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity(
        "fp", {{"p", usable(" ")}}));
}

TEST(BackupEligibility, TakesTheFirstRuleThatApplies) {
    using Reason = ManagedCloudBackupEligibilityReason;
    const auto project = [](std::optional<Timestamp> deletedAt, QString creator, ProjectType type,
                            std::optional<BundleType> bundle) {
        Project made;
        made.deletedAt = deletedAt;
        made.creatorFingerprint = std::move(creator);
        made.projectType = type;
        made.bundleType = bundle;
        return made;
    };
    // The value of this time does not matter: a project counts as deleted because the optional
    // holds something, while {} in the table leaves it empty.
    const Timestamp deleted;
    const auto plain = ProjectType::tradition;
    // Each row gives the identity, the project, the grant for resource projects and the expected
    // reason. Rows that break several rules fix the order: the first is also deleted and has no
    // creator, yet reports the missing identity, and the last is reported as a resource before its
    // delivery bundle is looked at. Fingerprints are compared exactly here, so "Me" and "me " are
    // both strangers to "me".
    const std::tuple<QString, Project, bool, Reason> cases[] = {
        {"", project(deleted, "", plain, {}), false, Reason::missingIdentity},
        {"me", project(deleted, "me", plain, {}), true, Reason::deletedProject},
        {"me", project({}, "", plain, {}), true, Reason::legacyProjectNeedsClaim},
        {"me", project({}, "Me", plain, {}), false, Reason::notProjectCreator},
        {"me", project({}, "me ", plain, {}), false, Reason::notProjectCreator},
        {"me", project({}, "me", ProjectType::resource, {}), false, Reason::resourceProject},
        {"me", project({}, "me", ProjectType::resource, {}), true, Reason::eligible},
        {"me", project({}, "me", plain, BundleType::delivery), false,
         Reason::importedWorkflowProject},
        {"me", project({}, "me", plain, BundleType::sync), false, Reason::eligible},
        {"me", project({}, "me", ProjectType::resource, BundleType::delivery), false,
         Reason::resourceProject},
    };
    for (const auto& [fingerprint, made, grant, reason] : cases) {
        const auto result =
            ManagedCloudBackupEligibilityService::checkProject(fingerprint, made, grant);
        EXPECT_EQ(result.reason, reason) << toString(reason).toStdString();
        // Eligible is the one reason that allows a backup, so the flag and the reason can never
        // disagree.
        EXPECT_EQ(result.allowed, reason == Reason::eligible);
    }
}

} // namespace
} // namespace orvel
