#pragma once

#include "scripture/speech_rewrite_result.h"

#include <optional>

// Rewrites that make a text speakable, and record what they changed.

namespace orvel {

/// The word for the dash of "3–5" in a book-name language, or else in English.
[[nodiscard]] QString rangeConnectorFor(const std::optional<QString>& bookNameLanguage);

/// "3–5" becomes "3 to 5". A hyphen is left alone.
[[nodiscard]] SpeechRewriteResult expandNumericDashRanges(const QString& text,
                                                          const QString& connector);

/// "3:16" becomes "3 16", which no engine takes for a time of day. Keeps the length.
[[nodiscard]] SpeechRewriteResult speechSafeReferencesMapped(const QString& text);

[[nodiscard]] SpeechRewriteResult textForEngineMapped(const QString& text,
                                                      bool normalizeReferences);

struct SpeechSubstitution {
    QString from;
    QString to;

    bool operator==(const SpeechSubstitution&) const = default;
};

/// Each `from` is sought after the one before it. None when one is missing.
[[nodiscard]] std::optional<SpeechRewriteResult>
applyOrderedSubstitutions(const QString& text, const QList<SpeechSubstitution>& substitutions);

} // namespace orvel
