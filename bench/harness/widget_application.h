#pragma once

#include <QApplication>

#include <cstdio>
#include <exception>

namespace orvel::bench {

/// Runs `run` in a widget application of its own, for the `main` of a benchmark that shows
/// windows: the run fails when `run` misses a limit or an exception escapes it, which it names.
[[nodiscard]] inline int runInWidgetApplication(int argc, char** argv, bool (*run)()) {
    const QApplication application(argc, argv);
    try {
        return run() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace orvel::bench
