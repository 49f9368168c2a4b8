#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// Words of a take's text that a comment is about.
struct VerseQuote {
    QString text;
    /// Of the marker whose text holds them.
    std::optional<QString> verseLabel{};

    bool operator==(const VerseQuote&) const = default;
};

/// The quote that selecting these words of a verse makes; none for white space.
[[nodiscard]] std::optional<VerseQuote> quoteOfSelection(const QString& selected,
                                                         const QString& verseLabel);

/// Where the quote first occurs in a text of the verse with this label, whatever its case.
[[nodiscard]] std::optional<qsizetype> findQuote(const VerseQuote& quote, const QString& verseLabel,
                                                 const QString& text);

} // namespace orvel
