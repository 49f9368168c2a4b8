#pragma once

#include "support/app/test_app.h"

#include <functional>
#include <vector>

namespace orvel::test {

/// Pictures the window as it is now, wide and narrow, under a name such as "choose-search".
/// `arrange`, when given, runs after each change of size, as to scroll to the end of a list.
class Shoot {
public:
    using Take = std::function<void(const QString& name, const std::function<void()>& arrange)>;

    explicit Shoot(Take take) : _take(std::move(take)) {}

    void operator()(const QString& name, const std::function<void()>& arrange = {}) const {
        _take(name, arrange);
    }

private:
    Take _take;
};

/// A walk through one feature, made once in each language on an application of its own. Defining
/// one at namespace scope adds it.
struct Scene {
    using Walk = void (*)(TestApp& app, const Shoot& shoot);
    /// Options that can only be known once the program runs, such as the port of a test server.
    using MakeOptions = TestAppOptions (*)();

    Scene(const char* sceneName, Walk sceneWalk, TestAppOptions appOptions = {});
    Scene(const char* sceneName, Walk sceneWalk, MakeOptions makeAppOptions);

    [[nodiscard]] static std::vector<const Scene*>& all();

    const char* name;
    Walk walk;
    TestAppOptions options;
    /// When set, made each time the scene is played, in place of `options`.
    MakeOptions makeOptions = nullptr;
};

} // namespace orvel::test
