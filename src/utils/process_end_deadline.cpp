/*
 * A watching thread waits for a stop request or the limit, whichever comes first, and ends the
 * process only in the second case.
 */
#include "utils/process_end_deadline.h"

#include "utils/process_end.h"

#include <QLoggingCategory>

#include <condition_variable>
#include <mutex>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcProcessEnd, "orvel.process")

} // namespace

// A `code` of 0 is replaced by 70, while 3 stays 3.
ProcessEndDeadline::ProcessEndDeadline(std::chrono::milliseconds limit, int code)
    : _watch([limit, code = code == 0 ? runCutShortExitCode : code](const std::stop_token& stop) {
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          // False means that the limit passed with no stop requested; the predicate sends a
          // spurious wake back to waiting.
          if (!wake.wait_for(lock, stop, limit, [&stop] { return stop.stop_requested(); })) {
              qCWarning(lcProcessEnd) << "What was left to do did not end in" << limit.count()
                                      << "ms; the process ends without it, with code" << code;
              endProcess(code);
          }
      }) {}

// The thread's own end asks it to stop and waits for it.
ProcessEndDeadline::~ProcessEndDeadline() = default;

} // namespace orvel
