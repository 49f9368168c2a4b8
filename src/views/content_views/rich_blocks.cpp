#include "views/content_views/rich_blocks.h"

#include "models/spoken_text/display_sentences.h"

#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

#include <QPainter>

#include <algorithm>

namespace orvel {

namespace {

constexpr double activeSentenceAlignment = 0.18;
constexpr int markerWidth = 24;
constexpr int quoteMargin = 4;
constexpr Padding quotePadding{12, 6, 8, 6};
constexpr int quoteBarWidth = 3;
constexpr double quoteFillOpacity = 0.3;
constexpr double quoteBarOpacity = 0.4;

/// Whether the two are drawn alike, though their actions may differ.
bool looksAlike(const SentenceSpan& one, const SentenceSpan& other) {
    return one.text == other.text && one.style == other.style &&
           one.background == other.background && bool(one.onTap) == bool(other.onTap);
}

bool looksAlike(const RichBlock& one, const RichBlock& other) {
    return one.spaceAbove == other.spaceAbove && one.spaceBelow == other.spaceBelow &&
           one.indent == other.indent && one.quoted == other.quoted && one.marker == other.marker &&
           one.markerStyle == other.markerStyle &&
           std::ranges::equal(one.spans, other.spans,
                              [](const auto& a, const auto& b) { return looksAlike(a, b); });
}

} // namespace

/// One block: its optional marker, its text, and the frame of a quotation.
class RichBlockFrame : public QWidget {
public:
    RichBlockFrame()
        : _marker(new Label),
          _text(new SentenceText),
          _scroller(new AutoScrollIntoView(this, activeSentenceAlignment)),
          _layout(row({.align = Align::Start}, {_marker, expanded(_text)})) {
        _marker->setFixedWidth(markerWidth);
        setLayout(_layout);
    }

    void set(const RichBlock& block) {
        // While a long text is read aloud, each new sentence changes the look of a block or two
        // of it: the others only take their new actions.
        const bool alike = _shown && looksAlike(*_shown, block);
        _shown = block;
        _text->setSpans(block.spans);
        if (block.activeSentence) {
            _scroller->setTrigger(*block.activeSentence);
        }
        if (alike) {
            return;
        }
        _quoted = block.quoted;
        Padding padding(block.indent, block.spaceAbove, 0, block.spaceBelow);
        if (block.quoted) {
            padding = {quotePadding.start + block.indent, quotePadding.top + quoteMargin,
                       quotePadding.end, quotePadding.bottom + quoteMargin};
        }
        _layout->setOptions({.padding = padding, .align = Align::Start});
        _marker->setTextStyle(block.markerStyle);
        _marker->setTextOrHide(block.marker);
        setVisible(!block.spans.isEmpty());
        update();
    }

    [[nodiscard]] SentenceText* text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!_quoted) {
            return;
        }
        QPainter painter(this);
        const QRect frame = rect().adjusted(0, quoteMargin, 0, -quoteMargin);
        painter.fillRect(frame, faded(colors::surfaceContainerHighest, quoteFillOpacity));
        const int barX =
            layoutDirection() == Qt::RightToLeft ? frame.right() - quoteBarWidth + 1 : frame.left();
        painter.fillRect(QRect(barX, frame.top(), quoteBarWidth, frame.height()),
                         faded(colors::primary, quoteBarOpacity));
    }

private:
    Label* _marker;
    SentenceText* _text;
    AutoScrollIntoView* _scroller;
    FlexLayout* _layout;
    bool _quoted = false;
    std::optional<RichBlock> _shown;
};

RichBlockColumn::RichBlockColumn() {
    setLayout(column({}));
}

SentenceText* RichBlockColumn::blockView(int index) const {
    return _views.at(index)->text();
}

void RichBlockColumn::setBlocks(const QList<RichBlock>& blocks) {
    auto& layout = static_cast<FlexLayout&>(*this->layout());
    if (_views.size() != static_cast<size_t>(blocks.size())) {
        layout.clear();
        _views.clear();
        QList<QWidget*> frames;
        for (qsizetype index = 0; index < blocks.size(); ++index) {
            auto* frame = new RichBlockFrame;
            frame->text()->setTextDirection(_direction);
            frames.append(frame);
            _views.push_back(frame);
        }
        // A long note has hundreds of blocks.
        layout.addAll(frames);
    }
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        _views.at(index)->set(blocks.at(index));
    }
}

void RichBlockColumn::setTextDirection(Qt::LayoutDirection direction) {
    if (std::exchange(_direction, direction) == direction &&
        testAttribute(Qt::WA_SetLayoutDirection)) {
        return;
    }
    setLayoutDirection(direction);
    for (RichBlockFrame* view : _views) {
        view->text()->setTextDirection(direction);
    }
}

QList<SentenceSpan> tappableAsOne(QList<SentenceSpan> spans, const std::function<void()>& onTap) {
    for (SentenceSpan& span : spans) {
        if (!span.onTap) {
            span.onTap = onTap;
        }
    }
    return spans;
}

BlockReading blockReading(const ReadAloudText& text, const QList<SentenceRange>& sentences,
                          int active, const std::function<void(int)>& onSentenceTap,
                          QColor highlight) {
    return {.sentences = sentences,
            .active = active,
            .onTap = onSentenceTap ? ttsMapDisplayTapToSpoken(text, sentences, onSentenceTap)
                                   : std::function<void(int)>(),
            .highlight = highlight};
}

void followReading(RichBlock& block, const TextStyle& style, const QList<SentenceRichPart>& parts,
                   const BlockReading& reading, int start, int end) {
    const auto [local, offset] = sentencesInPart(reading.sentences, start, end);
    const int active = reading.active;
    block.spans = buildSentenceAwareSpans(style, parts, local,
                                          {.activeSentenceIndex = active,
                                           .dimInactive = active >= 0,
                                           .highlightColor = reading.highlight,
                                           .sentenceIndexOffset = offset,
                                           .onTapSentence = reading.onTap});
    if (active >= offset && active < offset + local.size()) {
        block.activeSentence = active;
    }
}

} // namespace orvel
