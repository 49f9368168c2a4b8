/*
 * Turns mouse, touch, keyboard and focus events into a selection of scripture words, and paints
 * the text with that selection. Events are resolved to indices into `_layout.words()`; `select()`
 * hands the matching ids to the controller, whose `selectionChanged` comes back to
 * `showSelection()` to repaint what differs. `_anchor` is the end of a selection that stays and
 * `_cursor` the end that moves. Measuring a height can leave the layout set for another width, so
 * code that reads positions calls `ensureLaidOut()` first.
 */
#include "views/scripture_text/usfm_widget.h"

#include "utils/literals.h"
#include "views/kit/input/drag_scrolling.h"
#include "views/kit/input/long_press.h"
#include "views/scripture_text/scripture_text_accessibility.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <ranges>

namespace orvel {

namespace {

constexpr auto autoScrollInterval = 16ms;
/// Pixels per step for each pixel that the pointer is beyond the visible text.
constexpr double autoScrollGain = 0.5;
// A pointer 30 pixels beyond the visible text scrolls 15 pixels per step; from 80 pixels on, the
// step stays at 40, about 2500 pixels per second at this interval.
constexpr int autoScrollLimit = 40;

const QColor defaultSelectionColor = faded(colors::primary, 0.15);

// Climbs the parents and returns the nearest scroll area, or null when there is none, in which
// case callers skip scrolling.
QAbstractScrollArea* scrollAreaAround(const QWidget& widget) {
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) {
            return area;
        }
    }
    return nullptr;
}

QColor opaque(QColor color) {
    color.setAlpha(255);
    return color;
}

} // namespace

// Fills in the options left empty before any text is set, since `rebuild()` passes them straight
// to the layout.
UsfmWidget::UsfmWidget(ScriptureSelectionController& controller, Options options)
    : _controller(controller),
      _options(std::move(options)),
      _longPress(new LongPressRecognizer(this)) {
    useScriptureTextAccessibility();
    if (!_options.styleFor) {
        _options.styleFor = [](ParagraphFormat format) {
            return UsfmParagraphStyle::usfmDefaults(type::bodyLarge, format);
        };
    }
    if (!_options.selectionColor.isValid()) {
        _options.selectionColor = defaultSelectionColor;
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setDragScroll(*this, DragScroll::ByFinger);
    _autoScroll.setInterval(autoScrollInterval);
    connect(&_autoScroll, &QTimer::timeout, this, &UsfmWidget::stepAutoScroll);
    connect(&_controller, &ScriptureSelectionController::selectionChanged, this,
            &UsfmWidget::showSelection);
    connect(_longPress, &LongPressRecognizer::longPressed, this, [this](QPoint position) {
        // A long press only turns a recorded press into a drag; one that already drags keeps its
        // anchor.
        if (!isInteractive() || !_press || _press->drags) {
            return;
        }
        const auto word = _layout.wordAt(position);
        if (!word) {
            return;
        }
        // Held still on a word: from now on the finger selects instead of scrolling.
        setDragScroll(*this, DragScroll::Never);
        _press->drags = true;
        _anchor = word;
        _cursor = word;
        select(*word, *word);
    });
    // These moves arrive during any hold, but `dragTo()` ignores them until the press is marked as
    // a drag.
    connect(_longPress, &LongPressRecognizer::dragged, this,
            [this](QPoint position) { dragTo(position); });
    // Goes through the setter so that the focus policy and mouse cursor match the handler from the
    // start.
    setWordTapHandler(std::move(_options.onWordTap));
}

UsfmWidget::~UsfmWidget() = default;

void UsfmWidget::setLines(QList<UsfmLine> lines) {
    if (lines == _lines) {
        // An owner that updates on every tick of playback keeps the reader's drag and cursor.
        return;
    }
    _lines = std::move(lines);
    // The press, anchor and cursor hold word indices, which would name other words once the new
    // lines are laid out.
    endPress();
    _anchor.reset();
    _cursor.reset();
    rebuild();
}

void UsfmWidget::setWordTapHandler(std::function<void(ScriptureWordId)> onWordTap) {
    _options.onWordTap = std::move(onWordTap);
    // Asked only after the new handler is stored, so the answer is about that handler and not the
    // one before.
    const bool interactive = isInteractive();
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    if (interactive) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
        endPress();
    }
    update();
}

