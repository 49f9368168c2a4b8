/*
 * Paints a scrolled lane of flags with their stems, counts and captions, and keeps a focusable
 * button over each mark while a tap handler is set. A changed lane or style goes through caption
 * measuring and then layout, which groups the marks, picks the captions to show, sorts indexes
 * along the track and places the buttons. Buttons are placed in portions, with a timer carrying on
 * where the last portion ended, while painting reads the finished lists. Positions are kept in
 * lane coordinates, so scrolling needs no new layout. The strip at the end builds its own lane and
 * turns mouse releases into taps.
 */
#include "views/term_marks/term_mark_row.h"

#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/track_stop.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/input/long_press.h"
#include "views/kit/theme/icon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QtMath>

#include <numeric>

namespace orvel {

namespace {

constexpr double stemTopShare = 0.55;
// Added on every side of the flag's rectangle, so the button over an 18 pixel flag is 24 pixels
// wide.
constexpr int focusRingMargin = 3;
constexpr TextStyle countStyle = type::labelMedium.semiBold();
constexpr int stripHeight = 48;
/// A batch of buttons takes a few milliseconds to make and place.
constexpr qsizetype buttonsPerTurn = 200;

TextStyle captionStyle(const TermMarkCaption& caption, double fontSize) {
    const TextStyle style = type::labelSmall.sized(fontSize).semiBold();
    return caption.isSourceWord ? style.italic() : style;
}

// A blank caption measures 0, which the visibility check takes to mean that there is no caption.
double captionWidth(const TermMarkCaption& caption, double fontSize) {
    const QString text = trim(caption.text);
    const double width = text.isEmpty() ? 0 : textWidth(text, captionStyle(caption, fontSize));
    return std::min(width, termMarkCaptionMaxWidth);
}

// The sort is stable, so marks at the same position are stepped through in list order.
QList<qsizetype> indexesAlong(const QList<double>& xs) {
    QList<qsizetype> order(xs.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&xs](qsizetype index) { return xs[index]; });
    return order;
}

} // namespace

TermMarkRow::TermMarkRow(const TermMarkRowStyle& style)
    : _style(style), _buttonTrack(new QWidget(this)) {
    // placeNextButtons() starts the timer again itself while buttons remain to be placed.
    _placing.setSingleShot(true);
    connect(&_placing, &QTimer::timeout, this, &TermMarkRow::placeNextButtons);
    // Positions along the track run left to right in every language. Captions follow the lane's
    // own text direction instead.
    setLayoutDirection(Qt::LeftToRight);
    // The mouse goes through the row to what lies beneath, so taps have to come in through
    // tapAt().
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set separately because a subclass may take the mouse itself: its buttons must still let
    // presses through to it.
    _buttonTrack->setAttribute(Qt::WA_TransparentForMouseEvents);
    markArrowGroup(*_buttonTrack);
}

void TermMarkRow::setRowStyle(const TermMarkRowStyle& style) {
    if (std::exchange(_style, style) != style) {
        // The font size may have changed, and layOut() reads the measured widths, so measuring
        // comes first.
        measureCaptions();
        layOut();
    }
}

void TermMarkRow::setLane(const TermMarkLane& lane) {
    Q_ASSERT(lane.xs.size() == lane.marks.size());
    const TermMarkLane before = std::exchange(_lane, lane);
    if (before == lane) {
        return;
    }
    const bool reworded = before.captions != lane.captions;
    if (reworded) {
        // Has to run before layOut(), which decides from these widths which captions are visible.
        measureCaptions();
    }
    if (reworded || before.marks != lane.marks || before.xs != lane.xs ||
        before.pixelsPerSecond != lane.pixelsPerSecond ||
        before.textDirection != lane.textDirection) {
        // Needed for whatever affects grouping, caption visibility or order along the track. The
        // width, last position and enabled state in the next branch affect just the buttons and
        // the painting.
        layOut();
    } else if (before.width != lane.width || before.lastMs != lane.lastMs ||
               before.enabled != lane.enabled) {
        placeButtons();
        update();
    } else {
        // The active mark moves as playback goes on: its buttons stay as they are.
        update();
    }
}

