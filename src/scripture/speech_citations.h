#pragma once

#include "scripture/speech_rewrite_result.h"

#include <optional>

// Bible citations in running text, such as "Gen. 1:1; 1 Sam 3", as speech needs to see them.

namespace orvel {

/// Whether the period at `index` ends a book's abbreviation inside a citation, and so no sentence.
[[nodiscard]] bool isBookAbbreviationPeriod(const QString& text, qsizetype index);

/// Says the books of citations in full, in `bookNameLanguage` or else in English.
[[nodiscard]] SpeechRewriteResult
expandBibleBookNamesForSpeechMapped(const QString& text,
                                    const std::optional<QString>& bookNameLanguage = {});
[[nodiscard]] QString
expandBibleBookNamesForSpeech(const QString& text,
                              const std::optional<QString>& bookNameLanguage = {});

/// Joins the sentences that were split at a semicolon between two citations.
[[nodiscard]] QList<SentenceRange>
mergeCitationListSentenceRanges(const QString& text, const QList<SentenceRange>& ranges);

} // namespace orvel