void UsfmWidget::setTextDirection(std::optional<Qt::LayoutDirection> direction) {
    if (direction == _options.direction) {
        // Laying out a whole book again on every tick of playback would hold the window.
        return;
    }
    _options.direction = direction;
    rebuild();
}

// Without a set direction, the first line that isn't blank decides for the whole text; with no
// such line it is left to right.
Qt::LayoutDirection UsfmWidget::textDirection() const {
    if (_options.direction) {
        return *_options.direction;
    }
    // Scripture keeps the direction of its own language, whatever that of the interface.
    const auto first = std::ranges::find_if(
        _lines, [](const UsfmLine& line) { return !line.text.trimmed().isEmpty(); });
    return first != _lines.cend() && first->text.isRightToLeft() ? Qt::RightToLeft
                                                                 : Qt::LeftToRight;
}

void UsfmWidget::rebuild() {
    // The accent is made opaque because the selection colour is normally a faint tint, 0.15 by
    // default.
    _layout.setText(_lines, _options.styleFor, textDirection(), opaque(_options.selectionColor));
    _controller.setWords(_layout.words());
    // Cached heights belong to the previous text, styles or direction.
    _heights.clear();
    // `showSelection()` compares against `_painted`, so it is read again after the controller has
    // its new words, to match what the full `update()` below paints.
    _painted.reset();
    if (_controller.hasSelection()) {
        _painted = {*_controller.start(), *_controller.end()};
    }
    updateGeometry();
    update();
}

void UsfmWidget::ensureLaidOut() const {
    _layout.layOut(width());
}

// Answers from the current layout or from the cache where it can, because layouts may ask about
// several widths in turn. Heights are rounded up, 100.2 to 101, so that the last row isn't cut.
int UsfmWidget::heightForWidth(int width) const {
    if (width == qRound(_layout.width())) {
        return qCeil(_layout.height());
    }
    if (const auto known = _heights.constFind(width); known != _heights.cend()) {
        return *known;
    }
    // Measuring lays the text out for that width; painting lays it out again for its own.
    _layout.layOut(width);
    const int height = qCeil(_layout.height());
    _heights.insert(width, height);
    return height;
}

QSize UsfmWidget::sizeHint() const {
    const int hintWidth = width() > 0 ? width() : 400;
    return {hintWidth, heightForWidth(hintWidth)};
}

std::optional<QRect> UsfmWidget::wordRect(ScriptureWordId id) const {
    const auto index = _layout.indexOf(id);
    if (!index) {
        return std::nullopt;
    }
    // The lookup by id needs no layout, but the box does, and it has to be the one for the
    // widget's present width.
    ensureLaidOut();
    return _layout.wordRect(*index).toAlignedRect();
}

std::optional<ScriptureWordId> UsfmWidget::wordAt(QPoint position) const {
    ensureLaidOut();
    const auto index = _layout.wordAt(position);
    return index ? std::optional(_layout.words()[*index].id) : std::nullopt;
}

bool UsfmWidget::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse) {
        // The press became a scroll of the area around.
        endPress();
    }
    return QWidget::event(event);
}

void UsfmWidget::paintEvent(QPaintEvent* event) {
    ensureLaidOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // `_showsRing` outlives a loss of focus, so the ring disappears while focus is elsewhere and
    // returns with it.
    const bool ringed = _showsRing && hasFocus() && _cursor;
    _layout.draw(painter, event->rect(),
                 {.selectionStart = _controller.start(),
                  .selectionEnd = _controller.end(),
                  .selectionColor = _options.selectionColor,
                  .ringed = ringed ? _cursor : std::nullopt,
                  .ringColor = colors::primary});
}

void UsfmWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ensureLaidOut();
}

