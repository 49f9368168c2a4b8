#include "views/term_marks/term_mark_row.h"

#include "utils/text.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/input/long_press.h"
#include "views/kit/theme/icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace orvel {

namespace {

constexpr double stemTopShare = 0.55;
constexpr int focusRingMargin = 3;
constexpr TextStyle countStyle = type::labelMedium.semiBold();
constexpr int stripHeight = 48;

TextStyle captionStyle(const TermMarkCaption& caption, double fontSize) {
    const TextStyle style = type::labelSmall.sized(fontSize).semiBold();
    return caption.isSourceWord ? style.italic() : style;
}

double captionWidth(const TermMarkCaption& caption, double fontSize) {
    const QString text = trim(caption.text);
    const double width = text.isEmpty() ? 0 : textWidth(text, captionStyle(caption, fontSize));
    return std::min(width, termMarkCaptionMaxWidth);
}

} // namespace

/// Stands for one mark to the keyboard and to screen readers. It draws only its focus ring.
class TermMarkFlag : public Pressable {
public:
    explicit TermMarkFlag(Callback onFocus) : _onFocus(std::move(onFocus)) {}

protected:
    void focusInEvent(QFocusEvent* event) override {
        Pressable::focusInEvent(event);
        _onFocus();
    }

    void paintEvent(QPaintEvent*) override {
        if (showsFocus()) {
            QPainter painter(this);
            drawFocusRing(painter, rect(), 6);
        }
    }

private:
    Callback _onFocus;
};

TermMarkRow::TermMarkRow(const TermMarkRowStyle& style)
    : _style(style), _buttonTrack(new QWidget(this)) {
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _buttonTrack->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TermMarkRow::setRowStyle(const TermMarkRowStyle& style) {
    if (std::exchange(_style, style) != style) {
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
        measureCaptions();
    }
    if (reworded || before.marks != lane.marks || before.xs != lane.xs ||
        before.pixelsPerSecond != lane.pixelsPerSecond ||
        before.textDirection != lane.textDirection) {
        layOut();
    } else {
        placeButtons();
        update();
    }
}

void TermMarkRow::setScrollOffset(double offset) {
    if (std::exchange(_scrollOffset, offset) != offset) {
        _buttonTrack->move(-qRound(offset), 0);
        update();
    }
}

void TermMarkRow::setOnMarkTap(TermMarkAction action) {
    const bool hadAction = static_cast<bool>(std::exchange(_onMarkTap, std::move(action)));
    if (hadAction != static_cast<bool>(_onMarkTap)) {
        placeButtons();
    }
}

bool TermMarkRow::tapAt(double x) {
    const auto group = nearestTermGroup(_groups, _lane.xs, x + _scrollOffset);
    if (!group || (!_onMarkTap && !_onGroupTap)) {
        return false;
    }
    const QList<TakeTermMark> members = termMarkGroupMembers(*group, _lane.marks);
    if (members.size() > 1 && _onGroupTap) {
        TermGroupAction{_onGroupTap}(members);
    } else if (_onMarkTap) {
        TermMarkAction{_onMarkTap}(members.first());
    }
    return true;
}

void TermMarkRow::measureCaptions() {
    _captionWidths.clear();
    for (const auto& caption : std::as_const(_lane.captions)) {
        _captionWidths.append(captionWidth(caption, _style.captionFontSize));
    }
}

void TermMarkRow::layOut() {
    _groups = _style.grouped ? termMarkGroups(_lane.marks, _lane.pixelsPerSecond, _style.flagSize)
                             : termMarkGroupsOneEach(_lane.marks);
    _captionShown =
        termMarkWordVisibility(_lane.xs, _lane.textDirection, _captionWidths, _style.flagSize);
    placeButtons();
    update();
}

void TermMarkRow::placeButtons() {
    const qsizetype wanted = _onMarkTap ? _lane.marks.size() : 0;
    while (_buttons.size() > wanted) {
        TermMarkFlag* spare = _buttons.takeLast();
        spare->hide();
        spare->deleteLater();
    }
    while (_buttons.size() < wanted) {
        addButton();
    }
    _buttonTrack->resize(wanted > 0 ? qCeil(_lane.width) : 0, height());
    _buttonTrack->setEnabled(_lane.enabled);
    for (int index = 0; index < wanted; ++index) {
        const TakeTermMark& mark = _lane.marks.at(index);
        TermMarkFlag* button = _buttons.at(index);
        button->setGeometry(flagRect(index).toRect() + (QMargins() + focusRingMargin));
        button->setObjectName(termMarkFlagKey(mark));
        button->setAccessibleName(termMarkFlagSemanticsLabel(mark));
    }
}

void TermMarkRow::addButton() {
    const qsizetype index = _buttons.size();
    auto* button = new TermMarkFlag([this, index] { emit flagFocused(_lane.xs.value(index)); });
    button->setOnTap([this, index] { TermMarkAction{_onMarkTap}(_lane.marks.value(index)); });
    button->setParent(_buttonTrack);
    button->show();
    _buttons.append(button);
}

QRectF TermMarkRow::flagRect(int index) const {
    const double size = _style.flagSize;
    return {termMarkDrawnLeft(_lane.xs[index], _lane.width, size),
            std::max(0.0, height() - _style.flagBottomInset - size), size, size};
}

QColor TermMarkRow::colorFor(int index) const {
    return index == _lane.activeIndex ? _style.color
                                      : faded(_style.color, std::min(1.0, _style.inactiveOpacity));
}

void TermMarkRow::paintEvent(QPaintEvent*) {
    if (!(_lane.width > 0)) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-_scrollOffset, 0);
    const double reach = _style.flagSize + termMarkTextGap + termMarkCaptionMaxWidth;
    for (const auto& group : std::as_const(_groups)) {
        const int anchor = group.members.first();
        const QRectF flag = flagRect(anchor);
        if (flag.left() < _scrollOffset - reach || flag.left() > _scrollOffset + width() + reach) {
            continue;
        }
        if (_style.stems) {
            drawStem(painter, anchor);
        }
        drawIcon(painter, flag, Icon::Bookmark, colorFor(anchor), _style.flagSize);
        if (group.members.size() > 1) {
            drawCount(painter, group);
        }
        if (_captionShown.value(anchor)) {
            drawCaption(painter, anchor);
        }
    }
}

