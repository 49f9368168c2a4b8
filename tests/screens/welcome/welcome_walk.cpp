/*
 * Walks the welcome screens by the English labels of their buttons, so the interface must be in
 * English when a walk starts.
 */
#include "screens/welcome/welcome_walk.h"

#include "support/app/test_app.h"
#include "utils/literals.h"

namespace orvel::test {

void goToProjectStep(TestApp& app) {
    app->click(u"Continue"_s);
    app->click(u"New setup"_s);
    app->type(u"Ana"_s);
    app->click(u"Continue"_s);
}

void enterProject(TestApp& app, ProjectType type) {
    goToProjectStep(app);
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    app->click(localizedLabel(type, app.l10n()));
}

} // namespace orvel::test