void UsfmWidget::showSelection() {
    std::optional<std::pair<ScriptureWordId, ScriptureWordId>> shown;
    if (_controller.hasSelection()) {
        shown = {*_controller.start(), *_controller.end()};
    }
    // A selection made through `select()` reports back while `_selecting` is set and so keeps its
    // anchor, which lets a drag or Shift go on extending from it.
    if (!_selecting) {
        // The owner chose a selection of its own, such as the verse being played.
        _anchor.reset();
    }
    // Both ends count as inside, and an absent range contains nothing.
    const auto within = [](const auto& range, ScriptureWordId id) {
        return range && id >= range->first && id <= range->second;
    };
    ensureLaidOut();
    // What is out of view is painted as it is when it comes into view.
    const QRegion changed =
        _layout.markRegion(visibleRegion().boundingRect(), [&](ScriptureWordId id) {
            return within(_painted, id) != within(shown, id);
        });
    _painted = shown;
    update(changed);
}

// Both must be valid indices. `from` is the anchor and may lie after `to`, as when a drag goes
// back past its start.
void UsfmWidget::select(qsizetype from, qsizetype to) {
    const QList<ScriptureWord>& words = _layout.words();
    // Restored on leaving, so later changes by the owner are again told apart from the reader's.
    const QScopedValueRollback selecting(_selecting, true);
    _controller.selectRange(words[from].id, words[to].id);
}

std::optional<std::pair<qsizetype, qsizetype>> UsfmWidget::selectedWords() const {
    const QList<ScriptureWord>& words = _layout.words();
    const auto selected = [this](const ScriptureWord& word) {
        return _controller.contains(word.id);
    };
    const auto first = std::ranges::find_if(words, selected);
    if (first == words.cend()) {
        return std::nullopt;
    }
    const auto last = std::ranges::find_if(words | std::views::reverse, selected);
    // Turns the reverse iterator into an index: with 10 words and the last selected at 7, `last`
    // is 2 steps from the reverse beginning, so this gives 10 - 2 - 1 = 7.
    return std::pair{first - words.cbegin(), words.crend() - last - 1};
}

// The 0 is only an index when there are words, so callers check for that first.
qsizetype UsfmWidget::startingCursor() const {
    const auto selected = selectedWords();
    return selected ? selected->first : 0;
}

// Picks the end to hold still when a selection is extended. With words 3 to 7 selected, a cursor
// at 7 holds 3, at 3 holds 7, and at 5 holds 3; a cursor at 10 is outside and starts anew from
// itself. Without a cursor it is the first selected word, and it is empty only when there is
// neither selection nor cursor.
std::optional<qsizetype> UsfmWidget::anchorFor(std::optional<qsizetype> cursor) const {
    const auto selected = selectedWords();
    if (!selected) {
        return cursor;
    }
    const auto [first, last] = *selected;
    if (!cursor || *cursor == last) {
        return first;
    }
    if (*cursor == first) {
        return last;
    }
    return *cursor > first && *cursor < last ? first : *cursor;
}

void UsfmWidget::repaintWord(qsizetype word) {
    // Rounded outward and widened: a box from 10.4 to 20.6 repaints 8 to 23.
    update(_layout.markRect(word).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void UsfmWidget::mousePressEvent(QMouseEvent* event) {
    if (!isInteractive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    ensureLaidOut();
    // Using the pointer hides the keyboard's ring, and the word is repainted only if the ring was
    // showing.
    if (std::exchange(_showsRing, false) && _cursor) {
        repaintWord(*_cursor);
    }
    const auto word = _layout.wordAt(event->position());
    // Shift extends at once and records no press, so the moves and release that follow do nothing.
    // The anchor stays, and further Shift clicks pivot on the same word.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && word && _controller.hasSelection()) {
        if (!_anchor) {
            _anchor = anchorFor(_cursor);
        }
        if (_anchor) {
            _cursor = word;
            select(*_anchor, *word);
            return;
        }
    }
    _press = Press{.position = event->position(), .word = word, .isTouch = isFromTouch(*event)};
    _lastGlobal = event->globalPosition().toPoint();
    if (!_press->isTouch) {
        // A mouse selects by dragging, even where the area around scrolls under a mouse drag.
        setDragScroll(*this, DragScroll::Never);
    }
}

void UsfmWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!_press) {
        return;
    }
    // Recorded for touch as well, because auto-scrolling after a long press works from this
    // position.
    _lastGlobal = event->globalPosition().toPoint();
    if (_press->isTouch) {
        // A finger scrolls, unless it was held still first.
        return;
    }
    if (!_press->drags) {
        if ((event->position() - _press->position).manhattanLength() <
            QApplication::startDragDistance()) {
            return;
        }
        // The drag starts from where the button went down, not from where it passed the threshold,
        // so the first word isn't lost. A press between words takes the nearest one.
        const auto start = _press->word ? _press->word : _layout.nearestWord(_press->position);
        if (!start) {
            return;
        }
        _press->drags = true;
        _anchor = start;
    }
    dragTo(event->position());
}

