#include "views/content_views/rich_blocks.h"

#include "models/spoken_text/display_sentences.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/selection_menu.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/theme/painting.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMetaObject>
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
/// About as many blocks as take a frame's time to make, on the way to the one being read.
constexpr qsizetype blocksMadePerTurn = 100;
/// Blocks made at a time however long they are, which fill more than a screen.
constexpr int fewestBlocksListed = 4;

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
    // As the kit's selectable text, a click gives the keyboard's copy and select-all to it; but the
    // column holds the texts that readers read, and is no item of its own for them to focus.
    letClicksEndTyping(*this);
}

SentenceText* RichBlockColumn::blockView(int index) const {
    return index >= 0 && index < std::ssize(_views) ? _views[index]->text() : nullptr;
}

void RichBlockColumn::setBlocks(const QList<RichBlock>& blocks) {
    if (blocks.size() != _blocks.size()) {
        static_cast<FlexLayout&>(*layout()).clear();
        _views.clear();
        _tail = nullptr;
        _tabStop = -1;
        _passing.reset();
        _anchor = _focus = {};
        _pressed = _dragging = false;
    }
    _blocks = blocks;
    // Blocks outside the selection cannot unsettle it, and most blocks are.
    const std::pair<Place, Place> selected = std::minmax(_anchor, _focus);
    bool selectionFits = true;
    for (qsizetype index = 0; index < std::ssize(_views); ++index) {
        RichBlockFrame& frame = *_views.at(index);
        if (!hasSelection() || index < selected.first.block || index > selected.second.block) {
            frame.set(_blocks.at(index));
            continue;
        }
        const QString before = frame.text()->laidOutText();
        frame.set(_blocks.at(index));
        selectionFits = selectionFits && frame.text()->laidOutText() == before;
    }
    if (!selectionFits) {
        clearSelection();
    }
    // Blocks of tens of thousands of characters, as a book pasted whole, are made a few at a time:
    // each is lined up on the window's thread as it is made.
    qsizetype characters = 0;
    for (const RichBlock& block : _blocks) {
        for (const SentenceSpan& span : block.spans) {
            characters += span.text.size();
        }
    }
    _perListing = rowsListedForCharacters(characters, _blocks.size(), fewestBlocksListed);
    listUpTo(_perListing);
    keepTabStop();
    listTowardsWanted();
}

void RichBlockColumn::listTowardsWanted() {
    // The block being read is made, to be kept in view, and so is the one that Tab stops at or
    // that the arrows go on to. A screen reader walks the blocks that are made rather than
    // scrolling to the others, so while one is on, all are. Far down a long text, the blocks up to
    // the last wanted are made a slice at each turn of the event loop, and the window goes on
    // answering meanwhile.
    const auto reading = std::ranges::find_if(
        _blocks, [](const RichBlock& block) { return block.activeSentence.has_value(); });
    const qsizetype wanted = std::max<qsizetype>(
        {reading == _blocks.cend() ? 0 : reading - _blocks.cbegin() + 1, _tabStop + 1,
         _passing ? _passing->block + 1 : 0, screenReaderOn() ? _blocks.size() : 0});
    // Long blocks, each lined up as it is made, are made as few at a turn as they are listed.
    const qsizetype slice = _perListing < rowsListedPerTurn ? _perListing : blocksMadePerTurn;
    listUpTo(std::min(wanted, std::ssize(_views) + slice));
    goOnPassing();
    if (std::ssize(_views) < wanted && !std::exchange(_listingOn, true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                _listingOn = false;
                listTowardsWanted();
            },
            Qt::QueuedConnection);
    }
}

void RichBlockColumn::listUpTo(qsizetype count) {
    auto& layout = static_cast<FlexLayout&>(*this->layout());
    for (auto index = std::ssize(_views); index < std::min(count, _blocks.size()); ++index) {
        const int block = static_cast<int>(index);
        auto* frame = new RichBlockFrame;
        SentenceText* text = frame->text();
        text->setTextDirection(_direction);
        text->setTabStop(block == _tabStop);
        connect(text, &SentenceText::selectionRequested, this,
                [this, block](int start, int end) { select({block, start}, {block, end}); });
        connect(text, &SentenceText::spansPassed, this,
                [this, block](int step) { passOn(block, step); });
        connect(text, &SentenceText::spanFocused, this, [this, text](int offset) {
            const QRect span = text->characterRect(offset);
            if (span.isValid()) {
                scrollTowards(text->mapTo(this, span.center()), span.height());
            }
        });
        // Before its tail, and given its parent before it is shown.
        layout.insert(layout.count() - (_tail ? 1 : 0), frame);
        _views.push_back(frame);
        frame->set(_blocks.at(index));
        showSelection(block, *frame);
    }
    placeTail();
}