void TermMarkRow::setScrollOffset(double offset) {
    if (std::exchange(_scrollOffset, offset) != offset) {
        // The buttons move as one with their parent, and painting shifts by the same offset, so
        // neither has to be laid out again.
        _buttonTrack->move(-qRound(offset), 0);
        update();
    }
}

void TermMarkRow::setOnMarkTap(TermMarkAction action) {
    const bool hadAction = static_cast<bool>(std::exchange(_onMarkTap, std::move(action)));
    // Buttons exist only while there is a handler, and they look it up when tapped. Swapping one
    // handler for another therefore needs no new buttons.
    if (hadAction != static_cast<bool>(_onMarkTap)) {
        placeButtons();
    }
}

// `x` is in widget coordinates, and the scroll offset turns it into a lane position. The result is
// false when no group is within reach or no handler is set. Without a group handler, a tap on a
// shared flag goes to the group's first mark.
bool TermMarkRow::tapAt(double x) {
    const auto group = nearestTermGroup(_groups, _lane.xs, x + _scrollOffset);
    if (!group || (!_onMarkTap && !_onGroupTap)) {
        return false;
    }
    const QList<TakeTermMark> members = termMarkGroupMembers(*group, _lane.marks);
    if (members.size() > 1 && _onGroupTap) {
        // A copy of the handler is called, so one that replaces itself while it runs is not
        // destroyed during its own call.
        TermGroupAction{_onGroupTap}(members);
    } else if (_onMarkTap) {
        TermMarkAction{_onMarkTap}(members.first());
    }
    return true;
}

void TermMarkRow::measureCaptions() {
    // A long take names the same few terms again and again: each caption is measured once.
    QHash<std::pair<QString, bool>, double> measured;
    _captionWidths.clear();
    _captionWidths.reserve(_lane.captions.size());
    for (const auto& caption : std::as_const(_lane.captions)) {
        // The flag belongs in the key because a source word is set in italics, and the same text
        // can then have another width.
        const std::pair key(caption.text, caption.isSourceWord);
        auto found = measured.constFind(key);
        if (found == measured.cend()) {
            found = measured.insert(key, captionWidth(caption, _style.captionFontSize));
        }
        _captionWidths.append(*found);
    }
}

// Expects the caption widths to be measured already. The buttons come last, because they are
// placed in the order computed here.
void TermMarkRow::layOut() {
    _groups = _style.grouped ? termMarkGroups(_lane.marks, _lane.pixelsPerSecond, _style.flagSize)
                             : termMarkGroupsOneEach(_lane.marks);
    // Marks that do not lead a group of several keep a room of 0.
    QList<double> countRooms(_lane.marks.size());
    for (const TermMarkGroup& group : std::as_const(_groups)) {
        if (group.members.size() > 1 && group.members.first() < countRooms.size()) {
            countRooms[group.members.first()] = countRoom(group);
        }
    }
    _captionShown = termMarkWordVisibility(_lane.xs, _lane.textDirection, _captionWidths,
                                           _style.flagSize, countRooms);
    _alongTrack = indexesAlong(_lane.xs);
    QList<double> anchors;
    anchors.reserve(_groups.size());
    for (const TermMarkGroup& group : std::as_const(_groups)) {
        anchors.append(_lane.xs.value(group.members.first()));
    }
    // Groups may stand in list order rather than by position, so groupsNear() needs this sorted
    // view for its binary search.
    _groupsAlongTrack = indexesAlong(anchors);
    placeButtons();
    update();
}

