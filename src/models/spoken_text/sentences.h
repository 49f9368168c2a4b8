#pragma once

#include "scripture/speech_rewrite_result.h"

namespace orvel {

/// The sentences of a text that is read aloud, without the separators between them.
[[nodiscard]] QList<SentenceRange> computeSentences(const QString& text);

struct SentencePosition {
    /// -1 is no sentence.
    int index = -1;
    int start = 0;

    bool operator==(const SentencePosition&) const = default;
};

/// The sentence that holds `offset`. A gap belongs to the next one, the rest to the last one.
[[nodiscard]] SentencePosition trackingStateForOffset(const QList<SentenceRange>& sentences,
                                                      int offset);

/// The sentence whose own characters hold `offset`, or -1.
[[nodiscard]] int sentenceIndexAt(const QList<SentenceRange>& sentences, int offset);

/// The sentence of `spokenText` in which a tapped block of it begins, so that reading starts there;
/// 0 when the block is not found.
[[nodiscard]] int sentenceIndexForBlockText(const QString& spokenText, const QString& blockText);

/// The offset in the whole text of a progress event about all of it or a chunk of it.
[[nodiscard]] int adjustProgressOffset(int chunkStart, int eventStart, const QString& spokenText,
                                       const QString& eventText);

} // namespace orvel
