#pragma once

namespace orvel::bench {

/// The benchmark starts itself again in one of these roles, so every side loads the same libraries.
/// The profile is the one that the environment names.
namespace role {
/// An empty widget. It paints itself again for each line of its input, and then writes a line.
inline constexpr auto bareWindow = "--bare-window";
/// The application, through the entry function of its own program. Each line of its input is the
/// index of a tab to go to.
inline constexpr auto application = "--application";
/// These store an identity and a project, and end.
inline constexpr auto makeSmallProfile = "--make-small-profile";
inline constexpr auto makeWholeBibleProfile = "--make-whole-bible-profile";
} // namespace role

/// Plays the role in `argv[1]`. A role with a window writes one line once that is painted and
/// usable, and then runs until it is ended.
[[nodiscard]] int playRole(int argc, char** argv);

} // namespace orvel::bench
