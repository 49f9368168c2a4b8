/*
 * Checks when the reminder to pair again with people after a backup goes away: it takes both an
 * own identity and a circle with a member other than that identity.
 */
#include "providers/settings/settings_store.h"
#include "services/share/re_pair_notice.h"
#include "support/state/test_install.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(RePairNotice, GoesOnlyOnceACircleHoldsSomeoneElse) {
    test::TestInstall install;
    SettingsStore& settings = install->settings();
    const DeviceIdentity own{.displayName = u"Amina"_s, .fingerprint = u"f-own"_s};
    const TrustCircle alone{.id = u"c1"_s, .members = {{.fingerprint = u"f-own"_s}}};
    const TrustCircle withBola{.id = u"c2"_s,
                               .members = {{.fingerprint = u"f-own"_s}, {.fingerprint = u"f-b"_s}}};
    // Set only once, as the first two calls must leave it standing; the call that clears it
    // therefore has to come last.
    settings.setRePairPeopleAfterBackup(true);

    clearRePairNoticeOncePeersExist(settings, own, {alone});
    EXPECT_TRUE(settings.rePairPeopleAfterBackup()) << "only this install in the circle";
    clearRePairNoticeOncePeersExist(settings, std::nullopt, {withBola});
    EXPECT_TRUE(settings.rePairPeopleAfterBackup()) << "no identity yet";
    clearRePairNoticeOncePeersExist(settings, own, {alone, withBola});
    EXPECT_FALSE(settings.rePairPeopleAfterBackup());
}

} // namespace
} // namespace orvel
