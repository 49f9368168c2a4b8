/*
 * Measures and paints chips from the options they hold. `widthAroundText` and `paintEvent` apply
 * the same paddings and the same choice of leading piece, and must stay in step for the text to
 * get the width measured for it. Colours and opacity come from the virtual `look`, which is all
 * that `StatusFilterChip` replaces. Selection is the button's checked state, which a tap leaves
 * alone because `nextCheckState` does nothing.
 */
#include "views/kit/controls/chip.h"

#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {

namespace {
constexpr int chipHeight = 32;
constexpr int iconGap = 6;
constexpr int paddingBesideIcon = 8;
constexpr int paddingBesideText = 14;
constexpr double cornerRadius = 8;
} // namespace

Chip::Chip(Options options) : _options(std::move(options)) {
    setText(_options.text);
    setTooltip(_options.tooltip);
    setEnabled(_options.enabled);
    setOnTap(_options.onTap);
    setSelected(_options.selected);
}

void Chip::setSelected(bool selected) {
    if (selected != isChecked()) {
        // `setChecked` has no effect on a button that is not checkable, so this must come first.
        setCheckable(true);
        setChecked(selected);
        // A check mark may come or go: without another icon, the start then changes between 14 and
        // 8 + 18 + 6 = 32.
        updateGeometry();
    }
}

void Chip::setIcon(Icon icon) {
    _options.icon = icon;
    updateGeometry();
    update();
}

void Chip::setAvatar(const QIcon& avatar) {
    _options.avatar = avatar;
    updateGeometry();
    update();
}

Icon Chip::leadingIcon() const {
    return isChecked() && _options.showsCheck ? Icon::Check : _options.icon;
}

// Must give way under the same condition that brings the check mark in `leadingIcon`, since
// painting tries the picture first.
bool Chip::showsAvatar() const {
    return !_options.avatar.isNull() && !(isChecked() && _options.showsCheck);
}

int Chip::widthAroundText() const {
    const auto side = [this](bool shown) {
        return shown ? paddingBesideIcon + _options.iconSize + iconGap : paddingBesideText;
    };
    // With icons of 18, a leading icon alone gives 32 + 14 = 46, and one at both ends gives 64.
    return side(showsAvatar() || leadingIcon() != Icon::None) +
           side(_options.trailingIcon != Icon::None);
}

QSize Chip::sizeHint() const {
    const QString shown = text();
    // The style never changes after construction, so the text is enough to tell whether the
    // measure still holds.
    if (!_textWidth || _textWidth->first != shown) {
        _textWidth = std::pair(shown, textWidth(shown, _options.style));
    }
    return {widthAroundText() + _textWidth->second, chipHeight};
}

QSize Chip::minimumSizeHint() const {
    // Keeps 24 for the text, or less if the whole text is narrower.
    return sizeHint().boundedTo({widthAroundText() + 24, chipHeight});
}

Chip::Look Chip::look() const {
    const QColor& tint = _options.color;
    const double strength = isEnabled() ? 1 : opacity::disabled;
    if (!isChecked()) {
        // A filled chip needs no outline to stand out.
        const QColor border = _options.fill.isValid() ? QColor()
                              : tint.isValid()        ? faded(tint, 0.5)
                                                      : colors::outlineVariant;
        // Only the leading icon may differ from the text: its own colour goes first, then the
        // tint, then the primary colour.
        return {{.color = _options.fill, .radius = cornerRadius, .border = border},
                colorOr(tint, colors::onSurfaceVariant),
                colorOr(_options.iconColor, colorOr(tint, colors::primary)),
                strength};
    }
    const QColor content = colorOr(tint, colors::onSecondaryContainer);
    // Without a tint the border is an invalid colour, which means no outline.
    return {{.color = tint.isValid() ? faded(tint, 0.16) : colors::secondaryContainer,
             .radius = cornerRadius,
             .border = tint},
            content,
            content,
            strength};
}

void Chip::paintEvent(QPaintEvent*) {
    const Look shown = look();
    // A chip stretched to 40 high still draws 32, with 4 free above and below.
    const QRect shape =
        centeredIn(rect(), QSizeF(width(), std::min(height(), chipHeight))).toRect();
    QPainter painter(this);
    painter.setOpacity(shown.opacity);
    drawBox(painter, shape, shown.box);

    RowCursor content(shape, layoutDirection());
    const bool avatar = showsAvatar();
    // The cursor gives out room from both ends inwards, so the paddings go before the icons, and
    // the text comes last with what is left.
    content.takeStart(avatar || leadingIcon() != Icon::None ? paddingBesideIcon
                                                            : paddingBesideText);
    content.takeEnd(_options.trailingIcon == Icon::None ? paddingBesideText : paddingBesideIcon);
    const int iconSide = _options.iconSize;
    if (avatar) {
        const QRect place = content.takeStart(iconSide, iconGap);
        _options.avatar.paint(&painter,
                              centeredIn(place, QSizeF(iconSide, iconSide)).toAlignedRect());
    } else if (leadingIcon() != Icon::None) {
        drawIcon(painter, content.takeStart(iconSide, iconGap), leadingIcon(), shown.icon,
                 iconSide);
    }
    if (_options.trailingIcon != Icon::None) {
        drawIcon(painter, content.takeEnd(iconSide, iconGap), _options.trailingIcon, shown.content,
                 iconSide);
    }
    drawText(painter, content.rest(), text(), _options.style.colored(shown.content),
             {.align = TextAlign::Center});
    // The ink is drawn at full strength, whatever opacity the look gave the chip.
    painter.setOpacity(1);
    drawInk(painter, shape, cornerRadius, shown.content);
}

StatusFilterChip::StatusFilterChip(const Options& options)
    : Chip({.text = options.label,
            .selected = options.selected,
            .style = type::labelMedium.semiBold(),
            .enabled = static_cast<bool>(options.onTap),
            .onTap = options.onTap}),
      _color(options.color),
      _textColor(colorOr(options.textColor, options.color)) {}

// Opacity tells off from on here, not disabled from enabled as in the base class. A disabled chip
// shows by its fill and fainter text instead, so both states can be seen at once.
Chip::Look StatusFilterChip::look() const {
    const QColor content = isEnabled() ? _textColor : faded(_textColor, 0.6);
    return {{.color = isEnabled() ? faded(_color, 0.12) : colors::disabledFill,
             .radius = cornerRadius,
             .border = _color,
             .borderWidth = 1.5},
            content,
            content,
            isChecked() ? 1 : 0.5};
}

} // namespace orvel
