/*
 * Checks which names unlock the mode, that an unlock lasts over a restart, and that an install
 * with projects is unlocked by migration. A restart is played by a second service over the same
 * store and preferences.
 */
#include "services/security/bible_mode_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

class BibleMode : public testing::Test {
protected:
    bool isOnAfterRestart() {
        // Given no names of its own, so it can only be on through what an earlier service left
        // behind.
        BibleModeService restarted(store, profile.preferences(), {});
        await(restarted.initialize());
        return restarted.isUnlocked();
    }

    test::TempProfile profile;
    test::ScriptedSecureStore store;
    BibleModeService mode{store, profile.preferences(), {sha256Hex(u"open sesame"_s)}};
};

TEST_F(BibleMode, AConfiguredNameUnlocksItForGood) {
    // Case and outer whitespace are ignored, but a doubled space inside the name makes it another
    // name.
    EXPECT_FALSE(await(mode.tryUnlock(u"open  sesame"_s)));
    EXPECT_FALSE(isOnAfterRestart());
    EXPECT_TRUE(await(mode.tryUnlock(u" Open SESAME\n"_s)));
    // Once unlocked, even an empty name is answered with true.
    EXPECT_TRUE(await(mode.tryUnlock({})));
    EXPECT_TRUE(isOnAfterRestart());

    store.unreadable = true;
    EXPECT_FALSE(isOnAfterRestart());
}

TEST_F(BibleMode, AnInstallWithProjectsIsCarriedOver) {
    EXPECT_FALSE(await(mode.migrateIfNeeded()));
    // A project list that is present but empty does not count; one project row does.
    profile.preferences().setString(u"projects"_s, u"[]"_s);
    EXPECT_FALSE(await(mode.migrateIfNeeded()));
    profile.preferences().putRow(u"projects"_s, {.id = u"p"_s, .json = "{}"});
    EXPECT_TRUE(await(mode.migrateIfNeeded()));
    EXPECT_TRUE(isOnAfterRestart());
}

} // namespace
} // namespace orvel
