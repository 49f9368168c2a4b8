/*
 * Pins down the rules that turn projects and their backup states into what the cloud tab shows:
 * error texts, the summary and its look, the offer to enrol, the listed and chosen projects, and
 * the button's label. The text rules are checked by tables whose rows pair an input with its
 * expected text, and a loop at the end of the test runs them. Projects and states come from two
 * small builders that share one fingerprint, and a test then changes just the field it is about.
 * Expected labels are asked of the same localizations as the code under test, so rewording a
 * message breaks nothing here.
 */
#include "l10n/app_localizations.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/sheet/cloud_backup_error_message.h"
#include "services/backup/sheet/cloud_tab_rules.h"
#include "utils/json_fwd.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace orvel {
namespace {

// Both builders below use this fingerprint, so a project and its state belong to one identity
// until a test overwrites either.
const QString owner = u"Owner-Words-Here"_s;

Project ownProject(const QString& id) {
    return {.id = id, .name = id, .creatorFingerprint = owner};
}

// The defaults describe a project with nothing to complain of: enabled, no error, nothing waiting,
// last backed up at 1000 ms. Each argument or later change therefore brings in a single reason for
// another label.
CloudBackupState enrolled(qint64 pending = 0, const QString& error = {}) {
    return {.projectId = u"bp"_s,
            .orgId = u"org"_s,
            .creatorFingerprint = owner,
            .enabled = true,
            .lastSuccessfulBackupAt = Timestamp::fromMilliseconds(1'000),
            .pendingUploadCount = pending,
            .lastError = error};
}

// Passed to the label functions as their time formatter. It prints bare milliseconds, so 1'000
// becomes "1000" and no expected label depends on a locale or time zone.
QString time(Timestamp stamp) {
    return QString::number(stamp.toDateTime().toMSecsSinceEpoch());
}

TEST(CloudBackupErrorMessage, GivesTheBackupsOwnTextsAndNamesTheRest) {
    const AppLocalizations l10n;
    // Exception pointers let unrelated exception types share one table. The reconnect code is
    // translated for both the project and the manual exception, while their other texts pass
    // through unchanged. The completion exception's "No" and the runtime error's "socket" are not
    // shown: both end in the unknown-error text.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ManagedCloudBackupProjectBackupException(
             u"managed_cloud_backup_requires_reconnect"_s)),
         l10n.backupRecoveryCloudReconnectRequired()},
        {std::make_exception_ptr(ManagedCloudBackupProjectBackupException(u"Not yours"_s)),
         u"Not yours"_s},
        {std::make_exception_ptr(
             ManagedCloudBackupManualBackupException(u"managed_cloud_backup_requires_reconnect"_s)),
         l10n.backupRecoveryCloudReconnectRequired()},
        {std::make_exception_ptr(ManagedCloudBackupManualBackupException(u"Not ready"_s)),
         u"Not ready"_s},
        {std::make_exception_ptr(ManagedCloudBackupApiException(403, u"Org closed"_s)),
         u"Org closed"_s},
        {std::make_exception_ptr(ManagedCloudBackupSignedUploadException(503, u"Busy"_s)),
         u"Busy"_s},
        {std::make_exception_ptr(ManagedCloudBackupUploadCompletionException(u"No"_s)),
         l10n.backupRecoveryCloudUnknownError()},
        {std::make_exception_ptr(CloudBackupArgumentError(u"id"_s, u"must not be empty"_s)),
         l10n.backupRecoveryCloudInvalidValue()},
        {std::make_exception_ptr(std::out_of_range("index 7")),
         l10n.backupRecoveryCloudInvalidValue()},
        {std::make_exception_ptr(JsonError("bad")), l10n.backupRecoveryCloudInvalidData()},
        {std::make_exception_ptr(std::runtime_error("socket")),
         l10n.backupRecoveryCloudUnknownError()},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(cloudBackupErrorMessage(l10n, error), text);
    }
}

