#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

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

/// Shows `window` and waits until it is on the screen: one that is not paints nothing, and would
/// pass any limit. Says so when it does not come.
[[nodiscard]] inline bool shownOnScreen(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "The window did not appear.\n");
        return false;
    }
    return true;
}

} // namespace orvel::bench
