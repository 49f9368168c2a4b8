/*
 * Works out the sizes, colours and painting of the text and icon buttons. Both kinds paint with
 * what `currentColors` resolves from kind, own colours and availability, and put their icon or
 * spinner through `drawIconOrSpinner`. The size hints, `heightForWidth` and `paintEvent` of a
 * `Button` all rest on `iconSpace` and `naturalTextWidth`, so a change to either moves layout and
 * painting together. An `IconButton` looks up its default colour among its ancestors at each
 * paint, where `setContentColor` leaves it.
 */
#include "views/kit/controls/button.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>
#include <QVariant>
#include <algorithm>

namespace orvel {

namespace {

constexpr int iconGap = 8;
constexpr int leastSidePadding = 12;
constexpr int mostTextLines = 2;
constexpr auto contentColorProperty = "contentColor";

// Starts at the widget itself and stops at the first colour found, so the nearest container wins
// over those around it.
QColor inheritedContentColor(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        // The colour is a dynamic property: looking it up by name first searches every declared
        // property of the widget's classes, for each ancestor of every button painted.
        if (widget->dynamicPropertyNames().contains(contentColorProperty)) {
            return widget->property(contentColorProperty).value<QColor>();
        }
    }
    return colors::onSurfaceVariant;
}

} // namespace

ButtonBase::ButtonBase(Icon icon, ButtonKind kind, const QColor& color, const QColor& contentColor)
    : _icon(icon), _kind(kind), _color(color), _contentColor(contentColor) {
    connect(&_spinner, &SpinnerClock::moved, this, qOverload<>(&QWidget::update));
}

void ButtonBase::setIcon(Icon icon) {
    // Only gaining or losing the icon changes the room needed; swapping one icon for another just
    // repaints.
    if ((std::exchange(_icon, icon) == Icon::None) != (icon == Icon::None)) {
        updateGeometry();
    }
    update();
}

void ButtonBase::setKind(ButtonKind kind) {
    if (std::exchange(_kind, kind) != kind) {
        updateGeometry();
        update();
    }
}

void ButtonBase::setColor(const QColor& color, const QColor& contentColor) {
    _color = color;
    _contentColor = contentColor;
    update();
}

void ButtonBase::setBusy(bool busy) {
    // Setting the same state again must not announce a change to screen readers.
    if (busy == isBusy()) {
        return;
    }
    _spinner.setRunning(busy);
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true when the work ends as well.
    changed.busy = true;
    announceStateChange(*this, changed);
    // The spinner takes an icon's room even in a button without an icon, which therefore grows
    // while busy.
    updateGeometry();
    update();
}

// An invalid colour stands for none throughout: no own colour in the fields, no fill or border in
// the result. The button's content colour goes before what its kind would give, and being
// unavailable overrides both.
ButtonColors ButtonBase::currentColors(const QColor& plainContent) const {
    ButtonColors result;
    if (_kind == ButtonKind::Filled) {
        result = {.fill = colorOr(_color, colors::primary), .content = colors::onPrimary};
    } else if (_kind == ButtonKind::Tonal) {
        result = {.fill = _color.isValid() ? faded(_color, 0.14) : colors::secondaryContainer,
                  .content = colorOr(_color, colors::onSecondaryContainer)};
    } else {
        result.content = colorOr(_color, plainContent);
        result.border = _kind == ButtonKind::Outlined ? colorOr(_color, colors::outline) : QColor();
    }
    result.content = colorOr(_contentColor, result.content);
    if (isAvailable()) {
        return result;
    }
    // Fill and border turn grey only where the enabled look has them, so a plain button does not
    // gain a box. The test for `onPrimary` looks at the default passed in, not at the kind: icons
    // on a bar with that content colour fade instead of taking the usual disabled colour.
    return {.fill = result.fill.isValid() ? colors::disabledFill : QColor(),
            .content = plainContent == colors::onPrimary ? faded(plainContent, opacity::disabled)
                                                         : colors::disabledContent,
            .border = result.border.isValid() ? colors::disabledFill : QColor()};
}

void ButtonBase::drawIconOrSpinner(QPainter& painter, const QRectF& rect, const QColor& color,
                                   int size) const {
    if (isBusy()) {
        // The ring is 2 smaller than the icon it replaces: 16 across for an icon of 18.
        drawSpinner(painter, centeredIn(rect, QSizeF(size - 2, size - 2)), color, 2, spinnerTime());
    } else {
        drawIcon(painter, rect, _icon, color, size);
    }
}

