#include "views/speech/sentence_spans.h"

namespace orvel {
namespace {

constexpr double dimmedOpacity = 0.4;

const QString& textOf(const SentenceRichPart& part) {
    return std::visit([](const auto& held) -> const QString& { return held.text; }, part);
}

void appendSlices(QList<SentenceSpan>& spans, const QList<SentenceRichPart>& parts,
                  const SentenceSlice& cut) {
    int partStart = 0;
    for (const SentenceRichPart& part : parts) {
        const int length = static_cast<int>(textOf(part).size());
        SentenceSlice within = cut;
        within.start = std::max(cut.start - partStart, 0);
        within.end = std::min(cut.end - partStart, length);
        if (const auto span =
                std::visit([&](const auto& held) { return held.slice(within); }, part)) {
            spans.append(*span);
        }
        partStart += length;
    }
}

} // namespace

std::optional<SentenceSpan> SentenceTextPart::slice(const SentenceSlice& cut) const {
    if (cut.start >= cut.end) {
        return std::nullopt;
    }
    const TextStyle own = style.value_or(cut.baseStyle);
    return SentenceSpan{.text = text.mid(cut.start, cut.end - cut.start),
                        .style = own.colored(colorOr(cut.overlayStyle.color, own.color)),
                        .background = cut.overlayStyle.background,
                        .onTap = cut.onTap};
}

std::optional<SentenceSpan> SentenceWidgetPart::slice(const SentenceSlice& cut) const {
    if (cut.start == 0 && cut.end == text.size() && !text.isEmpty()) {
        return SentenceSpan{.text = text, .style = style, .onTap = onTap, .icon = icon};
    }
    SentenceSlice inert = cut;
    inert.onTap = nullptr;
    return SentenceTextPart{text}.slice(inert);
}

QString sentenceRichPlainText(const QList<SentenceRichPart>& parts) {
    QString text;
    for (const SentenceRichPart& part : parts) {
        text += textOf(part);
    }
    return text;
}

QList<SentenceSpan> buildSentenceAwareSpans(const TextStyle& baseStyle,
                                            const QList<SentenceRichPart>& parts,
                                            const QList<SentenceRange>& sentences,
                                            const SentenceSpanOptions& options) {
    const bool dims = options.dimInactive && !sentences.isEmpty();
    const SentenceOverlay dimmed{.color = dims ? faded(baseStyle.color, dimmedOpacity) : QColor()};
    const SentenceOverlay highlighted{.background = options.highlightColor};

    QList<SentenceSpan> spans;
    int cursor = 0;
    int index = options.sentenceIndexOffset;
    for (const auto [start, end] : sentences) {
        SentenceSlice sentence{baseStyle, start, end,
                               index == options.activeSentenceIndex ? highlighted : dimmed};
        if (options.onTapSentence) {
            sentence.onTap = [onTap = options.onTapSentence, index] { onTap(index); };
        }
        appendSlices(spans, parts, {baseStyle, cursor, start, dimmed});
        appendSlices(spans, parts, sentence);
        cursor = end;
        ++index;
    }
    appendSlices(
        spans, parts,
        {baseStyle, cursor, static_cast<int>(sentenceRichPlainText(parts).size()), dimmed});
    return spans;
}

} // namespace orvel
