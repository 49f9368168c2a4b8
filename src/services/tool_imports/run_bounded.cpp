/*
 * Runs numbered tasks through a few workers that share one queue on the caller's coroutine frame.
 */
#include "services/tool_imports/run_bounded.h"

#include <QThread>

#include <algorithm>
#include <vector>

namespace orvel {
namespace {

constexpr int mostConversionsAtOnce = 3;

struct Queue {
    std::function<QCoro::Task<>(qsizetype)> task;
    qsizetype count = 0;
    qsizetype next = 0;
    std::exception_ptr firstFailure = nullptr;
};

QCoro::Task<> workThrough(Queue* queue) {
    try {
        while (queue->next < queue->count) {
            // The index is raised before the task can suspend, so no two workers get the same one.
            co_await queue->task(queue->next++);
        }
    } catch (...) {
        if (!queue->firstFailure) {
            queue->firstFailure = std::current_exception();
        }
    }
}

} // namespace

int toolImportTranscodeConcurrency() {
    // One processor gives 0, raised to 1; eight give 7, cut to 3.
    return std::clamp(QThread::idealThreadCount() - 1, 1, mostConversionsAtOnce);
}

QCoro::Task<> runBounded(qsizetype count, int concurrency,
                         std::function<QCoro::Task<>(qsizetype)> task) {
    Queue queue{.task = std::move(task), .count = count};
    std::vector<QCoro::Task<>> workers;
    while (std::ssize(workers) < std::min<qsizetype>(concurrency, count)) {
        workers.push_back(workThrough(&queue));
    }
    for (auto& worker : workers) {
        // Workers keep their failures in the queue, so each is awaited before the queue goes.
        co_await worker;
    }
    if (queue.firstFailure) {
        std::rethrow_exception(queue.firstFailure);
    }
}

} // namespace orvel