void TermMarkRow::placeButtons() {
    // There is a button for each mark, not for each group, so the keyboard also reaches marks that
    // share a flag.
    const qsizetype wanted = _onMarkTap ? _lane.marks.size() : 0;
    removeSpareButtons(wanted);
    // New places start as null and are filled by placeButton() when their turn comes.
    _buttons.resize(wanted, nullptr);
    _buttonTrack->resize(wanted > 0 ? qCeil(_lane.width) : 0, height());
    for (QWidget* batch : _batches.keys()) {
        // A batch covers the whole track from its origin, so a button has the same coordinates in
        // a batch as directly on the track.
        batch->resize(_buttonTrack->size());
    }
    _buttonTrack->setEnabled(_lane.enabled);
    // Until the keyboard has been in the lane, it comes in at the first flag on the track.
    const bool hasStop = _tabStop && *_tabStop < wanted;
    setTabStop(hasStop                                ? _tabStop
               : _alongTrack.isEmpty() || wanted == 0 ? std::nullopt
                                                      : std::optional(_alongTrack.front()));
    // Starting over moves the existing buttons as well as making new ones. The first portion is
    // placed at once, the rest by the timer.
    _placedAlongTrack = 0;
    placeNextButtons();
}

void TermMarkRow::placeNextButtons() {
    // 450 buttons are placed as 200, 200 and 50.
    const qsizetype end = std::min(_buttons.size(), _placedAlongTrack + buttonsPerTurn);
    // Some of the portion may exist already, from an earlier layout or because the keyboard needed
    // them. With a full portion, a batch is opened only for more than 50 new buttons.
    const auto made =
        std::count_if(_alongTrack.begin() + _placedAlongTrack, _alongTrack.begin() + end,
                      [this](qsizetype index) { return _buttons.at(index) != nullptr; });
    // A widget shown by itself under the pointer has the window system asked where that is, and
    // the window searched for the widget under it past all its siblings, which for thousands of
    // buttons takes a good part of a second: those of a batch are shown with the part they fill.
    QWidget* batch = end - _placedAlongTrack - made > buttonsPerTurn / 4 ? openBatch() : nullptr;
    for (; _placedAlongTrack < end; ++_placedAlongTrack) {
        placeButton(_alongTrack.at(_placedAlongTrack), batch);
    }
    if (batch) {
        batch->show();
    }
    // placeButtons() resets the count without stopping the timer: a timeout still pending then
    // goes on from the new count, or finds nothing left to place.
    if (_placedAlongTrack < _buttons.size()) {
        _placing.start();
    }
}

QWidget* TermMarkRow::openBatch() {
    auto* batch = new QWidget(_buttonTrack);
    batch->setAttribute(Qt::WA_TransparentForMouseEvents);
    batch->resize(_buttonTrack->size());
    batch->hide();
    // The number is how many buttons the batch holds. placeButton() raises it, and
    // removeSpareButtons() deletes the batch once it falls back to zero.
    _batches.insert(batch, 0);
    return batch;
}

// Makes the button if it is missing, and otherwise just updates its place and names. Its callbacks
// keep the index, not the mark, and read the lane when they run, so they follow later changes to
// the lane.
TrackStop& TermMarkRow::placeButton(qsizetype index, QWidget* batch) {
    TrackStop*& button = _buttons[index];
    if (!button) {
        button = new TrackStop(
            [this, index] {
                // Tab comes back to the flag that the keyboard left.
                setTabStop(index);
                emit flagFocused(_lane.xs.value(index));
            },
            [this, index](Qt::Key key) { stepFocus(index, key); });
        button->setOnTap([this, index] { TermMarkAction{_onMarkTap}(_lane.marks.value(index)); });
        // One button at a time accepts Tab, so the whole lane is a single stop in the window's tab
        // order and the arrow keys move within it.
        button->setFocusPolicy(index == _tabStop ? Qt::TabFocus : Qt::NoFocus);
        // A button made outside a batch, such as one the keyboard asked for early, sits directly
        // on the track.
        button->setParent(batch ? batch : _buttonTrack);
        button->show();
        if (batch) {
            ++_batches[batch];
        }
    }
    const TakeTermMark& mark = _lane.marks.at(index);
    button->setGeometry(flagRect(static_cast<int>(index)).toRect() +
                        (QMargins() + focusRingMargin));
    button->setObjectName(termMarkFlagKey(mark));
    TakeTermMark standing = mark;
    // The spoken time stops at the lane's last position: a mark at 65 s in a lane ending at 64 s
    // is read as 64 s. The object name above keeps the mark's own position.
    standing.positionMs = std::min(mark.positionMs, _lane.lastMs);
    // Every zoom places the flags again: a long take's thousands of names go out only as they
    // change.
    setAccessibleNameIfChanged(*button, termMarkFlagSemanticsLabel(standing));
    return *button;
}