void TermMarkRow::drawStem(QPainter& painter, int index) const {
    const double top = stemTopShare * height();
    const double length = flagRect(index).top() - top;
    const double thickness = index == _lane.activeIndex ? 2 : 1.5;
    if (length > 0) {
        painter.fillRect(QRectF(_lane.xs[index] - thickness / 2, top, thickness, length),
                         colorFor(index));
    }
}

void TermMarkRow::drawCount(QPainter& painter, const TermMarkGroup& group) const {
    const int anchor = group.members.first();
    const QRectF flag = flagRect(anchor);
    const QString text = QString::number(group.members.size());
    const double boxWidth = termMarkCountBoxWidth(_style.flagSize);
    const bool goesLeft = termMarkCountGoesLeft(
        flag.left(), _style.flagSize, textWidth(text, countStyle), _lane.width,
        {.offset = _scrollOffset, .viewportWidth = static_cast<double>(width())});
    const double left = goesLeft ? std::max(0.0, flag.left() - termMarkTextGap - boxWidth)
                                 : flag.right() + termMarkTextGap;
    drawText(painter, QRectF(left, 0, boxWidth, height()), text,
             countStyle.colored(colorFor(anchor)),
             {.align = goesLeft ? TextAlign::End : TextAlign::Start});
}

void TermMarkRow::drawCaption(QPainter& painter, int index) const {
    const TermMarkCaption& caption = _lane.captions[index];
    const QRectF flag = flagRect(index);
    const double boxWidth = _captionWidths[index];
    const double left =
        termMarkCaptionLeft(flag.left(), flag.width(), boxWidth, _lane.textDirection);
    const QRectF box(left, flag.top() - 1, boxWidth, flag.height());
    drawBox(painter, box.adjusted(-3, 1, 3, 0), {.color = _style.captionBackground, .radius = 4});
    drawText(painter, box, trim(caption.text),
             captionStyle(caption, _style.captionFontSize).colored(colorFor(index)),
             {.direction = _lane.textDirection});
}

void TermMarkRow::resizeEvent(QResizeEvent*) {
    placeButtons();
}

TermMarkFlagStrip::TermMarkFlagStrip() : TermMarkRow({.flagSize = 18, .flagBottomInset = 15}) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFixedHeight(stripHeight);
    hide();
}

void TermMarkFlagStrip::setMarks(const QList<TakeTermMark>& marks, double contentWidth,
                                 double pixelsPerSecond) {
    TermMarkLane lane{.marks = marks, .width = contentWidth, .pixelsPerSecond = pixelsPerSecond};
    for (const auto& mark : marks) {
        lane.xs.append(static_cast<double>(mark.positionMs) / 1000 * pixelsPerSecond);
    }
    setLane(lane);
    setShown(*this, !marks.isEmpty() && contentWidth > 0);
}

void TermMarkFlagStrip::mousePressEvent(QMouseEvent* event) {
    _pressPosition = event->position();
}

void TermMarkFlagStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        (event->position() - _pressPosition).manhattanLength() <= pressSlop) {
        tapAt(event->position().x());
    }
}

} // namespace orvel
