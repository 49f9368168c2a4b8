/*
 * Pictures the first-run steps and the language picker. Two scenes start from an empty
 * installation and click through the welcome steps by their localised labels, one as far as
 * choosing a project type and the other on to a failed cloud activation. Each click depends on the
 * step reached by the one before, so their order matters.
 */
#include "models/projects/project_type.h"
#include "screenshots/scene.h"
#include "support/waiting.h"
#include "views/kit/overlays/sheet.h"

namespace orvel::test {
namespace {

const Scene firstRun("welcome",
                     [](TestApp& app, const Shoot& shoot) {
                         const AppLocalizations& l10n = app.l10n();
                         shoot(u"welcome-language"_s);
                         app->click(l10n.continueButton());
                         // The result is dropped; the lookup ties the picture to the setup step.
                         std::ignore = app->find(l10n.welcomeStartNewButton());
                         shoot(u"welcome-setup"_s);
                         app->click(l10n.welcomeStartNewButton());
                         app->type(u"Amina"_s);
                         shoot(u"welcome-name"_s);
                         app->click(l10n.continueButton());
                         app->click(localizedLabel(ProjectType::ancient, l10n));
                         shoot(u"welcome-project"_s);
                     },
                     {.install = Install::empty});

// A backend that nobody answers at: activating shows how a failure reads.
const Scene cloudStep(
    "welcome-cloud",
    [](TestApp& app, const Shoot& shoot) {
        const AppLocalizations& l10n = app.l10n();
        app->click(l10n.continueButton());
        app->click(l10n.welcomeStartNewButton());
        app->type(u"Amina"_s);
        app->click(l10n.continueButton());
        app->fill(app->find(l10n.projectName()), u"Stories"_s);
        app->click(localizedLabel(ProjectType::media, l10n));
        app->click(l10n.continueButton());
        std::ignore = app->find(l10n.welcomeCloudBackupTitle());
        shoot(u"welcome-cloud-choice"_s);
        app->click(l10n.welcomeCloudBackupButton());
        shoot(u"welcome-cloud-setup"_s);
        app->click(l10n.backupRecoveryCloudActivateButton());
        // The message is searched for within the joined visible texts, since the screen shows
        // other texts as well. The outcome of the wait is ignored, so the picture is taken either
        // way.
        std::ignore = test::waitUntil([&] {
            return app->visibleTexts().join(u'\n').contains(l10n.backupRecoveryCloudFailed({}));
        });
        shoot(u"welcome-cloud-failed"_s);
    },
    {.install = Install::empty,
     .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(u"https://127.0.0.1:9"_s, {},
                                                                u"anon"_s)});

// The picker centres the current language as it opens, so each size opens it afresh.
const Scene languages("language-picker", [](TestApp& app, const Shoot& shoot) {
    // Runs once per size. On the first run no sheet is open and the picker is simply clicked open.
    // Later runs close the previous picker and wait until it is gone, so that the click does not
    // meet the old sheet.
    shoot(u"language-picker"_s, [&] {
        if (app.context().ui.sheets.isShowing()) {
            app->goBack();
            std::ignore = waitUntil([&] { return !app.context().ui.sheets.isShowing(); });
        }
        app->click(app.l10n().changeLanguageTooltip());
        app->settle();
    });
});

} // namespace
} // namespace orvel::test
