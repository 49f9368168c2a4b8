#include "views/speech/sentence_text.h"

#include "utils/async.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_block.h"
#include "views/speech/sentence_text_accessibility.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>
#include <vector>

namespace orvel {
namespace {

constexpr int iconGap = 2;
/// Laying out takes about a third of a microsecond for each character, so a text longer than this
/// would hold the window for more than a few milliseconds: it is laid out on a worker.
constexpr qsizetype mostCharactersLaidOutInPlace = 20'000;
constexpr QChar zeroWidthSpace(0x200B);
/// Spans drawn over the layout in looks of their own, at most: more are laid out anew.
constexpr qsizetype mostSpansRestyled = 32;

QTextCharFormat formatOf(const SentenceSpan& span) {
    QTextCharFormat format;
    format.setFont(span.style.font());
    format.setForeground(span.style.color);
    if (span.style.underlineColor.isValid()) {
        format.setUnderlineColor(span.style.underlineColor);
    }
    if (span.background.isValid()) {
        format.setBackground(span.background);
    }
    return format;
}

/// The icon's side: a little smaller than the letters beside it.
int iconSizeFor(const TextStyle& style) {
    return static_cast<int>(std::lround(style.size)) - 1;
}

/// A no-break space widened to hold an icon and the gap after it, which stands for the icon in the
/// text so that the line breaks and the cursor know of it.
QTextCharFormat iconRoomFormat(const SentenceSpan& span) {
    QTextCharFormat format = formatOf(span);
    QFont font = span.style.font();
    font.setUnderline(false);
    const double space = QFontMetricsF(font).horizontalAdvance(QChar::Nbsp);
    font.setLetterSpacing(QFont::AbsoluteSpacing, iconSizeFor(span.style) + iconGap - space);
    format.setFont(font);
    format.setFontUnderline(false);
    return format;
}

/// Neighbouring spans that look alike, as most sentences of a long text do, drawn as one run: the
/// text is shaped once per run, and a run per sentence makes a long text slow to lay out.
QList<QTextLayout::FormatRange> joinedFormats(const QList<QTextLayout::FormatRange>& formats) {
    QList<QTextLayout::FormatRange> joined;
    for (const QTextLayout::FormatRange& range : formats) {
        if (!joined.isEmpty() && joined.last().format == range.format) {
            joined.last().length += range.length;
        } else {
            joined.append(range);
        }
    }
    return joined;
}

/// Breaks the text of `layout` into lines of `width`, each `lineHeight` high with its text centred
/// in it; once `stopped`, into no more.
void breakLines(QTextLayout& layout, int width, int lineHeight, Qt::LayoutDirection direction,
                const std::atomic<bool>* stopped = nullptr) {
    QTextOption option((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                       Qt::AlignAbsolute);
    option.setWrapMode(wrapModeFor(layout.text()));
    option.setTextDirection(paragraphDirection(layout.text(), direction));
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && !(stopped && *stopped);
         line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(
            {0, line.lineNumber() * lineHeight + std::round((lineHeight - line.height()) / 2)});
    }
    layout.endLayout();
}

std::unique_ptr<QTextLayout> newLayout(const QString& text, const QFont& font,
                                       const QList<QTextLayout::FormatRange>& formats) {
    auto layout = std::make_unique<QTextLayout>();
    layout->setCacheEnabled(true);
    layout->setFont(font);
    layout->setText(text);
    layout->setFormats(formats);
    return layout;
}

/// Appends `text` to `lines` as the layout draws it, as long as the text itself so that every
/// offset still holds: a line feed breaks the line, and any other control character but a tab,
/// which a font draws as a box, shows nothing.
void appendDrawn(QString& lines, const QString& text) {
    lines += text;
    // A list of a brief may run to millions of characters, all looked at here on the window's
    // thread: one pass over the bare units, the control characters told by their range.
    char16_t* const end = reinterpret_cast<char16_t*>(lines.data()) + lines.size();
    for (char16_t* unit = end - text.size(); unit != end; ++unit) {
        // Every control character lies below U+00A0, in two ranges.
        if (*unit >= 0xA0) {
            continue;
        }
        if (*unit == u'\n') {
            *unit = QChar::LineSeparator;
        } else if (*unit != u'\t' && (*unit < 0x20 || *unit >= 0x7F)) {
            *unit = zeroWidthSpace.unicode();
        }
    }
}

} // namespace

SentenceText::SentenceText() : _layout(newLayout({}, font(), {})), _layoutCurrent(true) {
    useSentenceTextAccessibility();
}

SentenceText::~SentenceText() {
    _layingOutStopped->store(true);
}

SentenceText::LinedUp SentenceText::lineUp(const QList<SentenceSpan>& spans) {
    LinedUp linedUp;
    auto& [text, lines, formats, spanRanges, icons, lineHeight] = linedUp;
    // A long text has thousands of spans, and growing the texts span by span is what costs.
    const qsizetype length = std::accumulate(
        spans.cbegin(), spans.cend(), qsizetype(0), [](qsizetype sum, const SentenceSpan& span) {
            return sum + span.text.size() + (span.icon != Icon::None ? 1 : 0);
        });
    text.reserve(length);
    lines.reserve(length);
    formats.reserve(spans.size() * 2);
    spanRanges.reserve(spans.size());
    // Most spans look as one of the few looks before them, and making a look is what costs here.
    constexpr std::size_t looksKept = 16;
    std::vector<std::pair<const SentenceSpan*, QTextCharFormat>> looks;
    const auto formatFor = [&looks](const SentenceSpan& span) {
        const auto known = std::ranges::find_if(looks, [&span](const auto& look) {
            return look.first->style == span.style && look.first->background == span.background;
        });
        if (known != looks.end()) {
            return known->second;
        }
        QTextCharFormat format = formatOf(span);
        if (looks.size() < looksKept) {
            looks.emplace_back(&span, format);
        }
        return format;
    };
    for (const SentenceSpan& span : spans) {
        const int start = static_cast<int>(lines.size());
        if (span.icon != Icon::None) {
            formats.append({start, 1, iconRoomFormat(span)});
            icons.append({start, span.icon, span.style.color, iconSizeFor(span.style)});
            lines += QChar::Nbsp;
        }
        formats.append(
            {static_cast<int>(lines.size()), static_cast<int>(span.text.size()), formatFor(span)});
        text += span.text;
        appendDrawn(lines, span.text);
        spanRanges.append({start, static_cast<int>(lines.size()) - start});
        lineHeight = std::max(lineHeight, span.style.lineHeight());
    }
    return linedUp;
}

void SentenceText::setSpans(QList<SentenceSpan> spans) {
    _spans = std::move(spans);
    if (!_restyled.isEmpty()) {
        _restyled.clear();
        update();
    }
    // Read only: a long text's spans are shared with the blocks they came from, and a copy of them
    // costs.
    auto [text, lines, formats, spanRanges, icons, lineHeight] = lineUp(std::as_const(_spans));
    _spanRanges = std::move(spanRanges);
    takeFocusPolicy();
    setMouseTracking(true);
    // The span chosen from the keyboard stays chosen while it can still be tapped.
    if (!_spans.value(_focusedSpan).onTap) {
        _focusedSpan = -1;
    }
    // A long text is given its spans again each time the sentence being read moves on, though
    // only a block or two of it looks any different: the others keep their layout.
    const QFont textFont = _spans.isEmpty() ? font() : _spans.constFirst().style.font();
    if (_layout && _lineHeight == lineHeight && lines == _text && formats == _spanFormats &&
        icons == _icons && textFont == _textFont) {
        return;
    }
    setAccessibleName(text);
    if (lines != _text) {
        _selection = {};
    }
    _lineHeight = lineHeight;
    _icons = std::move(icons);
    _spanFormats = std::move(formats);
    _textFont = textFont;
    _text = std::move(lines);
    forgetLayout();
    if (!laysOutApart()) {
        _layout = newLayout(_text, _textFont, joinedFormats(_spanFormats));
        _layoutCurrent = true;
    } else if (_layout && _layout->text() != _text) {
        // Its places would be wrong for the new text.
        _layout.reset();
        _laidOutWidth = -1;
    }
    updateGeometry();
    update();
}

bool SentenceText::restyleSpans(int first, QList<SentenceSpan> spans) {
    if (first < 0 || first + spans.size() > _spans.size()) {
        return false;
    }
    const auto keepsItsLayout = [](const SentenceSpan& was, const SentenceSpan& now) {
        return was.text == now.text && was.icon == Icon::None && now.icon == Icon::None &&
               was.style.font() == now.style.font() &&
               was.style.lineHeight() == now.style.lineHeight();
    };
    for (qsizetype index = 0; index < spans.size(); ++index) {
        if (!keepsItsLayout(std::as_const(_spans)[first + index], spans[index])) {
            return false;
        }
    }
    bool tapsChanged = false;
    for (qsizetype index = 0; index < spans.size(); ++index) {
        const int span = first + static_cast<int>(index);
        tapsChanged |= bool(std::as_const(_spans)[span].onTap) != bool(spans[index].onTap);
        if (!spans[index].text.isEmpty()) {
            restyle(span, formatOf(spans[index]), spans[index].style.color);
        }
        _spans[span] = std::move(spans[index]);
    }
    if (tapsChanged) {
        takeFocusPolicy();
        if (!_spans.value(_focusedSpan).onTap) {
            _focusedSpan = -1;
        }
    }
    if (_restyled.size() > mostSpansRestyled) {
        // So many are better laid out with the text.
        setSpans(std::move(_spans));
        return true;
    }
    update();
    return true;
}

void SentenceText::restyle(int span, const QTextCharFormat& look, const QColor& color) {
    const auto restyled =
        std::ranges::find(_restyled, span, &std::pair<int, QTextCharFormat>::first);
    const QTextCharFormat& laidOut = laidOutLook(span);
    if (look == laidOut) {
        if (restyled != _restyled.end()) {
            _restyled.erase(restyled);
        }
        return;
    }
    // A look drawn over the layout takes the place of all that the layout gives the span.
    QTextCharFormat over = look;
    if (!over.hasProperty(QTextFormat::BackgroundBrush)) {
        over.setBackground(colors::transparent);
    }
    if (laidOut.hasProperty(QTextFormat::TextUnderlineColor) &&
        !over.hasProperty(QTextFormat::TextUnderlineColor)) {
        over.setUnderlineColor(color);
    }
    if (restyled != _restyled.end()) {
        restyled->second = over;
    } else {
        _restyled.append({span, over});
    }
}

int SentenceText::spanStartingAt(int offset) const {
    auto found = std::ranges::lower_bound(_spanRanges, offset, {}, &std::pair<int, int>::first);
    while (found != _spanRanges.cend() && found->first == offset && found->second == 0) {
        ++found;
    }
    return found != _spanRanges.cend() && found->first == offset
               ? static_cast<int>(found - _spanRanges.cbegin())
               : -1;
}

const QTextCharFormat& SentenceText::laidOutLook(int index) const {
    // The looks come in the order of the text, each span's last, its icon's room before it.
    const int start = _spanRanges[index].first;
    const auto after =
        std::ranges::upper_bound(_spanFormats, start, {}, &QTextLayout::FormatRange::start);
    return std::prev(after)->format;
}

void SentenceText::setTabStop(bool tabStop) {
    _tabStop = tabStop;
    takeFocusPolicy();
}

void SentenceText::takeFocusPolicy() {
    const bool tappable = std::ranges::any_of(std::as_const(_spans),
                                              [](const auto& span) { return bool(span.onTap); });
    setFocusPolicy(tappable && _tabStop ? Qt::TabFocus : Qt::NoFocus);
}

void SentenceText::chooseSpanFrom(int step) {
    _focusedSpan = step > 0 ? -1 : static_cast<int>(_spans.size());
    if (!moveFocus(step)) {
        _focusedSpan = -1;
    }
}

void SentenceText::setTextDirection(Qt::LayoutDirection direction) {
    _direction = direction;
    forgetLayout();
    // Text laid out the other way may wrap at other words.
    updateGeometry();
    update();
}

void SentenceText::forgetLayout() {
    ++_generation;
    _heights.clear();
    // What a worker is laying out is of no more use.
    _layingOutStopped->store(true);
    _layingOutWidth.reset();
    if (laysOutApart()) {
        // It is drawn as it was until the new one comes. Its laying out starts now: a text that
        // has no height yet is never painted, and so would never ask for it.
        _layoutCurrent = false;
        if (testAttribute(Qt::WA_Resized) && width() > 0) {
            _wantedWidth = width();
            startLayingOut();
        }
    } else {
        _laidOutWidth = -1;
    }
}

bool SentenceText::laysOutApart() const {
    return _text.size() > mostCharactersLaidOutInPlace;
}

bool SentenceText::isLaidOut() const {
    return _layout && _layoutCurrent && _laidOutWidth == width();
}

int SentenceText::heightForWidth(int width) const {
    const auto known = _heights.constFind(width);
    if (known != _heights.cend()) {
        return *known;
    }
    if (!laysOutApart()) {
        return layOut(width)->lineCount() * _lineHeight;
    }
    // Before the text is given its place, the width asked for is the one it will most likely
    // have; once placed, its own width is what counts.
    if (!testAttribute(Qt::WA_Resized)) {
        _wantedWidth = width;
        startLayingOut();
    }
    return heightOrGuess(width);
}

int SentenceText::heightOrGuess(int width) const {
    const auto known = _heights.constFind(width);
    if (known != _heights.cend()) {
        return *known;
    }
    if (!_layout || _laidOutWidth <= 0 || _lineHeight <= 0 || width <= 0) {
        return 0;
    }
    // As many lines as the text shown would take at that width, about.
    const double lines = std::ceil(double(_layout->lineCount()) * _laidOutWidth / width);
    return static_cast<int>(lines) * _lineHeight;
}

const QTextLayout* SentenceText::layOut(int width) const {
    if (laysOutApart()) {
        if (_laidOutWidth != width || !_layoutCurrent) {
            _wantedWidth = width;
            startLayingOut();
        }
        return _layout.get();
    }
    if (std::exchange(_laidOutWidth, width) != width) {
        breakLines(*_layout, width, _lineHeight, _direction);
        _heights.insert(width, _layout->lineCount() * _lineHeight);
    }
    return _layout.get();
}

void SentenceText::startLayingOut() const {
    if (_layingOutWidth || _wantedWidth <= 0 || (_layoutCurrent && _laidOutWidth == _wantedWidth)) {
        return;
    }
    _layingOutWidth = _wantedWidth;
    _layingOutStopped = std::make_shared<std::atomic<bool>>(false);
    launch(layOutApart({.text = _text,
                        .font = _textFont,
                        .formats = joinedFormats(_spanFormats),
                        .direction = _direction,
                        .lineHeight = _lineHeight},
                       _wantedWidth, _generation, _layingOutStopped));
}

QCoro::Task<> SentenceText::layOutApart(LayoutInput input, int width, quint64 generation,
                                        std::shared_ptr<std::atomic<bool>> stopped) const {
    std::unique_ptr<QTextLayout> layout = co_await guarded(
        this, offThreadInBackground([input, width, stopped] {
            std::unique_ptr<QTextLayout> made = newLayout(input.text, input.font, input.formats);
            breakLines(*made, width, input.lineHeight, input.direction, stopped.get());
            return made;
        }));
    if (generation != _generation) {
        // The text changed meanwhile, and `forgetLayout` has let the next one start.
        co_return;
    }
    _layingOutWidth.reset();
    const int height = layout->lineCount() * _lineHeight;
    _heights.insert(width, height);
    // A layout at another width than the text's own is still better than none or an old look.
    if (width == this->width() || !_layout || !_layoutCurrent) {
        _layout = std::move(layout);
        _laidOutWidth = width;
        _layoutCurrent = true;
    }
    auto* self = const_cast<SentenceText*>(this);
    self->updateGeometry();
    self->update();
    startLayingOut();
}

QSize SentenceText::sizeHint() const {
    const int width = _laidOutWidth > 0 ? _laidOutWidth : readingWidth;
    // A long text is laid out only at the width that it is given, or will be.
    return {readingWidth, laysOutApart() ? heightOrGuess(width) : heightForWidth(width)};
}

QRect SentenceText::characterRect(int offset) const {
    const QTextLayout* layout = layOut(width());
    const QTextLine line = layout ? layout->lineForTextPosition(offset) : QTextLine();
    if (!line.isValid()) {
        return {};
    }
    const double top = line.lineNumber() * _lineHeight;
    return QRectF(QPointF(line.cursorToX(offset), top),
                  QPointF(line.cursorToX(offset, QTextLine::Trailing), top + _lineHeight))
        .normalized()
        .toRect();
}

void SentenceText::setSelectable(bool selectable) {
    _selectable = selectable;
}

void SentenceText::setSelection(int start, int end) {
    const std::pair<int, int> selection = start < end ? std::pair(start, end) : std::pair(0, 0);
    if (std::exchange(_selection, selection) != selection) {
        update();
    }
}

int SentenceText::offsetAt(QPoint position) const {
    const QTextLayout* layout = layOut(width());
    if (!layout || layout->lineCount() == 0) {
        return 0;
    }
    const int lineNumber =
        std::clamp(position.y() / std::max(_lineHeight, 1), 0, layout->lineCount() - 1);
    return layout->lineAt(position.y() < 0 ? 0 : lineNumber).xToCursor(position.x());
}

std::pair<int, int> SentenceText::wordAt(QPoint position) const {
    const QTextLayout* layout = layOut(width());
    const QString& text = _text;
    if (!layout || layout->lineCount() == 0 || text.isEmpty()) {
        return {0, 0};
    }
    const int lineNumber =
        std::clamp(position.y() / std::max(_lineHeight, 1), 0, layout->lineCount() - 1);
    const int offset =
        std::min(layout->lineAt(lineNumber).xToCursor(position.x(), QTextLine::CursorOnCharacter),
                 static_cast<int>(text.size()) - 1);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(offset + 1);
    const int start = words.toPreviousBoundary();
    words.setPosition(offset);
    const int end = words.toNextBoundary();
    return {std::max(start, 0), end < 0 ? static_cast<int>(text.size()) : end};
}

QString SentenceText::plainText(int start, int end) const {
    const QString& lines = _text;
    QString text;
    int from = start;
    for (const IconPlace& place : _icons) {
        if (place.offset >= end) {
            break;
        }
        if (place.offset >= from) {
            text += QStringView(lines).sliced(from, place.offset - from);
            from = place.offset + 1;
        }
    }
    if (from < end) {
        text += QStringView(lines).sliced(from, end - from);
    }
    return text.replace(QChar::LineSeparator, u'\n');
}

int SentenceText::laidOutLength(const QList<SentenceSpan>& spans) {
    return static_cast<int>(lineUp(spans).lines.size());
}

QString SentenceText::plainTextOf(const QList<SentenceSpan>& spans) {
    return lineUp(spans).text;
}

int SentenceText::tappableSpanAt(QPoint position) const {
    const QTextLayout* layout = layOut(width());
    if (!layout || position.y() < 0 || position.y() >= layout->lineCount() * _lineHeight) {
        return -1;
    }
    const QTextLine line = layout->lineAt(position.y() / _lineHeight);
    const QRectF ink = line.naturalTextRect();
    if (position.x() < ink.left() || position.x() > ink.right()) {
        return -1;
    }
    const int offset = line.xToCursor(position.x(), QTextLine::CursorOnCharacter);
    for (int index = 0; index < _spanRanges.size(); ++index) {
        const auto [start, length] = _spanRanges[index];
        if (offset < start + length) {
            return _spans[index].onTap ? index : -1;
        }
    }
    return -1;
}

void SentenceText::tap(int span) {
    // A copy, because the action may well replace the spans.
    if (const auto onTap = _spans.value(span).onTap) {
        onTap();
    }
}

bool SentenceText::moveFocus(int step) {
    for (int index = _focusedSpan + step; index >= 0 && index < _spans.size(); index += step) {
        if (std::as_const(_spans)[index].onTap) {
            _focusedSpan = index;
            update();
            emit spanFocused(_spanRanges[index].first);
            return true;
        }
    }
    return false;
}

void SentenceText::paintEvent(QPaintEvent* event) {
    const QTextLayout* layout = layOut(width());
    if (!layout) {
        return;
    }
    QList<QTextLayout::FormatRange> selections;
    const auto [selectedFrom, selectedTo] = _selection;
    if (selectedFrom < selectedTo) {
        QTextCharFormat format;
        format.setBackground(palette().color(QPalette::Highlight));
        format.setForeground(palette().color(QPalette::HighlightedText));
        selections.append({selectedFrom, selectedTo - selectedFrom, format});
    }
    // The span that the keyboard chose stays visible in a selection.
    const bool focused = hasFocus() && _focusedSpan >= 0;
    if (focused) {
        QTextCharFormat format;
        format.setBackground(colors::secondary);
        format.setForeground(colors::onSecondary);
        const auto [start, length] = _spanRanges[_focusedSpan];
        selections.append({start, length, format});
    }
    QPainter painter(this);
    drawLaidOut(painter, *layout, std::move(selections), event->rect());
    for (const IconPlace& place : std::as_const(_icons)) {
        const QRect room = characterRect(place.offset);
        // The gap goes towards the label, on whichever side the reading order put it.
        const bool labelAtLeft = characterRect(place.offset + 1).center().x() < room.center().x();
        const QRectF square(labelAtLeft ? room.right() + 1 - place.size : room.left(),
                            room.top() + (room.height() - place.size) / 2.0, place.size,
                            place.size);
        const bool inFocused = focused && place.offset == _spanRanges[_focusedSpan].first;
        const bool inSelection = place.offset >= selectedFrom && place.offset < selectedTo;
        const QColor color = inFocused     ? colors::onSecondary
                             : inSelection ? palette().color(QPalette::HighlightedText)
                                           : place.color;
        drawIcon(painter, square, place.icon, color, place.size);
    }
}

void SentenceText::drawLaidOut(QPainter& painter, const QTextLayout& layout,
                               QList<QTextLayout::FormatRange> selections,
                               const QRect& clip) const {
    if (!_restyled.isEmpty()) {
        QList<QTextLayout::FormatRange> looks;
        looks.reserve(_restyled.size() + selections.size());
        for (const auto& [span, look] : _restyled) {
            const auto [start, length] = _spanRanges[span];
            looks.append({start, length, look});
        }
        selections = looks + selections;
    }
    layout.draw(&painter, {}, selections, clip);
}

void SentenceText::mousePressEvent(QMouseEvent* event) {
    _pressedAt = event->globalPosition().toPoint();
    _tapPending = true;
    event->setAccepted(!_selectable && event->button() == Qt::LeftButton &&
                       tappableSpanAt(event->pos()) >= 0);
}

void SentenceText::mouseMoveEvent(QMouseEvent* event) {
    if (tappableSpanAt(event->pos()) >= 0) {
        setCursor(Qt::PointingHandCursor);
    } else if (_selectable) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
    }
    event->setAccepted(!_selectable);
}

void SentenceText::mouseReleaseEvent(QMouseEvent* event) {
    const int travelled = (event->globalPosition().toPoint() - _pressedAt).manhattanLength();
    if (event->button() == Qt::LeftButton && std::exchange(_tapPending, false) &&
        travelled < QApplication::startDragDistance()) {
        tap(tappableSpanAt(event->pos()));
    }
    event->setAccepted(!_selectable);
}

void SentenceText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!_selectable) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first click of the two has tapped already; the second selects a word.
    _tapPending = false;
    event->ignore();
}

void SentenceText::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !(event->modifiers() & Qt::AltModifier)) {
        const int step = (key == Qt::Key_Right) == (_direction == Qt::LeftToRight) ? 1 : -1;
        if (!moveFocus(step)) {
            emit spansPassed(step);
        }
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        tap(_focusedSpan);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SentenceText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (laysOutApart()) {
        layOut(width());
    }
}

void SentenceText::focusInEvent(QFocusEvent* event) {
    if (_focusedSpan < 0) {
        moveFocus(1);
    }
    QWidget::focusInEvent(event);
}

} // namespace orvel