void RichBlockColumn::placeTail() {
    auto& layout = static_cast<FlexLayout&>(*this->layout());
    const qsizetype unlisted = _blocks.size() - std::ssize(_views);
    if (unlisted <= 0) {
        if (_tail) {
            delete layout.takeAt(layout.indexOf(_tail));
            _tail->hide();
            _tail->deleteLater();
            _tail = nullptr;
        }
        return;
    }
    if (!_tail) {
        _tail = new ListingTail([this](bool all) {
            listUpTo(rowsListedAfter(static_cast<int>(_views.size()), all, _perListing));
        });
        // The keyboard goes on into the blocks by the arrows, from the one stop that they take.
        _tail->setFocusPolicy(Qt::NoFocus);
        layout.add(_tail);
    }
    // As high as the first blocks are, on average, at the width they have or will most likely have.
    const int width = this->width() > 0 ? this->width() : readingWidth;
    qint64 height = 0;
    const auto measured = std::min<qsizetype>(std::ssize(_views), rowsListedPerTurn);
    for (qsizetype index = 0; index < measured; ++index) {
        const RichBlockFrame& frame = *_views.at(index);
        height += frame.isHidden() ? 0 : frame.heightForWidth(width);
    }
    _tail->setStandIn(static_cast<int>(
        std::min<qint64>(measured == 0 ? 0 : height * unlisted / measured, QWIDGETSIZE_MAX)));
}

void RichBlockColumn::keepTabStop() {
    const auto tappable = [this](qsizetype block) {
        return std::ranges::any_of(_blocks.at(block).spans,
                                   [](const SentenceSpan& span) { return bool(span.onTap); });
    };
    int stop = _tabStop >= 0 && _tabStop < _blocks.size() && tappable(_tabStop) ? _tabStop : -1;
    for (qsizetype block = 0; stop < 0 && block < _blocks.size(); ++block) {
        stop = tappable(block) ? static_cast<int>(block) : -1;
    }
    if (SentenceText* before = blockView(_tabStop); before && _tabStop != stop) {
        before->setTabStop(false);
    }
    _tabStop = stop;
    // One not made yet takes the stop as it is made.
    if (SentenceText* text = blockView(stop)) {
        text->setTabStop(true);
    }
}

void RichBlockColumn::passOn(int block, int step) {
    for (qsizetype next = block + step; next >= 0 && next < _blocks.size(); next += step) {
        if (std::ranges::none_of(_blocks.at(next).spans,
                                 [](const SentenceSpan& span) { return bool(span.onTap); })) {
            continue;
        }
        _tabStop = static_cast<int>(next);
        keepTabStop();
        _passing = Passing{.block = _tabStop, .step = step};
        listTowardsWanted();
        return;
    }
}

void RichBlockColumn::goOnPassing() {
    if (!_passing || _passing->block >= std::ssize(_views)) {
        return;
    }
    const auto [block, step] = *std::exchange(_passing, std::nullopt);
    // Unless the keyboard left the text, or the block lost its links, while the blocks on the way
    // were being made.
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !isAncestorOf(focused) || block != _tabStop) {
        return;
    }
    SentenceText& text = *_views.at(block)->text();
    text.setFocus(Qt::OtherFocusReason);
    text.chooseSpanFrom(step);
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
        showSelection(block, *_views[block]);
    }
}

void RichBlockColumn::showSelection(int block, RichBlockFrame& frame) const {
    SentenceText& text = *frame.text();
    const auto [from, to] = std::minmax(_anchor, _focus);
    if (!hasSelection() || block < from.block || block > to.block) {
        text.setSelection(0, 0);
        return;
    }
    text.setSelection(block == from.block ? from.offset : 0,
                      block == to.block ? to.offset : static_cast<int>(text.laidOutText().size()));
}

QString RichBlockColumn::selectedText() const {
    if (!hasSelection()) {
        return {};
    }
    const auto [from, to] = std::minmax(_anchor, _focus);
    QStringList parts;
    for (int block = from.block; block <= to.block; ++block) {
        if (block >= std::ssize(_views)) {
            // Not made yet, and so selected whole: only selecting all reaches it.
            if (const QList<SentenceSpan>& spans = _blocks.at(block).spans; !spans.isEmpty()) {
                parts.append(SentenceText::plainTextOf(spans));
            }
            continue;
        }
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
    // A block without spans is not shown.
    const auto shown = [](const RichBlock& block) { return !block.spans.isEmpty(); };
    const auto first = std::ranges::find_if(_blocks, shown);
    const auto last = std::ranges::find_if(std::views::reverse(_blocks), shown);
    if (first == _blocks.cend()) {
        return;
    }
    const auto lastBlock = static_cast<int>(_blocks.crend() - last) - 1;
    const SentenceText* lastView = blockView(lastBlock);
    select({static_cast<int>(first - _blocks.cbegin()), 0},
           {lastBlock, lastView ? static_cast<int>(lastView->laidOutText().size())
                                : SentenceText::laidOutLength(last->spans)});
}

void RichBlockColumn::clearSelection() {
    select({}, {});
}

void RichBlockColumn::copy() const {
    if (hasSelection()) {
        QApplication::clipboard()->setText(_copyFilter ? _copyFilter(selectedText())
                                                       : selectedText());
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

void RichBlockColumn::scrollTowards(QPoint position, int margin) {
    // The innermost first: a card's own text scrolls before the list of cards does.
    for (QWidget* part = parentWidget(); part; part = part->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(part); area && area->widget()) {
            const QPoint inside = mapTo(area->widget(), position);
            area->ensureVisible(inside.x(), inside.y(), margin, margin);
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
