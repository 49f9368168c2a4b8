#pragma once

#include "scripture/speech_rewrite_result.h"

#include <functional>
#include <optional>

namespace orvel {

/// The offset before one rewrite of an offset after it. A changed piece maps to its start.
[[nodiscard]] int displayOffsetThrough(int offset, const QList<SpeechRewriteSpan>& spans);

/// Relates a spoken text to the displayed text that it was rewritten from.
struct SpeechRewriteMap {
    QString displayText;
    QString spokenText;
    /// One for each rewrite that changed something, in the order applied.
    QList<QList<SpeechRewriteSpan>> stages;

    [[nodiscard]] static SpeechRewriteMap identity(const QString& text) { return {text, text, {}}; }
    [[nodiscard]] int displayOffsetForSpoken(int offset) const;

    bool operator==(const SpeechRewriteMap&) const = default;
};

using SpeechRewriteStep = std::function<std::optional<SpeechRewriteResult>(const QString&)>;

/// The map of the first chain of steps that turns the one text into the other.
[[nodiscard]] std::optional<SpeechRewriteMap>
firstMatchingChain(const QString& displayText, const QString& spokenText,
                   const QList<QList<SpeechRewriteStep>>& chains);

/// Finds out which of the usual rewrites made `spokenText`. The language may be empty.
[[nodiscard]] std::optional<SpeechRewriteMap> speechRewriteMapAlign(const QString& contentLanguage,
                                                                    const QString& displayText,
                                                                    const QString& spokenText);

} // namespace orvel
