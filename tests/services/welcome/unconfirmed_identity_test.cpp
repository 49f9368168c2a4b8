#include "services/import_journal/import_journal.h"
#include "services/security/identity_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/welcome/welcome_flow.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A start after a first run that made its identity and was cut short, with what the profile holds.
TEST(UnconfirmedIdentity, StaysOnlyWithAProjectThatOutlivesTheStart) {
    const QString made = u"made-by-the-import"_s;
    const struct {
        const char* what;
        std::optional<QStringList> stored;
        /// The phase of the import's journal that names `made`; none for no journal.
        std::optional<QStringView> journal;
        bool stays;
    } cases[] = {
        {"no project", QStringList(), std::nullopt, false},
        {"a project of its own", QStringList{u"own"_s}, std::nullopt, true},
        {"projects that cannot be read", std::nullopt, std::nullopt, true},
        {"the project of an import cut short", QStringList{made}, import_journal_phase::importing,
         false},
        {"the project of an import that landed", QStringList{made}, import_journal_phase::applied,
         true},
        {"another project beside it", QStringList{made, u"own"_s}, import_journal_phase::importing,
         true},
    };
    for (const auto& test : cases) {
        test::TempProfile profile;
        PreferenceStore& preferences = profile.preferences();
        test::ScriptedSecureStore secrets;
        const SystemClock clock;
        IdentityService identity(secrets, clock);
        test::await(identity.createIdentity(u"Ana"_s, u"en"_s));
        preferences.setBool(unconfirmedIdentityKey, true);
        if (test.journal) {
            noteImportJournal(
                preferences, toolImportJournalPrefix.toString() + u"run"_s,
                {.id = u"run"_s, .phase = test.journal->toString(), .projectIds = {made}});
        }

        test::await(takeBackUnconfirmedIdentity(preferences, identity, test.stored));
        EXPECT_EQ(test::await(identity.hasPersistedIdentity()), test.stays) << test.what;
        EXPECT_FALSE(preferences.containsKey(unconfirmedIdentityKey)) << test.what;
    }
}

} // namespace
} // namespace orvel