void TermMarkRow::removeSpareButtons(qsizetype wanted) {
    if (_buttons.size() <= wanted) {
        return;
    }
    // A button hidden by itself asks the window system where the pointer is, which for thousands
    // of them takes a good part of a second: the track, unless it holds the focus, lets them go
    // while it is hidden.
    const bool inBulk =
        _buttonTrack->isVisible() && !_buttonTrack->isAncestorOf(QApplication::focusWidget());
    if (inBulk) {
        _buttonTrack->hide();
    }
    while (_buttons.size() > wanted) {
        // Entries go from the end of the list, so the highest mark indexes are dropped, wherever
        // they lie along the track. An entry is null when its button has not been made yet.
        if (TrackStop* spare = _buttons.takeLast()) {
            spare->hide();
            // Deletion waits for the event loop, as the removal may have been set off by this
            // button's own callback.
            spare->deleteLater();
            if (const auto batch = _batches.find(spare->parentWidget());
                batch != _batches.end() && --*batch == 0) {
                batch.key()->deleteLater();
                _batches.erase(batch);
            }
        }
    }
    if (inBulk) {
        _buttonTrack->show();
    }
}

void TermMarkRow::setTabStop(std::optional<qsizetype> index) {
    const std::optional<qsizetype> before = std::exchange(_tabStop, index);
    // placeButtons() removes spare buttons before it sets the stop, so the previous index may be
    // past the end by now.
    if (before && before != index && *before < _buttons.size()) {
        if (TrackStop* left = _buttons.at(*before)) {
            left->setFocusPolicy(Qt::NoFocus);
        }
    }
    if (index) {
        // This makes the button if its portion has not come up yet, so that Tab can enter the lane
        // straight away.
        placeButton(*index).setFocusPolicy(Qt::TabFocus);
    }
}

void TermMarkRow::stepFocus(qsizetype from, Qt::Key key) {
    // Steps follow the position along the track, which can differ from the order of the marks. A
    // negative target means there is nowhere to go, and the focus stays.
    const qsizetype place = _alongTrack.indexOf(from);
    if (const qsizetype next = trackStepTarget(place, _alongTrack.size(), key);
        next >= 0 && next != place) {
        // It may be further along than the buttons made so far.
        placeButton(_alongTrack.at(next)).setFocus(Qt::TabFocusReason);
    }
}

double TermMarkRow::flagTop() const {
    // A row 48 high with an 18 pixel flag and an inset of 15 puts the flag's top at 15. In a row
    // too low for both, the flag starts at the top edge.
    return std::max(0.0, static_cast<double>(height() - _style.flagBottomInset - _style.flagSize));
}

// In lane coordinates: a caller working in widget coordinates has to take the scroll offset into
// account.
QRectF TermMarkRow::flagRect(int index) const {
    const double size = _style.flagSize;
    return {termMarkDrawnLeft(_lane.xs[index], _lane.width, size), flagTop(), size, size};
}

QColor TermMarkRow::colorFor(int index) const {
    return index == _lane.activeIndex ? _style.color : inactiveColor();
}

QColor TermMarkRow::inactiveColor() const {
    return faded(_style.color, std::min(1.0, _style.inactiveOpacity));
}

