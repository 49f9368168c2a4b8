#pragma once

#include <QList>
#include <QString>

namespace orvel {

/// One changed piece: its offsets before and after a rewrite, start included, end not.
struct SpeechRewriteSpan {
    int srcStart = 0;
    int srcEnd = 0;
    int dstStart = 0;
    int dstEnd = 0;

    bool operator==(const SpeechRewriteSpan&) const = default;
};

/// A text rewritten for speech, with the pieces that changed in text order.
struct SpeechRewriteResult {
    QString text;
    QList<SpeechRewriteSpan> spans;

    [[nodiscard]] static SpeechRewriteResult identity(QString text) {
        return {std::move(text), {}};
    }

    bool operator==(const SpeechRewriteResult&) const = default;
};

/// One sentence of a text, start included, end not.
struct SentenceRange {
    int start = 0;
    int end = 0;

    bool operator==(const SentenceRange&) const = default;
};

} // namespace orvel
