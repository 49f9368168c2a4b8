#pragma once

#include <QProcess>

#include <memory>

namespace orvel::test {

/// This test program once more, running only the test `name` with the environment variable
/// `variable` set to `value`: work in a process of its own, which a test can kill. Its errors go
/// to ours. Started when it is given back.
[[nodiscard]] std::unique_ptr<QProcess> startChildTest(const QString& name, const char* variable,
                                                       const QString& value);

} // namespace orvel::test
