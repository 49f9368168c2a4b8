#pragma once

#include "scripture/speech_rewrite_result.h"
#include "views/kit/theme/icon_names.h"
#include "views/kit/theme/text_style.h"

#include <functional>
#include <optional>
#include <variant>

// Formatted text, cut at its sentences so that each can be highlighted and tapped.

namespace orvel {

/// A run of text as it is drawn.
struct SentenceSpan {
    QString text;
    TextStyle style;
    QColor background;
    std::function<void()> onTap;
    /// Drawn before the text, in its colour.
    Icon icon = Icon::None;
};

/// Laid over a style. Colours that are left out change nothing.
struct SentenceOverlay {
    QColor color;
    QColor background;
};

/// The characters from `start` to `end` of a part, and how they are to look and act.
struct SentenceSlice {
    TextStyle baseStyle;
    int start = 0;
    int end = 0;
    SentenceOverlay overlayStyle;
    std::function<void()> onTap;
};

/// A run of text, in the surrounding style or one of its own.
struct SentenceTextPart {
    QString text;
    std::optional<TextStyle> style;

    [[nodiscard]] std::optional<SentenceSpan> slice(const SentenceSlice& cut) const;
};

/// A link. It keeps its own look and action while it is whole; cut in two, it is plain text.
struct SentenceWidgetPart {
    QString text;
    TextStyle style;
    std::function<void()> onTap;
    /// Leads the link while it is whole.
    Icon icon = Icon::None;

    [[nodiscard]] std::optional<SentenceSpan> slice(const SentenceSlice& cut) const;
};

using SentenceRichPart = std::variant<SentenceTextPart, SentenceWidgetPart>;

/// The text that the sentence ranges of these parts refer to.
[[nodiscard]] QString sentenceRichPlainText(const QList<SentenceRichPart>& parts);

struct SentenceSpanOptions {
    int activeSentenceIndex = -1;
    bool dimInactive = false;
    QColor highlightColor;
    /// The index of the first of these sentences in a longer text.
    int sentenceIndexOffset = 0;
    std::function<void(int)> onTapSentence;
};

[[nodiscard]] QList<SentenceSpan> buildSentenceAwareSpans(const TextStyle& baseStyle,
                                                          const QList<SentenceRichPart>& parts,
                                                          const QList<SentenceRange>& sentences,
                                                          const SentenceSpanOptions& options = {});

} // namespace orvel
