#pragma once

#include "models/projects/project_type.h"
#include "support/app/test_app.h"

namespace orvel::test {

/// Walks the welcome up to its last Continue, which is left to the test: the language as it is,
/// a new setup under `name`, and a health project named "Stories".
inline void fillWelcomeForANewTeam(const TestApp& app, const QString& name = u"Ana"_s) {
    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeStartNewButton());
    app->type(name);
    app->click(app.l10n().continueButton());
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
}

} // namespace orvel::test
