/*
 * Jobs queue under a mutex; a post that finds no drain running starts one, which empties the queue
 * in order.
 */
#include "utils/serial_worker.h"

namespace orvel::detail {

QCoro::Task<> Strand::post(std::function<void()> job) {
    const Promise<> done;
    auto ended = done.task();
    const std::scoped_lock lock(_queue->mutex);
    _queue->jobs.push_back([done, job = std::move(job)] {
        try {
            job();
        } catch (...) {
            done.reject(std::current_exception());
        }
        // Has no effect after a rejection, which has already claimed the promise.
        done.resolve();
    });
    if (!std::exchange(_queue->isDraining, true)) {
        startUrgently([queue = _queue] { drain(*queue); });
    }
    return ended;
}

void Strand::drain(Queue& queue) {
    for (;;) {
        std::function<void()> job;
        {
            const std::scoped_lock lock(queue.mutex);
            if (queue.jobs.empty()) {
                // Cleared under the lock that saw the queue empty, so a later post starts a new
                // drain.
                queue.isDraining = false;
                return;
            }
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        job();
    }
}

} // namespace orvel::detail
