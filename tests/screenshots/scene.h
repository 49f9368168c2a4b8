#pragma once

#include "support/app/test_app.h"

#include <functional>
#include <vector>

namespace orvel::test {

/// Pictures the window as it is now, wide and narrow, under a name such as "choose-search".
using Shoot = std::function<void(const QString& name)>;

/// A walk through one feature, made once in each language on an application of its own. Defining
/// one at namespace scope adds it.
struct Scene {
    using Walk = void (*)(TestApp& app, const Shoot& shoot);

    Scene(const char* sceneName, Walk sceneWalk, TestAppOptions appOptions = {});

    [[nodiscard]] static std::vector<const Scene*>& all();

    const char* name;
    Walk walk;
    TestAppOptions options;
};

} // namespace orvel::test
