#pragma once

namespace orvel {

/// The whole program: makes the application object, runs it, and gives the exit code.
[[nodiscard]] int runApplication(int argc, char** argv);

} // namespace orvel
