#include "views/content_views/rich_blocks.h"

#include "models/spoken_text/display_sentences.h"

#include "views/kit/controls/label.h"
#include "views/kit/controls/selection_menu.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <ranges>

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
          _scroller(new AutoScrollIntoView(this, activeSentenceAlignment,
                                           [this] { return activeSentenceRect(); })),
          _layout(row({.align = Align::Start}, {_marker, expanded(_text)})) {
        _marker->setFixedWidth(markerWidth);
        _text->setSelectable(true);
        setLayout(_layout);
    }

    void set(const RichBlock& block) {
        // While a long text is read aloud, each new sentence changes the look of a block or two
        // of it: the others only take their new actions.
        const bool alike = _shown && looksAlike(*_shown, block);
        _shown = block;
        _text->setSpans(block.spans);
        _activeSentenceStart = block.activeSentenceStart;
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

    /// Where the sentence being spoken starts, in this block; empty before its text is laid out.
    [[nodiscard]] QRect activeSentenceRect() const {
        const QRect character = _text->characterRect(_activeSentenceStart);
        return character.isValid() ? character.translated(_text->pos()) : QRect();
    }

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
    int _activeSentenceStart = 0;
    std::optional<RichBlock> _shown;
};

RichBlockColumn::RichBlockColumn() {
    setLayout(column({}));
    // As the kit's selectable text: a click gives the keyboard's copy and select-all to it.
    setFocusPolicy(Qt::ClickFocus);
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
            connect(frame->text(), &SentenceText::selectionRequested, this,
                    [this, block = static_cast<int>(index)](int start, int end) {
                        select({block, start}, {block, end});
                    });
            frames.append(frame);
            _views.push_back(frame);
        }
        // A long note has hundreds of blocks.
        layout.addAll(frames);
        _anchor = _focus = {};
        _pressed = _dragging = false;
    }
    // Blocks outside the selection cannot unsettle it, and most blocks are.
    const std::pair<Place, Place> selected = std::minmax(_anchor, _focus);
    bool selectionFits = true;
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        RichBlockFrame& frame = *_views.at(index);
        if (!hasSelection() || index < selected.first.block || index > selected.second.block) {
            frame.set(blocks.at(index));
            continue;
        }
        const QString before = frame.text()->laidOutText();
        frame.set(blocks.at(index));
        selectionFits = selectionFits && frame.text()->laidOutText() == before;
    }
    if (!selectionFits) {
        clearSelection();
    }
}

std::optional<RichBlockColumn::Place> RichBlockColumn::placeAt(QPoint position) const {
    std::optional<Place> last;
    for (int block = 0; block < static_cast<int>(_views.size()); ++block) {
        const RichBlockFrame& frame = *_views[block];
        if (frame.isHidden()) {
            continue;
        }
        const SentenceText& text = *frame.text();
        if (position.y() <= frame.geometry().bottom()) {
            // Between two blocks is where the lower one starts.
            return Place{block, position.y() < frame.geometry().top()
                                    ? 0
                                    : text.offsetAt(text.mapFrom(this, position))};
        }
        last = Place{block, static_cast<int>(text.laidOutText().size())};
    }
    return last;
}

void RichBlockColumn::select(Place anchor, Place focus) {
    const std::pair<Place, Place> before = std::minmax(_anchor, _focus);
    _anchor = anchor;
    _focus = focus;
    const auto [from, to] = std::minmax(anchor, focus);
    const int last =
        std::min(std::max(before.second.block, to.block), static_cast<int>(_views.size()) - 1);
    for (int block = std::min(before.first.block, from.block); block <= last; ++block) {
        SentenceText& text = *_views[block]->text();
        if (block < from.block || block > to.block) {
            text.setSelection(0, 0);
        } else {
            text.setSelection(block == from.block ? from.offset : 0,
                              block == to.block ? to.offset
                                                : static_cast<int>(text.laidOutText().size()));
        }
    }
}

QString RichBlockColumn::selectedText() const {
    if (!hasSelection()) {
        return {};
    }
    const auto [from, to] = std::minmax(_anchor, _focus);
    QStringList parts;
    for (int block = from.block; block <= to.block; ++block) {
        const RichBlockFrame& frame = *_views.at(block);
        if (frame.isHidden()) {
            continue;
        }
        const SentenceText& text = *frame.text();
        parts.append(text.plainText(
            block == from.block ? from.offset : 0,
            block == to.block ? to.offset : static_cast<int>(text.laidOutText().size())));
    }
    return parts.join(u'\n');
}

void RichBlockColumn::selectAll() {
    const auto shown = [](const RichBlockFrame* frame) { return !frame->isHidden(); };
    const auto first = std::ranges::find_if(_views, shown);
    const auto last = std::ranges::find_if(std::views::reverse(_views), shown);
    if (first == _views.end()) {
        return;
    }
    select({static_cast<int>(first - _views.begin()), 0},
           {static_cast<int>(_views.rend() - last) - 1,
            static_cast<int>((*last)->text()->laidOutText().size())});
}

void RichBlockColumn::clearSelection() {
    select({}, {});
}

void RichBlockColumn::copy() const {
    if (hasSelection()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

bool RichBlockColumn::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void RichBlockColumn::mousePressEvent(QMouseEvent* event) {
    const auto place = event->button() == Qt::LeftButton ? placeAt(event->pos()) : std::nullopt;
    if (!place) {
        event->ignore();
        return;
    }
    _pressedAt = event->globalPosition().toPoint();
    _pressed = true;
    _dragging = false;
    select(*place, *place);
}

void RichBlockColumn::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) {
        event->ignore();
        return;
    }
    // Until the press travels, it may yet be a tap.
    _dragging = _dragging || (event->globalPosition().toPoint() - _pressedAt).manhattanLength() >=
                                 QApplication::startDragDistance();
    if (!_dragging) {
        return;
    }
    if (const auto place = placeAt(event->pos())) {
        select(_anchor, *place);
    }
    scrollTowards(event->pos());
}

void RichBlockColumn::scrollTowards(QPoint position) {
    // The innermost first: a card's own text scrolls before the list of cards does.
    for (QWidget* part = parentWidget(); part; part = part->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(part); area && area->widget()) {
            const QPoint inside = mapTo(area->widget(), position);
            area->ensureVisible(inside.x(), inside.y(), 0, 0);
        }
    }
}

void RichBlockColumn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressed = _dragging = false;
    }
}

void RichBlockColumn::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto place = event->button() == Qt::LeftButton ? placeAt(event->pos()) : std::nullopt;
    if (!place) {
        event->ignore();
        return;
    }
    const SentenceText& text = *_views.at(place->block)->text();
    const auto [start, end] = text.wordAt(text.mapFrom(this, event->pos()));
    _pressed = _dragging = false;
    select({place->block, start}, {place->block, end});
}

void RichBlockColumn::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void RichBlockColumn::contextMenuEvent(QContextMenuEvent* event) {
    showSelectionMenu(*this, event->pos(),
                      {.copy = [this] { copy(); },
                       .hasSelection = hasSelection(),
                       .selectAll = [this] { selectAll(); }});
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
        block.activeSentenceStart = local.at(active - offset).start;
    }
}

} // namespace orvel