TEST(CloudSummary, NamesTheWorstOfTheSelectedProjectsFirst) {
    const AppLocalizations l10n;
    const CloudBackupState off = enrolled().copyWith({.enabled = false});
    // Differs from enrolled() only in its time, 5000 against 1000, so the last row shows that the
    // label names the latest backup and not the first state's.
    CloudBackupState later = enrolled();
    later.lastSuccessfulBackupAt = Timestamp::fromMilliseconds(5'000);
    // An error outranks waiting uploads, and waiting uploads outrank the last backup. Counts are
    // summed, 3 + 2 giving 5, but a negative one adds nothing: -4 and 3 give 3, not -1. The
    // largest qint64 plus 2 stays at the largest instead of overflowing. Three projects with two
    // states read as a partial setup, 2 of 3.
    const struct {
        qsizetype projects;
        QList<CloudBackupState> states;
        QString label;
        CloudSummaryLook look;
    } cases[] = {
        {0, {}, l10n.backupRecoveryCloudNoEligibleProjects(), CloudSummaryLook::inactive},
        {1, {}, l10n.backupRecoveryCloudNotSetUp(), CloudSummaryLook::inactive},
        {2,
         {enrolled(3), enrolled(0, u"boom"_s)},
         l10n.backupRecoveryCloudNeedsAttention(),
         CloudSummaryLook::error},
        {2,
         {enrolled(3), enrolled(2)},
         l10n.backupRecoveryCloudPendingUploads(5),
         CloudSummaryLook::active},
        {2,
         {enrolled(-4), enrolled(3)},
         l10n.backupRecoveryCloudPendingUploads(3),
         CloudSummaryLook::active},
        {2,
         {enrolled(std::numeric_limits<qint64>::max()), enrolled(2)},
         l10n.backupRecoveryCloudPendingUploads(std::numeric_limits<qint64>::max()),
         CloudSummaryLook::active},
        {3,
         {enrolled(), enrolled()},
         l10n.backupRecoveryCloudPartialSetup(2, 3),
         CloudSummaryLook::active},
        {1, {off}, l10n.backupRecoveryCloudNotActive(), CloudSummaryLook::inactive},
        {2,
         {enrolled(), later},
         l10n.backupRecoveryCloudLastBackup(u"5000"_s),
         CloudSummaryLook::complete},
    };
    for (const auto& [projects, states, label, look] : cases) {
        EXPECT_EQ(cloudSummaryLabel(l10n, time, projects, states), label);
        // The look function is told whether the selection is settled and does not work it out from
        // the states. Just the last row passes true here; the partial setup has 2 states for 3
        // projects.
        const bool settled = projects == states.size() && look == CloudSummaryLook::complete;
        EXPECT_EQ(cloudSummaryLook(states, settled), look) << label;
    }
}

TEST(CloudTab, OffersToEnrolTheActiveProjectUntilTheIdentityHasEnrolledOne) {
    const Project active = ownProject(u"a"_s);
    const Project other = ownProject(u"b"_s);
    CloudTab tab = CloudTab::derive(
        {.projects = {active, other}, .active = active, .fingerprint = owner, .selection = {}});
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(tab.enablingTarget);
    EXPECT_EQ(tab.enablingTarget->id, u"a");
    EXPECT_TRUE(tab.listed.isEmpty());

    // Once one is enrolled every eligible project is listed, and the new one alone is chosen.
    CloudBackupStates states;
    // States are keyed by the local project id, here "b", and not by the backup project id "bp"
    // that the state itself carries.
    states.insert(u"b"_s, enrolled());
    // "b" is enrolled by this identity already, so the default choice is the active project "a",
    // which still has to be set up.
    EXPECT_EQ(defaultSelectedCloudProjectIds({active, other}, &active, states, owner),
              QSet<QString>{u"a"_s});
    tab = CloudTab::derive({.projects = {active, other},
                            .active = active,
                            .states = states,
                            .fingerprint = owner,
                            .selection = {u"a"_s, u"b"_s}});
    EXPECT_FALSE(tab.enablingTarget);
    EXPECT_EQ(tab.listed.size(), 2);
    // Two projects are selected but "a" has no state, so one state is left. That is enough to back
    // up or turn off, yet the selection does not count as settled.
    EXPECT_EQ(tab.selectedStates.size(), 1);
    EXPECT_TRUE(tab.canBackUp);
    EXPECT_TRUE(tab.canTurnOff);
    EXPECT_FALSE(tab.settled);

    // Being offline takes away backing up and turning off, while canAct stays true: a caller must
    // not read canAct as leave to use the network.
    const CloudTab offline = CloudTab::derive({.projects = {active, other},
                                               .active = active,
                                               .states = states,
                                               .fingerprint = owner,
                                               .selection = {u"b"_s},
                                               .online = false});
    EXPECT_TRUE(offline.canAct);
    EXPECT_FALSE(offline.canBackUp);
    EXPECT_FALSE(offline.canTurnOff);

    // Before the states are loaded nothing is known to be enrolled: nothing is offered yet.
    const CloudTab loading = CloudTab::derive({.projects = {active, other},
                                               .active = active,
                                               .fingerprint = owner,
                                               .initializing = true});
    // The inputs are those of the first tab apart from the initializing flag, so the flag alone
    // withholds the offer.
    EXPECT_FALSE(loading.enablingTarget);
    EXPECT_FALSE(loading.canAct);
}

// Here the state of "b" carries another fingerprint than the identity's. Unlike in the test
// before, the enrolled "b" is then the default choice instead of the active "a", and the tab keeps
// an enabling target although a state exists.
TEST(CloudTab, ChoosesEveryEnrolledProjectWithoutTheIdentitysApproval) {
    const Project active = ownProject(u"a"_s);
    const Project other = ownProject(u"b"_s);
    CloudBackupState restored = enrolled();
    restored.creatorFingerprint = u"Someone-Else-Entirely"_s;
    CloudBackupStates states;
    states.insert(u"b"_s, restored);
    EXPECT_EQ(defaultSelectedCloudProjectIds({active, other}, &active, states, owner),
              QSet<QString>{u"b"_s});
    EXPECT_TRUE(
        CloudTab::derive(
            {.projects = {active, other}, .active = active, .states = states, .fingerprint = owner})
            .enablingTarget);
}

TEST(CloudTab, ListsSomeoneElsesProjectOnlyOnceEnrolledAndNeverADeletedOne) {
    Project foreign = ownProject(u"f"_s);
    foreign.creatorFingerprint = u"Someone-Else-Entirely"_s;
    Project deleted = ownProject(u"d"_s);
    deleted.deletedAt = Timestamp::fromMilliseconds(1);
    CloudBackupStates states;
    // The deleted project gets a state of its own, so that its absence from the list can come only
    // from deletedAt and not from a missing enrolment.
    states.insert(u"d"_s, enrolled());
    EXPECT_TRUE(cloudAvailableProjects({foreign, deleted}, states, owner, true).isEmpty());
    states.insert(u"f"_s, enrolled());
    // With states for both, the single project left is the foreign one: a state makes up for the
    // other fingerprint but not for the deletion.
    EXPECT_EQ(cloudAvailableProjects({foreign, deleted}, states, owner, false).size(), 1);
}

// Rows follow the order of precedence, and most carry a lower-ranking reason too. A disabled state
// with an error reads as not active, an error with 3 waiting as needing attention, a rebind with 3
// waiting as reconnect, and 3 waiting beside a past backup as pending.
TEST(ProjectCloudBackupLabel, ShowsTheFirstThingThatMatters) {
    const AppLocalizations l10n;
    CloudBackupState rebind = enrolled(3);
    rebind.requiresAuthRebind = true;
    CloudBackupState fresh = enrolled();
    // The builder sets a time, so it has to be cleared to reach the "ready" label of a project
    // that is enrolled but was never backed up.
    fresh.lastSuccessfulBackupAt.reset();
    const std::pair<std::optional<CloudBackupState>, QString> cases[] = {
        {std::nullopt, l10n.backupRecoveryCloudNotSetUp()},
        {enrolled(0, u"x"_s).copyWith({.enabled = false}), l10n.backupRecoveryCloudNotActive()},
        {enrolled(3, u"x"_s), l10n.backupRecoveryCloudNeedsAttention()},
        {rebind, l10n.backupRecoveryCloudReconnectRequired()},
        {enrolled(3), l10n.backupRecoveryCloudPendingUploads(3)},
        {fresh, l10n.backupRecoveryCloudReady()},
        {enrolled(), l10n.backupRecoveryCloudLastBackup(u"1000"_s)},
    };
    for (const auto& [state, label] : cases) {
        // The function takes a pointer, with null for a project without a state. The optional in
        // the table owns the value pointed to, so the pointer holds for the call.
        EXPECT_EQ(projectCloudBackupLabel(l10n, state ? &*state : nullptr, time), label);
    }
}

// A failed status wins even over an enabled state. Otherwise a single enabled state decides: one
// disabled and one enabled give the backup button, while no states or just a disabled one give the
// button that turns backup on.
TEST(CloudBackupButtonLabel, OffersARetryThenTurningOnThenBackingUp) {
    const AppLocalizations l10n;
    const CloudBackupState off = enrolled().copyWith({.enabled = false});
    const struct {
        bool statusIsError;
        QList<CloudBackupState> states;
        QString label;
    } cases[] = {
        {true, {enrolled()}, l10n.retryButton()},
        {false, {}, l10n.backupRecoveryCloudEnableButton()},
        {false, {off}, l10n.backupRecoveryCloudEnableButton()},
        {false, {off, enrolled()}, l10n.backupRecoveryCloudButton()},
    };
    for (const auto& [statusIsError, states, label] : cases) {
        EXPECT_EQ(cloudBackupButtonLabel(l10n, statusIsError, states), label);
    }
}

} // namespace
} // namespace orvel
