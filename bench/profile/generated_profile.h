#pragma once

#include "platform/folders/app_folders.h"

namespace orvel::bench {

/// How much work a generated profile holds.
struct ProfileSize {
    /// Spread over the chapters of the Bible, each with a 12,000-sample waveform and ten markers
    /// with text.
    int takes = 0;
    int comments = 0;
    int keyTerms = 0;
};

inline constexpr ProfileSize wholeBible{.takes = 5'000, .comments = 10'000, .keyTerms = 2'000};

/// A profile's folders, all inside `root`.
[[nodiscard]] AppFolders foldersIn(const QString& root);

/// Stores one active scripture project of that size, through the application's own stores. The
/// audio files exist but hold no sound. Needs an application object.
void generateProfile(const AppFolders& folders, ProfileSize size, const QString& author = {});

[[nodiscard]] QString generatedTakeId(int number);

} // namespace orvel::bench
