#pragma once

#include <QTemporaryDir>

namespace orvel::test {

/// Keeps a test program away from the user's own profile, screen, session bus and speakers.
/// Created before the application object, which reads the environment.
class TestEnvironment {
public:
    TestEnvironment(int& argc, char** argv);

    [[nodiscard]] int run() const;

private:
    QTemporaryDir _home;
};

/// The path of a file under tests/, such as "scripture/data/psalm.usfm".
[[nodiscard]] QString dataPath(const QString& relativePath);

} // namespace orvel::test
