#pragma once

#include <QtGlobal>

#include <chrono>

namespace orvel::test {

/// Lets a monkey loose on one new install after another, each with the next seed. Throws when a
/// stored take has lost its audio; a crash or a frozen window ends the process.
void runMonkey(std::chrono::seconds length, quint32 firstSeed);

} // namespace orvel::test
