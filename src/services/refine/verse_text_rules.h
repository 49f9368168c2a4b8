#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// Words of a take's text that a comment is about.
struct VerseQuote {
    QString text;
    /// Of the marker whose text holds them.
    std::optional<QString> verseLabel{};

    /// The words as a verse shows them: a quote made on another install may hold the overrides
    /// of direction that its verse held, which no verse shows.
    [[nodiscard]] QString shownWords() const;

    bool operator==(const VerseQuote&) const = default;
};

/// The quote that selecting these words of a verse makes; none for white space.
[[nodiscard]] std::optional<VerseQuote> quoteOfSelection(const QString& selected,
                                                         const QString& verseLabel);

/// Where the quote's shown words first occur in a text of the verse with this label, as it is
/// shown, whatever its case.
[[nodiscard]] std::optional<qsizetype> findQuote(const VerseQuote& quote, const QString& verseLabel,
                                                 const QString& text);

} // namespace orvel
