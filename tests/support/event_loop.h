#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace orvel::test {

/// Runs `work` from a running event loop, as the application's own code runs, and returns once it
/// has. Turning the loop by hand, as `waitUntil` does, is not running it: code that asks whether a
/// loop runs finds none then.
inline void runInsideEventLoop(const std::function<void()>& work) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work();
        loop.quit();
    });
    loop.exec();
}

} // namespace orvel::test
