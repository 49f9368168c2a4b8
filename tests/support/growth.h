#pragma once

#include <QtGlobal>

#include <functional>
#include <string_view>

namespace orvel::test {

/// How long `work` takes, in nanoseconds; at least one, so that two such times have a ratio.
[[nodiscard]] qint64 nanosecondsOf(const std::function<void()>& work);

/// Fails unless what `measure` gives, the nanoseconds that some work on `count` items took, grows
/// along their number: sixteen times the items must take less than sixty-four times as long, which
/// leaves room for a busy machine and still stands far below the square, 256 times. `what` names
/// the work in the message.
void expectTimeAlongTheCount(std::string_view what,
                             const std::function<qint64(int count)>& measure);

} // namespace orvel::test