QList<const TermMarkGroup*> TermMarkRow::groupsNear(double from, double to) const {
    // Captions and counts reach this far beside a flag.
    const double reach = _style.flagSize + termMarkTextGap + termMarkCaptionMaxWidth;
    // A flag's left edge follows its centre along the track, so the groups in reach lie together.
    const auto leftOf = [this](qsizetype group) {
        return flagRect(_groups.at(group).members.first()).left();
    };
    // With an 18 pixel flag the reach is 92, so a repaint from 500 to 520 takes the groups whose
    // flags start between 408 and 612.
    QList<qsizetype> inReach(std::ranges::lower_bound(_groupsAlongTrack, from - reach, {}, leftOf),
                             std::ranges::upper_bound(_groupsAlongTrack, to + reach, {}, leftOf));
    // Drawn in their own order, as where flags overlap.
    std::ranges::sort(inReach);
    // The pointers lead into `_groups` and hold only until the next layOut().
    QList<const TermMarkGroup*> near;
    near.reserve(inReach.size());
    for (const qsizetype group : std::as_const(inReach)) {
        near.append(&_groups.at(group));
    }
    return near;
}

void TermMarkRow::paintEvent(QPaintEvent* event) {
    if (!(_lane.width > 0)) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on everything is drawn in lane coordinates, and the event's rectangle is shifted
    // the other way to match.
    painter.translate(-_scrollOffset, 0);
    // Only what the event asks for: a frame of playback repaints a sliver of a lane that may hold
    // thousands of flags.
    const QRectF area = QRectF(event->rect()).translated(_scrollOffset, 0);
    const QList<const TermMarkGroup*> near = groupsNear(area.left(), area.right());
    if (_style.stems) {
        drawStems(painter, near);
    }
    // Each flag is a copy of one picture of the icon, which lands on whole device pixels.
    const QPixmap active = iconPixmap(painter, Icon::Bookmark, _style.color, _style.flagSize);
    const QPixmap inactive = iconPixmap(painter, Icon::Bookmark, inactiveColor(), _style.flagSize);
    for (const TermMarkGroup* group : near) {
        const int anchor = group->members.first();
        painter.drawPixmap(onPixelGrid(painter, flagRect(anchor).topLeft()),
                           anchor == _lane.activeIndex ? active : inactive);
        const bool counted = group->members.size() > 1;
        const bool countGoesLeft = counted && this->countGoesLeft(*group);
        if (counted) {
            drawCount(painter, *group, countGoesLeft);
        }
        if (_captionShown.value(anchor)) {
            drawCaption(painter, anchor,
                        counted ? std::optional(countGoesLeft) : std::optional<bool>(),
                        counted ? countRoom(*group) : 0);
        }
    }
}

void TermMarkRow::drawStems(QPainter& painter, const QList<const TermMarkGroup*>& groups) const {
    const double top = stemTopShare * height();
    // Stems run from 55% of the height down to the flag. In a row 48 high that is 26.4, so a flag
    // whose top is at 15 leaves no room and no stems are drawn.
    const double length = flagTop() - top;
    if (!(length > 0)) {
        return;
    }
    LineRun inactive{.top = top,
                     .height = length,
                     .width = 1.5,
                     .color = inactiveColor(),
                     .right = _scrollOffset + width()};
    bool activeShown = false;
    for (const TermMarkGroup* group : groups) {
        const int anchor = group->members.first();
        activeShown |= anchor == _lane.activeIndex;
        if (anchor != _lane.activeIndex) {
            inactive.xs.append(_lane.xs[anchor]);
        }
    }
    drawLineRun(painter, inactive);
    // The active stem is drawn after the others and slightly thicker, so a neighbour close by does
    // not cover it.
    if (activeShown) {
        constexpr double thickness = 2;
        painter.fillRect(
            QRectF(_lane.xs[_lane.activeIndex] - thickness / 2, top, thickness, length),
            _style.color);
    }
}

double TermMarkRow::countRoom(const TermMarkGroup& group) const {
    const QString text = QString::number(group.members.size());
    // A gap on both sides is included: a count 7 wide beside an 18 pixel flag takes 7 + 4 = 11.
    return std::min<double>(textWidth(text, countStyle), termMarkCountBoxWidth(_style.flagSize)) +
           2 * termMarkTextGap;
}