Button::Button(Options options)
    : ButtonBase(options.icon, options.kind, options.color, options.contentColor),
      _style(options.style),
      _least(options.minWidth, options.height),
      _iconSize(options.iconSize),
      _radius(options.radius) {
    setText(options.text);
    setTooltip(options.tooltip);
    setEnabled(options.enabled);
    setOnTap(std::move(options.onTap));
    if (options.fullWidth) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

int Button::iconSpace() const {
    // With an icon of 18 this is 26 beside a text, 18 alone, and 0 without icon or spinner.
    return icon() == Icon::None && !isBusy() ? 0 : _iconSize + (text().isEmpty() ? 0 : iconGap);
}

int Button::naturalTextWidth() const {
    // The text alone is the key, as the style stays as the constructor set it. A style that could
    // change would have to drop this measure too.
    if (_measuredText != text()) {
        _measuredText = text();
        _measuredWidth = textWidth(_measuredText, _style);
    }
    return _measuredWidth;
}

int Button::textRoom(int width) const {
    // At a width of 120 with an 18 icon, 120 - 24 - 26 leaves 70: a text of 90 gets 70, and one of
    // 50 keeps its 50. Too narrow a button yields 0, never a negative width.
    return std::max(0, std::min(naturalTextWidth(), width - 2 * leastSidePadding - iconSpace()));
}

QSize Button::sizeHint() const {
    // A filled button with an 18 icon and a text of 60 asks for 40 + 26 + 60 = 126.
    const int padding = kind() == ButtonKind::Text ? leastSidePadding : (iconSpace() > 0 ? 20 : 24);
    return _least.expandedTo({2 * padding + iconSpace() + naturalTextWidth(), 0});
}

QSize Button::minimumSizeHint() const {
    // Leaves 48 for the text, but never asks for more than the full hint, so a short text is not
    // padded out.
    return sizeHint().boundedTo({2 * leastSidePadding + iconSpace() + 48, _least.height()});
}

int Button::heightForWidth(int width) const {
    // `textRoom` is capped at the natural width, so equality means that the whole text fits on one
    // line.
    if (textRoom(width) == naturalTextWidth()) {
        return _least.height();
    }
    return std::max(_least.height(),
                    textHeight(text(), _style, textRoom(width), mostTextLines) + 12);
}

void Button::paintEvent(QPaintEvent*) {
    const ButtonColors look = currentColors(colors::primary);
    QPainter painter(this);
    drawBox(painter, rect(), {.color = look.fill, .radius = _radius, .border = look.border});
    drawInk(painter, rect(), _radius, look.content,
            kind() == ButtonKind::Text ? look.content : colors::onSurface);

    // Icon and text are centred as one group, and the cursor lays them out from the side where
    // reading starts.
    RowCursor content(
        centeredIn(rect(), QSizeF(iconSpace() + textRoom(width()), height())).toRect(),
        layoutDirection());
    if (iconSpace() > 0) {
        drawIconOrSpinner(painter, content.takeStart(_iconSize, iconGap), look.content, _iconSize);
    }
    drawText(painter, content.rest(), text(), _style.colored(look.content),
             {.maxLines = std::clamp(height() / _style.lineHeight(), 1, mostTextLines),
              .align = TextAlign::Center});
}

IconButton::IconButton(Options options)
    : ButtonBase(options.icon, options.kind, options.color, options.contentColor),
      _iconSize(options.iconSize),
      _radius(options.radius) {
    // Fixing the size also sets the minimum size, which `sizeHint` returns, so a new fixed width
    // changes the hint as well.
    setFixedSize(options.size, options.size);
    setTooltip(options.tooltip);
    setEnabled(options.enabled);
    setOnTap(std::move(options.onTap));
}

void IconButton::setBadge(const QString& text, const QColor& color) {
    _badge = text;
    _badgeColor = color;
    // The badge is only painted, so its text reaches screen readers as the description.
    setAccessibleDescription(text);
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    const ButtonColors look = currentColors(inheritedContentColor(this));
    // A plain button draws its shape smaller than its target, yet with 8 around the icon where the
    // width allows. With an icon of 24, targets of 48 and 40 both give a shape of 40, and one of
    // 36 gives 36.
    const int side = kind() == ButtonKind::Text
                         ? std::min(width(), std::max(_iconSize + 16, width() - 8))
                         : width();
    const QRectF shape = centeredIn(rect(), QSizeF(side, side));
    QPainter painter(this);
    drawBox(painter, shape, {.color = look.fill, .radius = _radius, .border = look.border});
    drawInk(painter, shape, _radius, look.content,
            kind() == ButtonKind::Text ? look.content : colors::onSurface);
    drawIconOrSpinner(painter, rect(), look.content, _iconSize);
    if (!_badge.isEmpty()) {
        // For an icon of 24 the badge is centred 10 above the middle and 10 to the side, mirrored
        // in right-to-left layouts.
        const double reach = _iconSize / 2.0 - 2;
        drawBadge(painter, shape.center() + QPointF(isRightToLeft() ? -reach : reach, -reach),
                  _badge, _badgeColor);
    }
}

void setContentColor(QWidget& container, const QColor& color) {
    // Buttons keep no copy of this colour, so a repaint is enough to apply it.
    container.setProperty(contentColorProperty, color);
    container.update();
}

void drawBadge(QPainter& painter, QPointF center, const QString& text, const QColor& color) {
    constexpr TextStyle style = type::labelSmall.sized(10).bold().colored(colors::white);
    const QSizeF size =
        text.isEmpty() ? QSizeF(8, 8) : QSizeF(std::max(16, textWidth(text, style) + 8), 16);
    const QRectF pill = centeredIn({center, center}, size);
    drawBox(painter, pill, {.color = color, .radius = fullyRound});
    drawText(painter, pill, text, style, {.align = TextAlign::Center});
}

} // namespace orvel
