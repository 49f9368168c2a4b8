/*
 * Cuts a list of rich parts at sentence ranges into one flat list of spans in text order. For each
 * sentence the gap before it is added, then the sentence, and at the end whatever follows the last
 * one. `PartWalk` turns offsets in the whole text into offsets in each part, and the part's own
 * `slice` decides how its piece looks and acts. The ranges must ascend without overlapping, or
 * text would be repeated.
 */
#include "views/speech/sentence_spans.h"

namespace orvel {
namespace {

constexpr double dimmedOpacity = 0.4;

const QString& textOf(const SentenceRichPart& part) {
    return std::visit([](const auto& held) -> const QString& { return held.text; }, part);
}

/// The parts laid end to end. The cuts of one text come in text order, so each looks only at the
/// parts that it overlaps, from where the one before it began.
class PartWalk {
public:
    explicit PartWalk(const QList<SentenceRichPart>& parts) : _parts(parts) {}

    // With parts of 5 and 7 characters, a cut from 3 to 9 gives 3 to 5 of the first part and 0 to
    // 4 of the second.
    void append(QList<SentenceSpan>& spans, const SentenceSlice& cut) {
        if (cut.start < _firstStart) {
            _first = 0;
            _firstStart = 0;
        }
        // A part that ends just where the cut starts is passed over too, and so is an empty one.
        while (_first < _parts.size() && _firstStart + length(_first) <= cut.start) {
            _firstStart += length(_first);
            ++_first;
        }
        int partStart = _firstStart;
        for (qsizetype index = _first; index < _parts.size() && partStart < cut.end; ++index) {
            SentenceSlice within = cut;
            within.start = std::max(cut.start - partStart, 0);
            within.end = std::min(cut.end - partStart, length(index));
            if (auto span = std::visit([&](const auto& held) { return held.slice(within); },
                                       _parts[index])) {
                spans.append(std::move(*span));
            }
            partStart += length(index);
        }
    }

private:
    [[nodiscard]] int length(qsizetype index) const {
        return static_cast<int>(textOf(_parts[index]).size());
    }

    // Held by reference, so the list must outlive the walk.
    const QList<SentenceRichPart>& _parts;
    qsizetype _first = 0;
    int _firstStart = 0;
};

} // namespace

std::optional<SentenceSpan> SentenceTextPart::slice(const SentenceSlice& cut) const {
    if (cut.start >= cut.end) {
        return std::nullopt;
    }
    const TextStyle own = style.value_or(cut.baseStyle);
    // The overlay's colour wins over the part's own, so a dimmed part with a colour of its own
    // takes the faded base colour.
    return SentenceSpan{.text = text.mid(cut.start, cut.end - cut.start),
                        .style = own.colored(colorOr(cut.overlayStyle.color, own.color)),
                        .background = cut.overlayStyle.background,
                        .onTap = cut.onTap};
}

std::optional<SentenceSpan> SentenceWidgetPart::slice(const SentenceSlice& cut) const {
    // A whole link ignores the cut's overlay and tap, so it is neither dimmed nor highlighted, and
    // a tap on it runs its own action.
    if (cut.start == 0 && cut.end == text.size() && !text.isEmpty()) {
        return SentenceSpan{.text = text, .style = style, .onTap = onTap, .icon = icon};
    }
    SentenceSlice inert = cut;
    // A piece of a link does nothing when tapped, not even start its sentence.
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
    // Without sentences none could be active, and dimming would fade the whole text.
    const bool dims = options.dimInactive && !sentences.isEmpty();
    const SentenceOverlay dimmed{.color = dims ? faded(baseStyle.color, dimmedOpacity) : QColor()};
    const SentenceOverlay highlighted{.background = options.highlightColor};

    QList<SentenceSpan> spans;
    // A sentence and the gap before it, or more where a part ends within them: a long text has
    // tens of thousands, and a list grown span by span copies them all again and again.
    spans.reserve(sentences.size() * 2 + parts.size() + 1);
    PartWalk walk(parts);
    int cursor = 0;
    // Counts in the longer text: with an offset of 40 and 41 active, the second sentence here is
    // highlighted, and a tap on it reports 41.
    int index = options.sentenceIndexOffset;
    for (const auto [start, end] : sentences) {
        SentenceSlice sentence{baseStyle, start, end,
                               index == options.activeSentenceIndex ? highlighted : dimmed};
        if (options.onTapSentence) {
            // The callback and the index are copied, because the spans outlive this call and
            // `index` moves on.
            sentence.onTap = [onTap = options.onTapSentence, index] { onTap(index); };
        }
        walk.append(spans, {baseStyle, cursor, start, dimmed});
        walk.append(spans, sentence);
        cursor = end;
        ++index;
    }
    // With no sentences at all, this one cut covers the whole text.
    walk.append(spans,
                {baseStyle, cursor, static_cast<int>(sentenceRichPlainText(parts).size()), dimmed});
    return spans;
}

} // namespace orvel
