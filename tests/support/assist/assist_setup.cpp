/*
 * Prepares a started application for the assistant, and supplies backend settings that reach no
 * server.
 */
#include "support/assist/assist_setup.h"

#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "support/app/test_app.h"

namespace orvel::test {

void makeAssistUsable(TestApp& app) {
    // The application needs an active project by now, as the result is dereferenced unchecked.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
}

ManagedCloudBackupCloudConfig closedBackendConfig() {
    return ManagedCloudBackupCloudConfig::fromSettings(u"https://127.0.0.1:9"_s, {}, u"key"_s);
}

} // namespace orvel::test
