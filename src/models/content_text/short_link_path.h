#pragma once

#include <QStringList>

#include <optional>

// The path of a scripture short link, such as "Gen1:1-Gen1:5,Gen2:3", in words.

namespace orvel {

/// The book of a token such as "Gen" or "1Sam", from 1 to 66; 0 for any other token.
[[nodiscard]] int shortLinkBookNumber(const QString& token);

/// The whole reference, as in "Genesis 1:1 to 5, 2:3". None when the path is not understood.
[[nodiscard]] std::optional<QString>
formatShortLinkPathForSpeech(const QString& path, const std::optional<QString>& bookNameLanguage);

/// The name of each known book that the path mentions, repetitions included.
[[nodiscard]] QStringList spokenBooksFromPath(const QString& path,
                                              const std::optional<QString>& bookNameLanguage);

} // namespace orvel
