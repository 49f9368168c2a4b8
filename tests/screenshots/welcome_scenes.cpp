#include "models/projects/project_type.h"
#include "screenshots/scene.h"

namespace orvel::test {
namespace {

const Scene firstRun("welcome",
                     [](TestApp& app, const Shoot& shoot) {
                         const AppLocalizations& l10n = app.l10n();
                         shoot(u"welcome-language"_s);
                         app->click(l10n.continueButton());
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

const Scene languages("language-picker", [](TestApp& app, const Shoot& shoot) {
    app->click(app.l10n().changeLanguageTooltip());
    shoot(u"language-picker"_s);
});

} // namespace
} // namespace orvel::test
