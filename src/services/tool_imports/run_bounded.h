#pragma once

#include "utils/task.h"

#include <QList>

#include <functional>

namespace orvel {

/// How many audio conversions an import runs at once: 1 to 3, leaving a processor free.
[[nodiscard]] int toolImportTranscodeConcurrency();

/// Runs `task` for each index below `count`, in order and at most `concurrency` at a time. A
/// failure ends its own worker; the first one is rethrown when the others have done the rest.
[[nodiscard]] QCoro::Task<> runBounded(qsizetype count, int concurrency,
                                       std::function<QCoro::Task<>(qsizetype)> task);

/// As above, for each of `items`.
template <typename Item, typename Task>
[[nodiscard]] QCoro::Task<> runBounded(const QList<Item>& items, int concurrency, Task task) {
    return runBounded(items.size(), concurrency, [items, task = std::move(task)](qsizetype index) {
        return task(items[index]);
    });
}

} // namespace orvel