// Shared by mouse moves, long-press drags and auto-scroll steps. It moves the cursor end to the
// nearest word, then starts or stops scrolling.
void UsfmWidget::dragTo(QPointF position) {
    if (!_press || !_press->drags || !_anchor) {
        return;
    }
    ensureLaidOut();
    if (const auto word = _layout.nearestWord(position)) {
        _cursor = word;
        select(*_anchor, *word);
    }
    QAbstractScrollArea* area = scrollAreaAround(*this);
    if (!area) {
        return;
    }
    // The viewport in this widget's coordinates: with the text scrolled by 300 in a viewport 500
    // high, rows 300 to 799 are visible and a pointer at 820 is beyond.
    const QRect visible(mapFrom(area->viewport(), QPoint()), area->viewport()->size());
    const bool beyond = position.y() < visible.top() || position.y() > visible.bottom();
    // Starting a running timer would begin its interval again, so constant movement could hold
    // back the steps.
    if (beyond && !_autoScroll.isActive()) {
        _autoScroll.start();
    } else if (!beyond) {
        _autoScroll.stop();
    }
}

void UsfmWidget::stepAutoScroll() {
    QAbstractScrollArea* area = scrollAreaAround(*this);
    if (!area || !_press) {
        _autoScroll.stop();
        return;
    }
    // Kept in screen coordinates because scrolling moves the widget under a pointer that stays
    // still.
    const QPoint pointer = mapFromGlobal(_lastGlobal);
    const QRect visible(mapFrom(area->viewport(), QPoint()), area->viewport()->size());
    // Negative above the visible text, positive below it and 0 within, so the sign gives the
    // direction to scroll.
    const int beyond = pointer.y() < visible.top() ? pointer.y() - visible.top()
                                                   : std::max(0, pointer.y() - visible.bottom());
    const int step = std::clamp(qRound(beyond * autoScrollGain), -autoScrollLimit, autoScrollLimit);
    QScrollBar* bar = area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + step);
    if (bar->value() == before) {
        _autoScroll.stop();
    }
    // Mapped again after the bar has moved, so the selection reaches the word that is now under
    // the pointer.
    dragTo(mapFromGlobal(_lastGlobal));
}

void UsfmWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!_press) {
        event->ignore();
        return;
    }
    // Copied because `endPress()` clears the original.
    const Press press = *_press;
    const bool held = _longPress->hasFired();
    endPress();
    if (press.drags || held || !press.word) {
        return;
    }
    // It is a tap only if the release is on the word that was pressed; sliding to a neighbour
    // cancels it.
    if (_layout.wordAt(event->position()) == press.word && _options.onWordTap) {
        // What the tap selects is the owner's choice; a later Shift extends from there.
        _anchor.reset();
        // Set before the handler runs, so that a `setLines()` made from within it still clears the
        // cursor.
        _cursor = press.word;
        _options.onWordTap(_layout.words()[*press.word].id);
    }
}

// Also works when no press is under way. It gives scrolling back to the finger after a mouse press
// or long press took it.
void UsfmWidget::endPress() {
    _press.reset();
    _autoScroll.stop();
    setDragScroll(*this, DragScroll::ByFinger);
}

