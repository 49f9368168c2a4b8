/*
 * Runs takeBackUnconfirmedIdentity over a table of profiles and checks whether the identity
 * survives. Each case fills a fresh install with projects and takes, makes an identity, sets the
 * unconfirmed mark and perhaps notes an import journal. The identity goes when no project remains
 * once a broken-off import is undone. Where the records cannot be read or the undo cannot be
 * saved, identity and mark both stay, and a second start with a working disk has to settle it.
 */
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/import_journal/import_journal.h"
#include "services/security/identity_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/welcome/welcome_flow.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A start after a first run that made its identity and was cut short, with what the profile holds.
TEST(UnconfirmedIdentity, StaysOnlyWithAProjectThatOutlivesTheStart) {
    const QString made = u"made-by-the-import"_s;
    const QString own = u"own"_s;
    /// The one take that the import brought into `made`.
    const QString imported = u"rec_imported"_s;
    using Comments = test::TestInstall::Comments;
    const struct {
        const char* what;
        // Projects present before the judgement, each given one take.
        QStringList projects;
        /// The phase of the import's journal; none for no journal.
        std::optional<QStringView> journal;
        /// The projects that the journal names as made by the import.
        QStringList journalProjects;
        Comments comments;
        /// The store refuses to save the undo.
        bool savingFails;
        // Whether the identity is still stored after the first judgement.
        bool stays;
        /// The next start judges the identity again.
        bool judgedAgain;
    } cases[] = {
        {"no project", {}, std::nullopt, {}, Comments::readable, false, false, false},
        {"a project of its own", {own}, std::nullopt, {}, Comments::readable, false, true, false},
        {"records that cannot be read",
         {},
         std::nullopt,
         {},
         Comments::unreadable,
         false,
         true,
         true},
        {"the project of an import cut short",
         {made},
         import_journal_phase::importing,
         {made},
         Comments::readable,
         false,
         false,
         false},
        {"the project of an import that landed",
         {made},
         import_journal_phase::applied,
         {made},
         Comments::readable,
         false,
         true,
         false},
        {"another project beside it",
         {made, own},
         import_journal_phase::importing,
         {made},
         Comments::readable,
         false,
         true,
         false},
        {"a damaged journal naming a project with takes of its own",
         {own},
         import_journal_phase::importing,
         {own},
         Comments::readable,
         false,
         true,
         false},
        {"an undo that cannot be saved",
         {made},
         import_journal_phase::importing,
         {made},
         Comments::readable,
         true,
         true,
         true},
    };
    for (const auto& test : cases) {
        test::TestInstall install(test.comments);
        PreferenceStore& preferences = install.preferences();
        for (const QString& id : test.projects) {
            install->projects().createProject(test::makeProject(id));
            // The take's id decides whose project it is. The journal below lists only the imported
            // take, so a project holding `rec_own` has work that the import did not bring, even
            // when the journal names that project.
            install.addTake(
                test::makeTake(id == made ? imported : u"rec_own"_s, u"passage-1"_s, id));
        }
        install.settle();
        test::ScriptedSecureStore secrets;
        const SystemClock clock;
        IdentityService identity(secrets, clock);
        test::await(identity.createIdentity(u"Ana"_s, u"en"_s));
        // Set by hand, as there is no real first run here to leave it behind.
        preferences.setBool(unconfirmedIdentityKey, true);
        if (test.journal) {
            noteImportJournal(preferences, toolImportJournalPrefix.toString() + u"run"_s,
                              {.id = u"run"_s,
                               .phase = test.journal->toString(),
                               .projectIds = test.journalProjects,
                               .takeIds = {imported}});
        }
        // Turned on only after the setup, so that projects, identity and journal are stored
        // normally and just the undo meets the failure.
        install.disk().setFailing(test.savingFails);

        test::await(takeBackUnconfirmedIdentity(install.state(), preferences, identity));
        EXPECT_EQ(test::await(identity.hasPersistedIdentity()), test.stays) << test.what;
        // The mark goes as soon as a judgement is final, whichever way it fell. It stays only
        // where the next start must judge again.
        EXPECT_EQ(preferences.containsKey(unconfirmedIdentityKey), test.judgedAgain) << test.what;
        // Both kinds of disk trouble end here, so the second judgement sees the true records and
        // can save its undo.
        install.disk().setFailing(false);
        install.disk().setListsUnreadable(false);
        if (test.judgedAgain) {
            test::await(
                takeBackUnconfirmedIdentity(install.restart(), install.preferences(), identity));
            // Neither case that gets here has a project that would last: one has none at all, the
            // other only the project of the broken-off import. So the second judgement must remove
            // the identity.
            EXPECT_FALSE(test::await(identity.hasPersistedIdentity())) << test.what;
            EXPECT_FALSE(install.preferences().containsKey(unconfirmedIdentityKey)) << test.what;
        }
    }
}

} // namespace
} // namespace orvel
