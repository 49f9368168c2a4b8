#pragma once

#include <QStringList>

#include <optional>

namespace orvel {

class StoreCore;

/// The content language that the user last chose for the content library, and the languages
/// chosen before it, most recent first. Kept as JSON under "content_language_preference".
struct ContentLanguagePreference {
    /// None for all languages.
    std::optional<QString> language;
    /// Non-empty, each once, without "*".
    QStringList recent;

    /// Nothing when nothing usable is stored: no JSON object, or a missing or empty language. Of
    /// the recent list, "*", repeats and items that are not text are dropped.
    [[nodiscard]] static std::optional<ContentLanguagePreference> load(const StoreCore& core);
    /// Stores "*" for all languages, and the recent list without empty codes and repeats.
    static void save(StoreCore& core, const std::optional<QString>& language,
                     const QStringList& recent);

    bool operator==(const ContentLanguagePreference&) const = default;
};

} // namespace orvel