// Needs a cursor and at least one word, since the clamps go up to `count - 1`. Left and Right
// follow the eye: in right-to-left text, Right from word 4 goes to word 3. An empty result means
// that the key doesn't move the cursor.
std::optional<qsizetype> UsfmWidget::keyTarget(const QKeyEvent& event) const {
    const qsizetype count = _layout.words().size();
    const qsizetype cursor = *_cursor;
    const bool forwardIsRight = textDirection() == Qt::LeftToRight;
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    switch (event.key()) {
    case Qt::Key_Right:
        return std::clamp<qsizetype>(cursor + (forwardIsRight ? 1 : -1), 0, count - 1);
    case Qt::Key_Left:
        return std::clamp<qsizetype>(cursor + (forwardIsRight ? -1 : 1), 0, count - 1);
    case Qt::Key_Up:
        return _layout.wordOnAdjacentRow(cursor, -1);
    case Qt::Key_Down:
        return _layout.wordOnAdjacentRow(cursor, 1);
    case Qt::Key_Home:
        return control ? 0 : _layout.rowEnds(cursor).first;
    case Qt::Key_End:
        return control ? count - 1 : _layout.rowEnds(cursor).second;
    default:
        return std::nullopt;
    }
}

void UsfmWidget::keyPressEvent(QKeyEvent* event) {
    if (!isInteractive() || _layout.words().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    ensureLaidOut();
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    // Escape is used up only while something is selected; otherwise it goes on to the base class,
    // so a parent can act on it.
    if (event->key() == Qt::Key_Escape) {
        if (_controller.hasSelection()) {
            _controller.clear();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (!_cursor) {
        _cursor = startingCursor();
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        _showsRing = true;
        // The owner decides what this selects, so the next Shift move works out its anchor from
        // that selection.
        _anchor.reset();
        // Done before the handler, which may change the text that this index refers to.
        repaintWord(*_cursor);
        _options.onWordTap(_layout.words()[*_cursor].id);
        return;
    }
    const auto target = keyTarget(*event);
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    moveCursor(*target, event->modifiers().testFlag(Qt::ShiftModifier));
}

void UsfmWidget::moveCursor(qsizetype word, bool extends) {
    const qsizetype previous = *_cursor;
    // Worked out from the position before the move: with nothing selected, Shift and Right from
    // word 4 anchors at 4 and selects 4 to 5.
    if (extends && !_anchor) {
        _anchor = anchorFor(previous);
    }
    _showsRing = true;
    _cursor = word;
    repaintWord(previous);
    repaintWord(word);
    if (extends) {
        select(*_anchor, word);
    } else {
        // A plain move leaves the controller's selection as it is and only forgets the anchor.
        _anchor.reset();
    }
    revealWord(word);
}

void UsfmWidget::revealWord(qsizetype word) {
    auto* area = qobject_cast<QScrollArea*>(scrollAreaAround(*this));
    if (!area || !area->widget()) {
        return;
    }
    const QRect rect = _layout.markRect(word).toAlignedRect();
    const QPoint centre = mapTo(area->widget(), rect.center());
    // The last two arguments are margins around the centre: for a word 20 high, 40 pixels above
    // and below are brought into view, leaving room for the rows beside it.
    area->ensureVisible(centre.x(), centre.y(), rect.width(), rect.height() * 2);
}

void UsfmWidget::copySelection() {
    if (_options.onCopy) {
        _options.onCopy();
        return;
    }
    // Text that is only blanks leaves the clipboard as it was; other text is copied untrimmed.
    const QString text = _controller.getSelectedText();
    if (!text.trimmed().isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void UsfmWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Only Tab and Backtab turn the ring on; focus from a click or from the window becoming active
    // leaves it as it was.
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byKeyboard && !_layout.words().isEmpty()) {
        ensureLaidOut();
        _showsRing = true;
        if (!_cursor) {
            _cursor = startingCursor();
        }
        repaintWord(*_cursor);
    }
}

void UsfmWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repainted without its ring, because `paintEvent()` draws that only with focus; the cursor
    // itself is kept.
    if (_cursor && _cursor < _layout.words().size()) {
        repaintWord(*_cursor);
    }
}

} // namespace orvel