// Depends on the scroll offset, so it is worked out at each painting. A count can change sides
// while scrolling without a new layout, which is why layOut() reserves its room whichever side it
// takes.
bool TermMarkRow::countGoesLeft(const TermMarkGroup& group) const {
    const QString text = QString::number(group.members.size());
    return termMarkCountGoesLeft(
        flagRect(group.members.first()).left(), _style.flagSize, textWidth(text, countStyle),
        _lane.width, {.offset = _scrollOffset, .viewportWidth = static_cast<double>(width())});
}

void TermMarkRow::drawCount(QPainter& painter, const TermMarkGroup& group, bool goesLeft) const {
    const int anchor = group.members.first();
    const QRectF flag = flagRect(anchor);
    const QString text = QString::number(group.members.size());
    const double boxWidth = termMarkCountBoxWidth(_style.flagSize);
    const double left = goesLeft ? std::max(0.0, flag.left() - termMarkTextGap - boxWidth)
                                 : flag.right() + termMarkTextGap;
    // On the left the text is aligned to the end of its box, so that the number stands next to the
    // flag however short it is.
    drawText(painter, QRectF(left, 0, boxWidth, height()), text,
             countStyle.colored(colorFor(anchor)),
             {.align = goesLeft ? TextAlign::End : TextAlign::Start});
}

void TermMarkRow::drawCaption(QPainter& painter, int index, std::optional<bool> countGoesLeft,
                              double countRoom) const {
    const TermMarkCaption& caption = _lane.captions[index];
    const QRectF flag = flagRect(index);
    const double boxWidth = _captionWidths[index];
    double left = termMarkCaptionLeft(flag.left(), flag.width(), boxWidth, _lane.textDirection);
    // A count on the caption's side stands between them.
    const bool goesLeft = left < flag.left();
    // An empty optional equals neither side, so a flag without a count leaves the caption in
    // place. With a count room of 11, a caption at 111 after its flag moves to 122 if the count is
    // also on the right, and stays if it is on the left.
    if (countGoesLeft == goesLeft) {
        left += goesLeft ? -countRoom : countRoom;
    }
    const QRectF box(left, flag.top() - 1, boxWidth, flag.height());
    // The text box starts a pixel above the flag. The background starts level with the flag and
    // extends three pixels past the text on both sides.
    drawBox(painter, box.adjusted(-3, 1, 3, 0), {.color = _style.captionBackground, .radius = 4});
    drawText(painter, box, trim(caption.text),
             captionStyle(caption, _style.captionFontSize).colored(colorFor(index)),
             {.direction = _lane.textDirection});
}

void TermMarkRow::resizeEvent(QResizeEvent* event) {
    // The track is as wide as the lane says, whatever the widget's width: only the height moves
    // the flags.
    if (event->size().height() != event->oldSize().height()) {
        placeButtons();
    }
}

TermMarkFlagStrip::TermMarkFlagStrip() : TermMarkRow({.flagSize = 18, .flagBottomInset = 15}) {
    // Undoes the row's setting, as the strip handles presses itself. The buttons stay transparent
    // to the mouse, so presses over them arrive here too.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFixedHeight(stripHeight);
    hide();
}

void TermMarkFlagStrip::setMarks(const QList<TakeTermMark>& marks, double contentWidth,
                                 double pixelsPerSecond) {
    TermMarkLane lane{.marks = marks, .width = contentWidth, .pixelsPerSecond = pixelsPerSecond};
    for (const auto& mark : marks) {
        // 65000 ms at 20 pixels per second gives 1300. The lane gets no captions, so none are
        // measured or shown.
        lane.xs.append(static_cast<double>(mark.positionMs) / 1000 * pixelsPerSecond);
    }
    setLane(lane);
    setShown(*this, !marks.isEmpty() && contentWidth > 0);
}

void TermMarkFlagStrip::mousePressEvent(QMouseEvent* event) {
    // The event is not handed on to QWidget, which would ignore it and let it travel to the
    // parent.
    _pressPosition = event->position();
}

void TermMarkFlagStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        (event->position() - _pressPosition).manhattanLength() <= pressSlop) {
        tapAt(event->position().x());
    }
}

} // namespace orvel
