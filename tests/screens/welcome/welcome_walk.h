#pragma once

#include "models/projects/project_type.h"

namespace orvel::test {

class TestApp;

/// Goes from the welcome's first step through a new setup as "Ana" to the project step.
void goToProjectStep(TestApp& app);

/// Goes on to the project step and fills it in with a project "Stories" of `type`, which Continue
/// then creates.
void enterProject(TestApp& app, ProjectType type = ProjectType::media);

} // namespace orvel::test
